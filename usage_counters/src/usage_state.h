// The persisted usage state: per-day counters and buckets, the person's
// choice, the notice flag and the bookkeeping of sending. Stored as one JSON
// text whose keys keep the order below.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <stdexcept>

#include "ordered_json/json_value.h"

namespace zandel {

// Wire → value, in the order each wire was first recorded.
using UsageValues = QList<QPair<QString, qint64>>;

struct UsageDay {
  UsageValues c;             // counter wire → count
  UsageValues b;             // bucket wire → value
  std::optional<QString> v;  // version that last recorded on the day
  std::optional<QString> l;  // locale wire that last recorded on the day
};

class UsageStateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct UsageState {
  std::optional<bool> enabled;    // the person's choice; none: the regional default applies
  std::optional<bool> defaultOn;  // the regional default when `enabled` was first filled
  bool noticeShown = false;
  std::optional<QString> installWeek;
  std::optional<qint64> sampleRoll;
  QStringList activeDays;  // sorted, at most 14
  std::map<QString, UsageDay> days;
  bool dailySwitch = false;
  bool envSwitch = false;
  qint64 samplePercent = 100;
  std::optional<QString> switchFetchedDay;
  std::optional<qint64> lastDailyAt;  // ms since the epoch
  std::optional<qint64> lastEnvAt;
  std::optional<QString> lastDailyAttemptDay;
  std::optional<QString> envSentWeek;
  std::optional<JsonValue> pendingEnv;

  // Every key is optional; a value of the wrong type anywhere fails with
  // UsageStateError. Numbers are truncated to integers.
  static UsageState fromJson(const JsonValue& json);
  JsonValue toJson() const;
};

// Lookup and update in a wire → value list.
std::optional<qint64> usageValue(const UsageValues& values, const QString& wire);
void setUsageValue(UsageValues& values, const QString& wire, qint64 value);

}  // namespace zandel
