// The usage vocabulary: what can be counted, what is measured per day, and the
// values of the upload records. Only wire texts are ever stored or sent.
#pragma once

#include <QString>

#include <optional>

namespace zandel {

// One countable event, in declared order.
enum class UsageCounter {
  launch,
  scanStarted,
  scanCompleted,
  scanFailed,
  scanCancelled,
  reviewOpened,
  tabExact,
  tabSimilar,
  tabBursts,
  tabScreenshots,
  tabQuality,
  tabOther,
  acceptAllUsed,
  swipeReviewOpened,
  commitCompleted,
  commitFailed,
  trashRestored,
  trashEmptied,
  settingBlurSensitivity,
  settingDuplicateSensitivity,
  settingIncludeSubfolders,
  settingCompareAcrossFolders,
  settingEnableJpeg,
  settingEnablePng,
  settingEnableHeic,
  settingEnableTiff,
  settingEnableWebp,
  settingEnableBmp,
  settingEnableRaw,
  settingSplitBurstsTab,
  settingHideEverythingElseTab,
  settingShowPreviouslyKeptPhotos,
  settingKeepCountSmall,
  settingKeepCountMedium,
  settingKeepCountLarge,
  settingAutoEmptyTrashDays,
  settingAppearanceMode,
  settingRawJpgPreference,
  settingLanguage,
  previousSessionUnclean,
  uiError,
  frameworkError,
  uncaughtAsyncError,
  sortChanged,
  filterChanged,
  compareOpened,
  photoViewerOpened,
  undo,
  helpOpened,
  settingsOpened,
  scanFolderAdded,
  decisionGridDelete,
  decisionGridKeep,
  decisionSwipeDelete,
  decisionSwipeKeep,
  swipeChainedToNextTab,
  swipeUndo,
};

// The six review categories.
enum class UsageTab { exact, similar, bursts, screenshots, quality, other };

// The settings whose change is counted, in the order of the settings record.
enum class UsageSetting {
  blurSensitivity,
  duplicateSensitivity,
  includeSubfolders,
  compareAcrossFolders,
  enableJpeg,
  enablePng,
  enableHeic,
  enableTiff,
  enableWebp,
  enableBmp,
  enableRaw,
  splitBurstsTab,
  hideEverythingElseTab,
  showPreviouslyKeptPhotos,
  keepCountSmall,
  keepCountMedium,
  keepCountLarge,
  autoEmptyTrashDays,
  appearanceMode,
  rawJpgPreference,
  language,
};

enum class DecisionSource { grid, swipe };
// `delete` is a keyword; the wire name is "delete".
enum class DecisionKind { keep, delete_ };

// How a bucket's value becomes a label, and how a day's values combine.
enum class RangeKind { photos, duration, size };
enum class RangeCombine { largest, sum };

// One measured value kept per day and sent only as a range label.
enum class UsageBucket {
  libraryPhotos,
  foundExact,
  foundSimilar,
  foundBursts,
  foundScreenshots,
  foundQuality,
  foundOther,
  deletedExact,
  deletedSimilar,
  deletedBursts,
  deletedScreenshots,
  deletedQuality,
  deletedOther,
  deletedPerCommit,
  decisionAcceptAll,
  scanDuration,
  reviewDuration,
  reviewToCommit,
  launchToFirstScan,
  reclaimableSize,
  freedSize,
};

// The language a day record reports.
enum class UsageLocale { en, de, es, fr, it, ja, ko, pt, ptBR, ru, zh, zhHans };

enum class UsagePlatform { windows };
enum class UsageDeviceClass { desktop };
enum class MemoryTier { upTo8, from8To16, over16 };
enum class FileKind { heic, jpeg, png, raw, video, other };

QString wire(UsageCounter counter);
QString wire(UsageBucket bucket);
QString wire(UsageLocale locale);
QString wire(UsagePlatform platform);
QString wire(UsageDeviceClass deviceClass);
QString wire(MemoryTier tier);

// Member names, from which the dotted wires are built.
QString name(UsageTab tab);
QString name(UsageSetting setting);
QString name(DecisionSource source);
QString name(DecisionKind kind);
QString name(FileKind kind);

RangeKind rangeKind(UsageBucket bucket);
RangeCombine rangeCombine(UsageBucket bucket);

// Every counter and bucket by its wire; nullopt for an unknown wire.
std::optional<UsageCounter> usageCounterByWire(const QString& wire);
std::optional<UsageBucket> usageBucketByWire(const QString& wire);

// "decision.<source>.<kind>".
UsageCounter decisionCounter(DecisionSource source, DecisionKind kind);
// "setting.<name>".
UsageCounter settingCounter(UsageSetting setting);
// "found<Tab>" and "deleted<Tab>".
UsageBucket foundBucket(UsageTab tab);
UsageBucket deletedBucket(UsageTab tab);

// The member whose wire equals the tag exactly; en when none does.
UsageLocale usageLocaleFromTag(const QString& tag);

// Installed memory rounded to whole gibibytes: up to 8, over 16, or between.
MemoryTier memoryTierFromBytes(qint64 bytes);

}  // namespace zandel
