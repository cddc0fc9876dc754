/*
 * Feeds the usage counters from the application. Start-up works out from region and time zone
 * whether counting begins on, then hands the recorder a configuration whose callbacks supply the
 * language, the clock and a sampling roll. Later, a finished scan is reduced to totals, size
 * buckets and a tally of file formats, and two settings records are compared field by field. One
 * process-wide state links these steps: it holds the launch time, the first-scan mark and the
 * language source. Start-up must run before the first scan for the launch-to-scan time to be
 * recorded.
 */
#include "services/usage/usage_setup.h"

#include <QDateTime>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <memory>

#include "services/app_info/package_info.h"
#include "services/core/clock.h"
#include "services/diagnostics/system_profile.h"
#include "services/photos/raw_files.h"
#include "services/usage/usage_prefs_store.h"
#include "usage_counters/src/format_tally.h"
#include "usage_counters/src/scan_environment.h"
#include "usage_counters/src/usage.h"
#include "usage_counters/src/usage_config.h"
#include "zandel/build_config.h"

namespace zandel {
namespace {

// Lives as long as the process. An empty launchedAt means start-up has not run, and an empty
// chosenLanguage means no source is installed, so the system's language is used.
struct SetupState {
  std::optional<Clock::TimePoint> launchedAt;
  bool firstScanPending = true;
  std::function<std::optional<QString>()> chosenLanguage;
};

// The function-local static is built on first use, so a language source can be installed before
// counting starts.
SetupState& setupState() {
  static SetupState state;
  return state;
}

// Takes the time from Clock rather than from Qt, so the recorder's clock and the launch
// measurement share one source. The result is in local time, because fromMSecsSinceEpoch converts
// to the system zone.
QDateTime localNow() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
  return QDateTime::fromMSecsSinceEpoch(ms);
}

// Codes are upper case and the lookup is exact, so callers must raise the case first. Both GB and
// UK are listed because either may turn up in a locale name.
const QSet<QString>& europeanRegions() {
  static const QSet<QString> regions = {"AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR", "DE", "GR",
                                        "HU", "IE", "IT", "LV", "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK",
                                        "SI", "ES", "SE", "IS", "LI", "NO", "GB", "UK", "CH", "AX", "GF", "GP",
                                        "MQ", "RE", "YT", "MF", "IC", "EA", "GI", "IM", "JE", "GG"};
  return regions;
}

// Holds abbreviations as well as the long zone names Windows uses, matched exactly. Some
// abbreviations are ambiguous: IST also names Indian time, so a match counts only after the offset
// has been checked.
const QSet<QString>& europeanZoneNames() {
  static const QSet<QString> names = {"GMT",
                                      "BST",
                                      "IST",
                                      "WET",
                                      "WEST",
                                      "CET",
                                      "CEST",
                                      "MET",
                                      "MEST",
                                      "EET",
                                      "EEST",
                                      "GMT Standard Time",
                                      "GMT Summer Time",
                                      "GMT Daylight Time",
                                      "W. Europe Standard Time",
                                      "W. Europe Daylight Time",
                                      "W. Europe Summer Time",
                                      "Romance Standard Time",
                                      "Romance Daylight Time",
                                      "Romance Summer Time",
                                      "Central Europe Standard Time",
                                      "Central Europe Daylight Time",
                                      "Central Europe Summer Time",
                                      "Central European Standard Time",
                                      "Central European Daylight Time",
                                      "Central European Summer Time",
                                      "GTB Standard Time",
                                      "GTB Daylight Time",
                                      "GTB Summer Time",
                                      "FLE Standard Time",
                                      "FLE Daylight Time",
                                      "FLE Summer Time",
                                      "Greenwich Standard Time"};
  return names;
}

// Withdrawn region codes as their current ones.
QString canonicalRegion(const QString& code) {
  // Keys are upper case, and a code not in the table comes back unchanged. The replacement matters
  // for the region check: DD becomes DE, which is in the European set, while DD itself is not.
  static const QHash<QString, QString> replaced = {{"BU", "MM"}, {"DD", "DE"}, {"FX", "FR"},
                                                   {"TP", "TL"}, {"YD", "YE"}, {"ZR", "CD"}};
  return replaced.value(code, code);
}

// A part the tag lacks stays empty.
struct TagParts {
  QString language;
  QString script;
  QString region;
};

// Accepts ASCII letters only, unlike QChar::isLetter. An empty text passes, so callers test the
// length as well.
bool allLetters(const QString& text) {
  for (const QChar c : text) {
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) return false;
  }
  return true;
}

