/*
 * Turns the usage state into an ordered JSON object and back, and looks up or sets entries in its
 * wire → value lists. Reading goes through small typed helpers that treat a missing key as no
 * value and throw UsageStateError on a wrong type, so one bad value rejects the whole state.
 * Writing mirrors this: an empty optional becomes null, which the next read takes as missing. The
 * key names are spelled out separately in fromJson and toJson and must be changed together.
 */
#include "usage_counters/src/usage_state.h"

#include <cmath>
#include <limits>

namespace zandel {
namespace {

// Being noreturn, it lets callers use the checked value on the next line without an else branch.
[[noreturn]] void fail(const char* what) { throw UsageStateError(what); }

// Absent and null read alike.
const JsonValue* member(const JsonValue& object, QStringView key) {
  const JsonValue* value = object.find(key);
  return value && !value->isNull() ? value : nullptr;
}

// Integers pass through untouched, since a detour through double would lose digits above 2^53.
// Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2. Finite numbers beyond the qint64
// range are clamped to its ends.
qint64 truncated(const JsonValue& value) {
  if (!value.isNumber()) fail("not a number");
  if (value.isInteger()) return value.toInteger();
  const double d = std::trunc(value.toDouble());
  // Must come before the range checks: NaN compares false with both bounds and would reach the
  // cast, which is undefined for it.
  if (!std::isfinite(d)) fail("not a finite number");
  // As a double this literal rounds up to 2^63, one past the qint64 maximum, hence >= rather than
  // >. The next smaller double fits, so the cast below stays in range.
  if (d >= 9223372036854775807.0) return std::numeric_limits<qint64>::max();
  if (d <= -9223372036854775808.0) return std::numeric_limits<qint64>::min();
  return static_cast<qint64>(d);
}

std::optional<bool> optionalBool(const JsonValue& object, QStringView key) {
  const JsonValue* value = member(object, key);
  if (!value) return std::nullopt;
  if (!value->isBool()) fail("not a bool");
  return value->toBool();
}

std::optional<QString> optionalText(const JsonValue& object, QStringView key) {
  const JsonValue* value = member(object, key);
  if (!value) return std::nullopt;
  if (!value->isString()) fail("not a text");
  return value->toString();
}

std::optional<qint64> optionalNumber(const JsonValue& object, QStringView key) {
  const JsonValue* value = member(object, key);
  if (!value) return std::nullopt;
  return truncated(*value);
}

// A missing object gives an empty list, but a null inside the object is an error, because
// truncated accepts numbers alone.
UsageValues valuesFrom(const JsonValue& object, QStringView key) {
  UsageValues values;
  const JsonValue* value = member(object, key);
  if (!value) return values;
  if (!value->isObject()) fail("not an object of numbers");
  for (const auto& [wire, number] : value->toObject()) values.append({wire, truncated(number)});
  return values;
}

JsonValue valuesJson(const UsageValues& values) {
  JsonValue object = JsonValue::object();
  for (const auto& [wire, value] : values) object.insert(wire, JsonValue(value));
  return object;
}

// Tests whether a value is present, not what it is: an `enabled` holding false is written as
// false, and stays distinct from no choice made.
template <typename T>
JsonValue orNull(const std::optional<T>& value) {
  return value ? JsonValue(*value) : JsonValue();
}

}  // namespace

// A linear search; nullopt tells a wire that was not recorded from one recorded as 0.
std::optional<qint64> usageValue(const UsageValues& values, const QString& wire) {
  for (const auto& [key, value] : values) {
    if (key == wire) return value;
  }
  return std::nullopt;
}

// Overwrites rather than adds, so counting up means reading with usageValue first. A known wire
// keeps its place and a new one goes last: setting a to 5 in [a 1, b 2] gives [a 5, b 2].
void setUsageValue(UsageValues& values, const QString& wire, qint64 value) {
  for (auto& entry : values) {
    if (entry.first == wire) {
      entry.second = value;
      return;
    }
  }
  values.append({wire, value});
}

UsageState UsageState::fromJson(const JsonValue& json) {
  if (!json.isObject()) fail("state is not an object");
  UsageState state;
  state.enabled = optionalBool(json, u"enabled");
  state.defaultOn = optionalBool(json, u"defaultOn");
  state.noticeShown = optionalBool(json, u"noticeShown").value_or(false);
  state.installWeek = optionalText(json, u"installWeek");
  state.sampleRoll = optionalNumber(json, u"sampleRoll");
  // Order and length are taken as stored; the sorting and the limit of 14 are not applied here.
  if (const JsonValue* list = member(json, u"activeDays")) {
    if (!list->isArray()) fail("activeDays is not a list");
    for (const auto& item : list->toArray()) {
      if (!item.isString()) fail("activeDays holds a non-text");
      state.activeDays.append(item.toString());
    }
  }
  if (const JsonValue* days = member(json, u"days")) {
    if (!days->isObject()) fail("days is not an object");
    for (const auto& [key, record] : days->toObject()) {
      if (!record.isObject()) fail("a day is not an object");
      UsageDay day;
      day.c = valuesFrom(record, u"c");
      day.b = valuesFrom(record, u"b");
      day.v = optionalText(record, u"v");
      day.l = optionalText(record, u"l");
      // The map orders days by key, whatever their order in the text, so toJson writes them in
      // ascending key order.
      state.days[key] = std::move(day);
    }
  }
  // The fallbacks here and for noticeShown repeat the member defaults in the header; change both
  // together, or a fresh state and one read from an empty object will differ.
  state.dailySwitch = optionalBool(json, u"dailySwitch").value_or(false);
  state.envSwitch = optionalBool(json, u"envSwitch").value_or(false);
  state.samplePercent = optionalNumber(json, u"samplePercent").value_or(100);
  state.switchFetchedDay = optionalText(json, u"switchFetchedDay");
  state.lastDailyAt = optionalNumber(json, u"lastDailyAt");
  state.lastEnvAt = optionalNumber(json, u"lastEnvAt");
  state.lastDailyAttemptDay = optionalText(json, u"lastDailyAttemptDay");
  state.envSentWeek = optionalText(json, u"envSentWeek");
  if (const JsonValue* pending = member(json, u"pendingEnv")) {
    if (!pending->isObject()) fail("pendingEnv is not an object");
    // Kept whole as JSON; beyond being an object, its content is not checked here.
    state.pendingEnv = *pending;
  }
  return state;
}

// The order of the inserts is the key order of the stored text, so moving a line changes that
// text.
JsonValue UsageState::toJson() const {
  JsonValue json = JsonValue::object();
  json.insert(QStringLiteral("schema"), JsonValue(1));
  json.insert(QStringLiteral("enabled"), orNull(enabled));
  json.insert(QStringLiteral("defaultOn"), orNull(defaultOn));
  json.insert(QStringLiteral("noticeShown"), JsonValue(noticeShown));
  json.insert(QStringLiteral("installWeek"), orNull(installWeek));
  json.insert(QStringLiteral("sampleRoll"), orNull(sampleRoll));
  JsonValue active = JsonValue::array();
  for (const QString& day : activeDays) active.append(JsonValue(day));
  json.insert(QStringLiteral("activeDays"), std::move(active));
  JsonValue dayRecords = JsonValue::object();
  for (const auto& [key, day] : days) {
    JsonValue record = JsonValue::object();
    record.insert(QStringLiteral("c"), valuesJson(day.c));
    record.insert(QStringLiteral("b"), valuesJson(day.b));
    record.insert(QStringLiteral("v"), orNull(day.v));
    record.insert(QStringLiteral("l"), orNull(day.l));
    dayRecords.insert(key, std::move(record));
  }
  json.insert(QStringLiteral("days"), std::move(dayRecords));
  json.insert(QStringLiteral("dailySwitch"), JsonValue(dailySwitch));
  json.insert(QStringLiteral("envSwitch"), JsonValue(envSwitch));
  json.insert(QStringLiteral("samplePercent"), JsonValue(samplePercent));
  json.insert(QStringLiteral("switchFetchedDay"), orNull(switchFetchedDay));
  json.insert(QStringLiteral("lastDailyAt"), orNull(lastDailyAt));
  json.insert(QStringLiteral("lastEnvAt"), orNull(lastEnvAt));
  json.insert(QStringLiteral("lastDailyAttemptDay"), orNull(lastDailyAttemptDay));
  json.insert(QStringLiteral("envSentWeek"), orNull(envSentWeek));
  json.insert(QStringLiteral("pendingEnv"), orNull(pendingEnv));
  return json;
}

}  // namespace zandel
