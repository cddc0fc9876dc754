/*
 * Translates the usage enums to their text forms and back, and picks the counter or bucket that
 * belongs to a tab, setting or decision. Constant tables carry the texts, and an enum value is
 * used directly as the row index, so rows must stand in the order of the enumerators. The reverse
 * lookups build a hash from the same tables on first use, which keeps both directions in step.
 * Some helpers also rely on matching orders between enums or on matching names between tables, so
 * a new entry may need changes in several places.
 */
#include "usage_counters/src/names.h"

#include <QHash>

#include <array>
#include <cmath>

namespace zandel {
namespace {

// The enumerator is stored beside its text for the reverse lookup; the forward lookup goes by
// position and does not read it.
struct CounterEntry {
  UsageCounter counter;
  const char* wire;
};

// Declared order; the wires are the only stored and sent form.
constexpr CounterEntry kCounters[] = {
    {UsageCounter::launch, "launch"},
    {UsageCounter::scanStarted, "scanStarted"},
    {UsageCounter::scanCompleted, "scanCompleted"},
    {UsageCounter::scanFailed, "scanFailed"},
    {UsageCounter::scanCancelled, "scanCancelled"},
    {UsageCounter::reviewOpened, "reviewOpened"},
    {UsageCounter::tabExact, "tab.exact"},
    {UsageCounter::tabSimilar, "tab.similar"},
    {UsageCounter::tabBursts, "tab.bursts"},
    {UsageCounter::tabScreenshots, "tab.screenshots"},
    {UsageCounter::tabQuality, "tab.quality"},
    {UsageCounter::tabOther, "tab.other"},
    {UsageCounter::acceptAllUsed, "acceptAllUsed"},
    {UsageCounter::swipeReviewOpened, "swipeReviewOpened"},
    {UsageCounter::commitCompleted, "commitCompleted"},
    {UsageCounter::commitFailed, "commitFailed"},
    {UsageCounter::trashRestored, "trashRestored"},
    {UsageCounter::trashEmptied, "trashEmptied"},
    {UsageCounter::settingBlurSensitivity, "setting.blurSensitivity"},
    {UsageCounter::settingDuplicateSensitivity, "setting.duplicateSensitivity"},
    {UsageCounter::settingIncludeSubfolders, "setting.includeSubfolders"},
    {UsageCounter::settingCompareAcrossFolders, "setting.compareAcrossFolders"},
    {UsageCounter::settingEnableJpeg, "setting.enableJpeg"},
    {UsageCounter::settingEnablePng, "setting.enablePng"},
    {UsageCounter::settingEnableHeic, "setting.enableHeic"},
    {UsageCounter::settingEnableTiff, "setting.enableTiff"},
    {UsageCounter::settingEnableWebp, "setting.enableWebp"},
    {UsageCounter::settingEnableBmp, "setting.enableBmp"},
    {UsageCounter::settingEnableRaw, "setting.enableRaw"},
    {UsageCounter::settingSplitBurstsTab, "setting.splitBurstsTab"},
    {UsageCounter::settingHideEverythingElseTab, "setting.hideEverythingElseTab"},
    {UsageCounter::settingShowPreviouslyKeptPhotos, "setting.showPreviouslyKeptPhotos"},
    {UsageCounter::settingKeepCountSmall, "setting.keepCountSmall"},
    {UsageCounter::settingKeepCountMedium, "setting.keepCountMedium"},
    {UsageCounter::settingKeepCountLarge, "setting.keepCountLarge"},
    {UsageCounter::settingAutoEmptyTrashDays, "setting.autoEmptyTrashDays"},
    {UsageCounter::settingAppearanceMode, "setting.appearanceMode"},
    {UsageCounter::settingRawJpgPreference, "setting.rawJpgPreference"},
    {UsageCounter::settingLanguage, "setting.language"},
    {UsageCounter::previousSessionUnclean, "previousSessionUnclean"},
    {UsageCounter::uiError, "uiError"},
    {UsageCounter::frameworkError, "frameworkError"},
    {UsageCounter::uncaughtAsyncError, "uncaughtAsyncError"},
    {UsageCounter::sortChanged, "sortChanged"},
    {UsageCounter::filterChanged, "filterChanged"},
    {UsageCounter::compareOpened, "compareOpened"},
    {UsageCounter::photoViewerOpened, "photoViewerOpened"},
    {UsageCounter::undo, "undo"},
    {UsageCounter::helpOpened, "helpOpened"},
    {UsageCounter::settingsOpened, "settingsOpened"},
    {UsageCounter::scanFolderAdded, "scanFolderAdded"},
    {UsageCounter::decisionGridDelete, "decision.grid.delete"},
    {UsageCounter::decisionGridKeep, "decision.grid.keep"},
    {UsageCounter::decisionSwipeDelete, "decision.swipe.delete"},
    {UsageCounter::decisionSwipeKeep, "decision.swipe.keep"},
    {UsageCounter::swipeChainedToNextTab, "swipe.chainedToNextTab"},
    {UsageCounter::swipeUndo, "swipe.undo"},
};
// Enumerators count from 0, so the last one plus 1 is the number of rows. This catches a missing
// or extra row but not two swapped ones. An enumerator added after swipeUndo has to take its place
// here.
static_assert(std::size(kCounters) == static_cast<size_t>(UsageCounter::swipeUndo) + 1);

// Besides the text, each bucket carries the kind of range it uses and the way its values are
// combined, which rangeKind and rangeCombine hand out.
struct BucketEntry {
  UsageBucket bucket;
  const char* wire;
  RangeKind kind;
  RangeCombine combine;
};

constexpr BucketEntry kBuckets[] = {
    {UsageBucket::libraryPhotos, "libraryPhotos", RangeKind::photos, RangeCombine::largest},
    {UsageBucket::foundExact, "found.exact", RangeKind::photos, RangeCombine::largest},
    {UsageBucket::foundSimilar, "found.similar", RangeKind::photos, RangeCombine::largest},
    {UsageBucket::foundBursts, "found.bursts", RangeKind::photos, RangeCombine::largest},
    {UsageBucket::foundScreenshots, "found.screenshots", RangeKind::photos, RangeCombine::largest},
    {UsageBucket::foundQuality, "found.quality", RangeKind::photos, RangeCombine::largest},
    {UsageBucket::foundOther, "found.other", RangeKind::photos, RangeCombine::largest},
    {UsageBucket::deletedExact, "deleted.exact", RangeKind::photos, RangeCombine::sum},
    {UsageBucket::deletedSimilar, "deleted.similar", RangeKind::photos, RangeCombine::sum},
    {UsageBucket::deletedBursts, "deleted.bursts", RangeKind::photos, RangeCombine::sum},
    {UsageBucket::deletedScreenshots, "deleted.screenshots", RangeKind::photos, RangeCombine::sum},
    {UsageBucket::deletedQuality, "deleted.quality", RangeKind::photos, RangeCombine::sum},
    {UsageBucket::deletedOther, "deleted.other", RangeKind::photos, RangeCombine::sum},
    {UsageBucket::deletedPerCommit, "deletedPerCommit", RangeKind::photos, RangeCombine::largest},
    {UsageBucket::decisionAcceptAll, "decision.acceptAll", RangeKind::photos, RangeCombine::sum},
    {UsageBucket::scanDuration, "scanDuration", RangeKind::duration, RangeCombine::largest},
    {UsageBucket::reviewDuration, "reviewDuration", RangeKind::duration, RangeCombine::sum},
    {UsageBucket::reviewToCommit, "reviewToCommit", RangeKind::duration, RangeCombine::largest},
    {UsageBucket::launchToFirstScan, "launchToFirstScan", RangeKind::duration, RangeCombine::largest},
    {UsageBucket::reclaimableSize, "reclaimableSize", RangeKind::size, RangeCombine::largest},
    {UsageBucket::freedSize, "freedSize", RangeKind::size, RangeCombine::sum},
};
// As with the counters, only the number of rows is checked, not their order.
static_assert(std::size(kBuckets) == static_cast<size_t>(UsageBucket::freedSize) + 1);

// The position is the UsageLocale value in both directions: wire reads the text at it, and
// usageLocaleFromTag turns the matching index back into the enum. Insert a new locale at the same
// place in both.
constexpr const char* kLocaleWires[] = {"en", "de", "es", "fr", "it", "ja", "ko", "pt", "pt-BR", "ru", "zh", "zh-Hans"};
// Indexed by UsageTab. The found and deleted enumerators must run in this same order, because
// foundBucket and deletedBucket calculate with the tab's position.
constexpr const char* kTabNames[] = {"exact", "similar", "bursts", "screenshots", "quality", "other"};
// Each name with "setting." in front must equal a text in kCounters, since settingCounter finds
// its counter by joining the two. A renamed setting therefore has to be changed in both tables.
constexpr const char* kSettingNames[] = {
    "blurSensitivity",
    "duplicateSensitivity",
    "includeSubfolders",
    "compareAcrossFolders",
    "enableJpeg",
    "enablePng",
    "enableHeic",
    "enableTiff",
    "enableWebp",
    "enableBmp",
    "enableRaw",
    "splitBurstsTab",
    "hideEverythingElseTab",
    "showPreviouslyKeptPhotos",
    "keepCountSmall",
    "keepCountMedium",
    "keepCountLarge",
    "autoEmptyTrashDays",
    "appearanceMode",
    "rawJpgPreference",
    "language",
};
static_assert(std::size(kSettingNames) == static_cast<size_t>(UsageSetting::language) + 1);
// Indexed by FileKind, so the order has to follow that enum.
constexpr const char* kFileKindNames[] = {"heic", "jpeg", "png", "raw", "video", "other"};

// Makes no range check; a value that is not a declared enumerator would index past the end of a
// table.
template <typename Enum>
size_t indexOf(Enum value) {
  return static_cast<size_t>(value);
}

}  // namespace

QString wire(UsageCounter counter) { return QString::fromLatin1(kCounters[indexOf(counter)].wire); }
QString wire(UsageBucket bucket) { return QString::fromLatin1(kBuckets[indexOf(bucket)].wire); }
QString wire(UsageLocale locale) { return QString::fromLatin1(kLocaleWires[indexOf(locale)]); }
// The argument only selects the overload, and its value is ignored. The same holds for the device
// class below.
QString wire(UsagePlatform) { return QStringLiteral("windows"); }
QString wire(UsageDeviceClass) { return QStringLiteral("desktop"); }

QString wire(MemoryTier tier) {
  // Without a default label, compilers can warn when a tier is added and not handled. The empty
  // string after the switch is reached only by a value outside the listed tiers.
  switch (tier) {
    case MemoryTier::upTo8:
      return QStringLiteral("<=8");
    case MemoryTier::from8To16:
      return QStringLiteral("8-16");
    case MemoryTier::over16:
      return QStringLiteral("16+");
  }
  return {};
}

QString name(UsageTab tab) { return QString::fromLatin1(kTabNames[indexOf(tab)]); }
QString name(UsageSetting setting) { return QString::fromLatin1(kSettingNames[indexOf(setting)]); }
QString name(DecisionSource source) {
  // Tests for one value only, so a source added to the enum would be named "swipe" until it gets a
  // branch here. The decision kind below works alike, with "delete" as the remainder.
  return source == DecisionSource::grid ? QStringLiteral("grid") : QStringLiteral("swipe");
}
QString name(DecisionKind kind) {
  return kind == DecisionKind::keep ? QStringLiteral("keep") : QStringLiteral("delete");
}
QString name(FileKind kind) { return QString::fromLatin1(kFileKindNames[indexOf(kind)]); }

RangeKind rangeKind(UsageBucket bucket) { return kBuckets[indexOf(bucket)].kind; }
RangeCombine rangeCombine(UsageBucket bucket) { return kBuckets[indexOf(bucket)].combine; }

// Matches the whole text and its case: "undo" is found, "Undo" gives nullopt. Callers have to
// handle nullopt for a text that is not in the table.
std::optional<UsageCounter> usageCounterByWire(const QString& wire) {
  static const QHash<QString, UsageCounter> byWire = [] {
    QHash<QString, UsageCounter> map;
    // A repeated text would overwrite the earlier entry, so the texts in kCounters must be unique.
    for (const auto& entry : kCounters) map.insert(QString::fromLatin1(entry.wire), entry.counter);
    return map;
  }();
  const auto it = byWire.constFind(wire);
  if (it == byWire.constEnd()) return std::nullopt;
  return *it;
}

std::optional<UsageBucket> usageBucketByWire(const QString& wire) {
  // Built once, on the first call, and only read afterwards.
  static const QHash<QString, UsageBucket> byWire = [] {
    QHash<QString, UsageBucket> map;
    for (const auto& entry : kBuckets) map.insert(QString::fromLatin1(entry.wire), entry.bucket);
    return map;
  }();
  const auto it = byWire.constFind(wire);
  if (it == byWire.constEnd()) return std::nullopt;
  return *it;
}

UsageCounter decisionCounter(DecisionSource source, DecisionKind kind) {
  if (source == DecisionSource::grid) {
    return kind == DecisionKind::keep ? UsageCounter::decisionGridKeep : UsageCounter::decisionGridDelete;
  }
  return kind == DecisionKind::keep ? UsageCounter::decisionSwipeKeep : UsageCounter::decisionSwipeDelete;
}

// UsageSetting::language becomes "setting.language", which leads to UsageCounter::settingLanguage.
// The assertion is compiled out of release builds, where a name without a counter would yield the
// blur sensitivity counter.
UsageCounter settingCounter(UsageSetting setting) {
  const auto counter = usageCounterByWire(QStringLiteral("setting.") + name(setting));
  Q_ASSERT(counter);
  return counter.value_or(UsageCounter::settingBlurSensitivity);
}

// Adds the tab's position to the first found bucket: bursts is at 2, so foundExact + 2 gives
// foundBursts. This needs the six found enumerators to be consecutive and in tab order.
UsageBucket foundBucket(UsageTab tab) {
  return static_cast<UsageBucket>(static_cast<int>(UsageBucket::foundExact) + static_cast<int>(tab));
}

// The same calculation from deletedExact, with the same demand on the deleted enumerators.
UsageBucket deletedBucket(UsageTab tab) {
  return static_cast<UsageBucket>(static_cast<int>(UsageBucket::deletedExact) + static_cast<int>(tab));
}

// Compares the full tag and does not shorten it: "pt-BR" has its own row, but "de-AT" does not
// fall back to "de" and ends up as English, as does an empty tag.
UsageLocale usageLocaleFromTag(const QString& tag) {
  for (size_t i = 0; i < std::size(kLocaleWires); ++i) {
    if (tag == QLatin1String(kLocaleWires[i])) return static_cast<UsageLocale>(i);
  }
  return UsageLocale::en;
}

// Rounds to whole gibibytes before choosing a tier, so a machine that reports a little less than
// its nominal memory keeps its tier: 15.8 counts as 16.
MemoryTier memoryTierFromBytes(qint64 bytes) {
  // std::round rounds halves away from zero.
  const double gibibytes = std::round(static_cast<double>(bytes) / 1073741824.0);
  // The limits apply to the rounded number. 8.4 becomes 8 and stays in the lowest tier, 8.5
  // becomes 9 and moves up; 16.4 is still in the middle tier, 16.5 is over. Zero or a negative
  // size lands in the lowest.
  if (gibibytes <= 8) return MemoryTier::upTo8;
  if (gibibytes > 16) return MemoryTier::over16;
  return MemoryTier::from8To16;
}

}  // namespace zandel