bool allDigits(const QString& text) {
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

// Language, script and region subtags of a BCP 47 tag ("zh-Hans-CN", "en_US").
TagParts partsOfTag(const QString& tag) {
  // Underscores become hyphens first, so "en_US" and "en-US" split alike.
  const QStringList subtags = QString(tag).replace(u'_', u'-').split(u'-', Qt::SkipEmptyParts);
  TagParts parts;
  if (subtags.isEmpty()) return parts;
  parts.language = subtags.first();
  // A script is accepted only before a region, and the first subtag that fits neither ends the
  // search. "zh-Hans-CN" gives zh, Hans and CN; "es-419" gives the region 419; "ca-valencia" gives
  // a language alone.
  for (qsizetype i = 1; i < subtags.size(); ++i) {
    const QString& subtag = subtags[i];
    if (parts.script.isEmpty() && parts.region.isEmpty() && subtag.size() == 4 && allLetters(subtag)) {
      parts.script = subtag;
    } else if (parts.region.isEmpty() &&
               ((subtag.size() == 2 && allLetters(subtag)) || (subtag.size() == 3 && allDigits(subtag)))) {
      parts.region = subtag;
      break;
    } else {
      break;
    }
  }
  return parts;
}

QCoro::Task<> startUsageCountsImpl(bool previousSessionUnclean) {
  // Taken before anything can suspend or throw, so the launch time is known to a later scan even
  // if the rest of start-up fails.
  setupState().launchedAt = Clock::now();
  setupState().firstScanPending = true;
  const QString version = PackageInfo::current().version;
  const UsageRegionFacts facts = UsageRegionFacts::current();
  const bool defaultOn = !usageStartsOffHere(
      facts.offsetSeconds, usageRegionList(facts.preferredLocaleTags, facts.localeName), facts.zoneName);

  UsageConfig config;
  config.store = std::make_shared<UsagePrefsStore>();
  config.gate = true;
  config.defaultOn = defaultOn;
  config.platform = UsagePlatform::windows;
  config.version = version;
  // Asked at each recording, so a language change applies from then on.
  config.locale = [] {
    // Looked up through the shared state at each call, so a source installed after start-up is
    // still used. Without one, or when it gives no tag, the first system interface language
    // decides, or the locale name if that list is empty.
    const auto& source = setupState().chosenLanguage;
    const QString systemTag = QLocale::system().uiLanguages().value(0, QLocale::system().name());
    return usageLocaleFromTag(usageLocaleTag(source ? source() : std::nullopt, systemTag));
  };
  config.clientFactory = [] { return std::make_unique<QNetworkAccessManager>(); };
  config.clock = localNow;
  // Gives 0 to 99, since the upper bound is exclusive.
  config.sampleRoll = [] { return static_cast<int>(QRandomGenerator::system()->bounded(100)); };
  config.endpoint = QUrl(QString::fromUtf8(build::kUsageService));
  co_await Usage::start(std::move(config));
  // Has to follow the start, because a count made without a recorder is lost.
  if (previousSessionUnclean) Usage::count(UsageCounter::previousSessionUnclean);
}

// An absent list counts as empty.
qint64 photosIn(const WireList<PhotoDto>& list) { return list ? static_cast<qint64>(list->size()) : 0; }

qint64 bytesIn(const WireList<PhotoDto>& list) {
  qint64 total = 0;
  if (list) {
    for (const PhotoDto& photo : *list) total += photo.sizeBytes;
  }
  return total;
}

void tallyPaths(FormatTally& tally, const WireList<PhotoDto>& list) {
  if (!list) return;
  for (const PhotoDto& photo : *list) tally.add(usageFileKind(QString::fromStdString(photo.path)));
}

// The summary is held by value because the task suspends at the device profile and reads the
// summary again afterwards.
QCoro::Task<> recordScanCompletedImpl(ScanSummaryDto summary, std::chrono::microseconds scanDuration,
                                      bool splitBurstsTab) {
  Usage::count(UsageCounter::scanCompleted);
  Usage::range(UsageBucket::libraryPhotos, summary.totalPhotos);
  Usage::duration(UsageBucket::scanDuration, scanDuration);

  qint64 exact = 0;
  qint64 similar = 0;
  qint64 bursts = 0;
  qint64 reclaimable = 0;
  FormatTally tally;
  // A grouped screenshot is listed with the screenshots too: it counts once.
  QSet<qint64> grouped;
  // Ids of group photos whose bytes are already in reclaimable, so that the screenshot pass does
  // not add them again.
  QSet<qint64> saved;
  if (summary.groups) {
    for (const GroupDto& group : *summary.groups) {
      const qint64 photos = photosIn(group.photos);
      // A group of another kind enters none of the found totals, but its photos still count
      // towards the reclaimable size and the format tally.
      if (group.kind == "exact_duplicate") {
        exact += photos;
      } else if (group.kind == "similar") {
        // With the tab off, bursts are counted as similar and no burst range is recorded, so each
        // similar group lands in exactly one total.
        if (splitBurstsTab && group.isBurst) {
          bursts += photos;
        } else {
          similar += photos;
        }
      }
      if (group.photos) {
        for (const PhotoDto& photo : *group.photos) {
          grouped.insert(photo.id);
          // Only photos not suggested for keeping free space. One that is kept here but also
          // listed as a screenshot is absent from saved, so its size is added in the screenshot
          // pass.
          if (!photo.suggestedKeep) {
            reclaimable += photo.sizeBytes;
            saved.insert(photo.id);
          }
        }
      }
      tallyPaths(tally, group.photos);
    }
  }
  Usage::range(UsageBucket::foundExact, exact);
  Usage::range(UsageBucket::foundSimilar, similar);
  if (splitBurstsTab) Usage::range(UsageBucket::foundBursts, bursts);
  Usage::range(UsageBucket::foundScreenshots, photosIn(summary.screenshots));
  Usage::range(UsageBucket::foundQuality, photosIn(summary.unusable));
  Usage::range(UsageBucket::foundOther, photosIn(summary.ungrouped));
  if (summary.screenshots) {
    for (const PhotoDto& photo : *summary.screenshots) {
      if (!saved.contains(photo.id)) reclaimable += photo.sizeBytes;
      // A grouped screenshot was tallied with its group.
      if (!grouped.contains(photo.id)) tally.add(usageFileKind(QString::fromStdString(photo.path)));
    }
  }
  // Suppose a group keeps A (5 MB) and not B (4 MB), the screenshots are B and C (1 MB), and one
  // unusable photo has 2 MB. B is added once, so the result is 4 + 1 + 2 = 7 MB.
  Usage::range(UsageBucket::reclaimableSize, reclaimable + bytesIn(summary.unusable));

  SetupState& state = setupState();
  // The mark is cleared even when no launch time is known, so a later scan is never taken for the
  // first one.
  if (state.firstScanPending) {
    state.firstScanPending = false;
    if (state.launchedAt) {
      // From the launch to the moment the first scan started.
      const auto sinceLaunch = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - *state.launchedAt);
      // This runs once the scan is over, so its duration is taken off: 50 s after launch with a 20
      // s scan gives 30 s.
      Usage::duration(UsageBucket::launchToFirstScan, sinceLaunch - scanDuration);
    }
  }

  tallyPaths(tally, summary.unusable);
  tallyPaths(tally, summary.ungrouped);

  // The device profile's installed memory; without it no environment record is made.
  const LogFields device = co_await SystemProfile::device();
  qint64 ramMib = 0;
  for (const auto& [key, value] : device) {
    // The profile value is in MiB and is turned into bytes below: 8192 becomes 8589934592. A
    // missing or unreadable value leaves 0.
    if (key == QLatin1String("totalRamMb")) ramMib = value.toLongLong();
  }
  Usage::scanCompleted({UsageDeviceClass::desktop, ramMib * 1048576, summary.totalPhotos, scanDuration, tally});
}

