// The application's side of usage counting: starting it with the regional
// default, the language that day records report, and turning a finished scan
// and a settings change into counts.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

#include "services/settings/app_settings.h"
#include "usage_counters/src/names.h"
#include "wire/scan_summary_dto.h"

namespace zandel {

// Sets up usage counting once per process; never fails. Start-up calls it
// without waiting, with whether the previous session ended uncleanly.
QCoro::Task<> startUsageCounts(bool previousSessionUnclean);

// Counts a finished scan, its range buckets and, once a week, the facts of
// the environment record. Never fails.
QCoro::Task<> recordScanCompleted(ScanSummaryDto summary, std::chrono::microseconds scanDuration, bool splitBurstsTab);

// The counted settings that differ between two records, in their order.
QList<UsageSetting> changedSettings(const AppSettings& previous, const AppSettings& next);

// The kind of photo a path names, by its extension.
FileKind usageFileKind(const QString& path);

// The language the person chose in the application, as a language tag such
// as "pt-BR" (none: follow the system). The root view installs a source that
// reads its language notifier; until then the system's language applies.
void setUsageChosenLanguageSource(std::function<std::optional<QString>()> source);

// The facts of the person's region that decide the default.
struct UsageRegionFacts {
  QStringList preferredLocaleTags;  // the system's preferred locales, most preferred first
  QString localeName;               // the operating system's locale name, e.g. en_US.UTF-8
  QString zoneName;                 // the local time zone's name
  int offsetSeconds = 0;            // the local time zone's offset from UTC

  static UsageRegionFacts current();
};

// The region list: the country of each preferred locale (withdrawn codes
// replaced), then the region of the locale name; entries may be absent.
QList<std::optional<QString>> usageRegionList(const QStringList& preferredLocaleTags, const QString& localeName);
// True when counting starts off: no region known, a European region, or a
// European time zone between UTC and UTC+3.
bool usageStartsOffHere(int offsetSeconds, const QList<std::optional<QString>>& regions, const QString& zoneName);
// The two letters after "_" or "-" in a locale name: en_US.UTF-8 gives US.
std::optional<QString> regionOfLocaleName(const QString& localeName);
// The language tag day records report: the chosen one, else the first
// candidate of the system's tag that is a usage locale, else "en".
QString usageLocaleTag(const std::optional<QString>& chosenTag, const QString& systemTag);

// Forgets the launch time and first-scan mark, as a new process would.
void resetUsageSetupForTesting();

}  // namespace zandel