// Compares exactly, with no tolerance. NaN on either side counts as a change, even when both are
// NaN.
bool sensitivityChanged(double previous, double next) {
  if (std::isnan(previous) || std::isnan(next)) return true;
  return previous != next;
}

}  // namespace

QCoro::Task<> startUsageCounts(bool previousSessionUnclean) {
  try {
    // Awaited inside the try block, because a failure in the inner task is rethrown here;
    // returning the task instead would let it escape.
    co_await startUsageCountsImpl(previousSessionUnclean);
  } catch (...) {
    // Usage counting never stops the application; without a recorder every
    // usage call does nothing.
  }
}

QCoro::Task<> recordScanCompleted(ScanSummaryDto summary, std::chrono::microseconds scanDuration, bool splitBurstsTab) {
  try {
    co_await recordScanCompletedImpl(std::move(summary), scanDuration, splitBurstsTab);
  } catch (...) {
    // The counts already made stay.
  }
}

// The order of the checks is the order of the result, and equal records give an empty list.
QList<UsageSetting> changedSettings(const AppSettings& previous, const AppSettings& next) {
  QList<UsageSetting> changed;
  auto check = [&changed](bool differs, UsageSetting setting) {
    if (differs) changed.append(setting);
  };
  check(sensitivityChanged(previous.blurSensitivity, next.blurSensitivity), UsageSetting::blurSensitivity);
  check(sensitivityChanged(previous.duplicateSensitivity, next.duplicateSensitivity),
        UsageSetting::duplicateSensitivity);
  check(previous.includeSubfolders != next.includeSubfolders, UsageSetting::includeSubfolders);
  check(previous.compareAcrossFolders != next.compareAcrossFolders, UsageSetting::compareAcrossFolders);
  // The counted setting of each file type, in the order of kFileTypes.
  static constexpr std::array kFileTypeSettings{
      UsageSetting::enableJpeg, UsageSetting::enablePng, UsageSetting::enableHeic, UsageSetting::enableTiff,
      UsageSetting::enableWebp, UsageSetting::enableBmp, UsageSetting::enableRaw};
  // Checks only the length. The table is indexed by the enum value, so value 2 reports enableHeic;
  // a reordered FileType would compile and report the wrong setting.
  static_assert(kFileTypeSettings.size() == kFileTypes.size());
  for (FileType type : kFileTypes) {
    // Differs when exactly one of the two records has the type enabled.
    check(previous.fileTypes.contains(type) != next.fileTypes.contains(type),
          kFileTypeSettings[static_cast<std::size_t>(type)]);
  }
  check(previous.splitBurstsTab != next.splitBurstsTab, UsageSetting::splitBurstsTab);
  check(previous.hideEverythingElseTab != next.hideEverythingElseTab, UsageSetting::hideEverythingElseTab);
  check(previous.showPreviouslyKeptPhotos != next.showPreviouslyKeptPhotos, UsageSetting::showPreviouslyKeptPhotos);
  check(previous.keepCountSmall != next.keepCountSmall, UsageSetting::keepCountSmall);
  check(previous.keepCountMedium != next.keepCountMedium, UsageSetting::keepCountMedium);
  check(previous.keepCountLarge != next.keepCountLarge, UsageSetting::keepCountLarge);
  check(previous.autoEmptyTrashDays != next.autoEmptyTrashDays, UsageSetting::autoEmptyTrashDays);
  check(previous.appearanceMode != next.appearanceMode, UsageSetting::appearanceMode);
  check(previous.rawJpgPreference != next.rawJpgPreference, UsageSetting::rawJpgPreference);
  check(previous.language != next.language, UsageSetting::language);
  return changed;
}

FileKind usageFileKind(const QString& path) {
  // Both separators are tried and the later one wins, so mixed Windows paths work and dots in
  // folder names are ignored. With neither present the result is -1, and the whole path is the
  // name.
  const qsizetype separator = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  const QString name = path.mid(separator + 1);
  const qsizetype dot = name.lastIndexOf(u'.');
  // A dot at position 0 starts a hidden file's name, not an extension, so ".png" ends up as other
  // while "a.PNG" is png.
  const QString extension = dot > 0 ? name.mid(dot + 1).toLower() : QString();
  static const QSet<QString> video = {"mov", "mp4", "m4v", "avi", "mkv", "3gp"};
  if (extension == QLatin1String("heic") || extension == QLatin1String("heif")) return FileKind::heic;
  if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg")) return FileKind::jpeg;
  if (extension == QLatin1String("png")) return FileKind::png;
  if (dot > 0 && isRawExtension(name)) return FileKind::raw;
  if (video.contains(extension)) return FileKind::video;
  return FileKind::other;
}

// Replaces any earlier source; an empty function brings back the system's language.
void setUsageChosenLanguageSource(std::function<std::optional<QString>()> source) {
  setupState().chosenLanguage = std::move(source);
}

UsageRegionFacts UsageRegionFacts::current() {
  const QLocale system = QLocale::system();
  // The zone name and the offset come from the same moment, so they agree on whether daylight
  // saving time applies.
  const QDateTime now = QDateTime::currentDateTime();
  UsageRegionFacts facts;
  facts.preferredLocaleTags = system.uiLanguages();
  facts.localeName = system.name();
  facts.zoneName = now.timeZoneAbbreviation();
  facts.offsetSeconds = now.offsetFromUtc();
  return facts;
}

QList<std::optional<QString>> usageRegionList(const QStringList& preferredLocaleTags, const QString& localeName) {
  QList<std::optional<QString>> regions;
  for (const QString& tag : preferredLocaleTags) {
    const QString region = partsOfTag(tag).region;
    if (!region.isEmpty()) regions.append(canonicalRegion(region.toUpper()));
  }
  // Appended as captured, possibly absent and in its original case; usageStartsOffHere drops
  // absent entries and raises the case. For example, the tags "en-US" and "de" with "de_DE" give
  // US and DE.
  regions.append(regionOfLocaleName(localeName));
  return regions;
}

bool usageStartsOffHere(int offsetSeconds, const QList<std::optional<QString>>& regions, const QString& zoneName) {
  QStringList codes;
  for (const auto& region : regions) {
    // Numeric regions such as 419 are dropped here, so a list with nothing else counts as no known
    // region.
    if (region && region->size() == 2) codes.append(region->toUpper());
  }
  if (codes.isEmpty()) return true;
  // One European code is enough, wherever it stands in the list.
  for (const QString& code : codes) {
    if (europeanRegions().contains(code)) return true;
  }
  // The offset is tested before the name, which rules out Indian IST at 19800 seconds. A US region
  // with CET at 3600 seconds passes both tests, so counting starts off.
  if (offsetSeconds < 0 || offsetSeconds > 10800) return false;
  return europeanZoneNames().contains(zoneName.trimmed());
}

std::optional<QString> regionOfLocaleName(const QString& localeName) {
  // The two letters must be followed by a dot, underscore, at sign or the end, so "zh_Hans_CN"
  // skips "Ha" and gives CN. A name such as "C" gives nothing.
  static const QRegularExpression kRegion(QStringLiteral("[_-]([A-Za-z]{2})(?:[._@]|\\z)"));
  const QRegularExpressionMatch match = kRegion.match(localeName);
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1);
}

QString usageLocaleTag(const std::optional<QString>& chosenTag, const QString& systemTag) {
  if (chosenTag) return *chosenTag;
  const TagParts parts = partsOfTag(systemTag);
  // Goes from most to least specific: "zh-Hans-CN" tries itself, then "zh-Hans", then "zh".
  const QStringList candidates = {QString(systemTag).replace(u'_', u'-'), parts.language + u'-' + parts.script,
                                  parts.language};
  for (const QString& candidate : candidates) {
    const UsageLocale locale = usageLocaleFromTag(candidate);
    // A candidate is accepted only if its locale is written back as exactly the same tag, so a
    // looser match moves on to the next candidate.
    if (wire(locale) == candidate) return candidate;
  }
  return QStringLiteral("en");
}

// The state outlives a single test, so without this a launch time or language source would carry
// over into the next one.
void resetUsageSetupForTesting() {
  SetupState& state = setupState();
  state.launchedAt.reset();
  state.firstScanPending = true;
  state.chosenLanguage = {};
}

}  // namespace zandel
