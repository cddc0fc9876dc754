// The sending half of the recorder: the remote switch, pruning, spacing and
// the posts of daily and environment records.
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "usage_counters/src/day_keys.h"
#include "usage_counters/src/quiet_task.h"
#include "usage_counters/src/ranges.h"
#include "usage_counters/src/usage_http.h"
#include "usage_counters/src/usage_recorder.h"

namespace zandel {
namespace {

constexpr qint64 kDayMs = 86400000;
constexpr qint64 kSpacingMs = 6 * 3600000;
constexpr qint64 kPruneSeconds = 30 * 86400;
constexpr int kDaysPerPost = 7;
// Lower limit for the install week that a day record reports.
const QString kEarliestInstallWeek = QStringLiteral("2026-W40");

// A missing or null value means no sampling, so 100 percent may send. Any other value that is not
// a number gives 0, which no roll is below, so sending stops.
qint64 samplePercentFrom(const JsonValue* value) {
  if (!value || value->isNull()) return 100;
  if (!value->isNumber()) return 0;
  // Halves away from zero, then into 0..100.
  const double rounded = std::round(value->toDouble());
  return static_cast<qint64>(std::clamp(rounded, 0.0, 100.0));
}

// Only the exact text "on" counts; a missing key, a boolean true or "ON" switches that kind off.
bool switchOn(const JsonValue& document, QStringView key) {
  const JsonValue* value = document.find(key);
  return value && value->isString() && value->toString() == QLatin1String("on");
}

std::optional<QString> weekOf(const JsonValue& record) {
  const JsonValue* week = record.find(u"week");
  if (week && week->isString()) return week->toString();
  return std::nullopt;
}

}  // namespace

// A factory that returns null falls back to the plain manager, so callers can dereference the
// result.
std::unique_ptr<QNetworkAccessManager> UsageRecorder::makeClient() const {
  if (config_.clientFactory) {
    if (auto client = config_.clientFactory()) return client;
  }
  return std::make_unique<QNetworkAccessManager>();
}

// The path replaces any path in the endpoint rather than extending it, and a query or fragment is
// removed.
QUrl UsageRecorder::endpointWithPath(const QString& path) const {
  QUrl url = config_.endpoint;
  url.setPath(path);
  url.setQuery(QString());
  url.setFragment(QString());
  return url;
}

QCoro::Task<> UsageRecorder::trySend() {
  if (sending_ || !recording()) co_return;
  // Set before the first wait, so a second pass started meanwhile returns at once instead of
  // posting the same days twice.
  sending_ = true;
  QPointer<UsageRecorder> self(this);
  try {
    co_await refreshSwitch();
    if (!self) co_return;
    // Read once after the switch was fetched, so pruning, spacing and stamps in this pass agree
    // even if midnight passes during a request.
    const QDateTime at = now();
    const QString day = dayKey(at);
    const qint64 nowMs = at.toMSecsSinceEpoch();
    prune(day);
    // A roll of 24 is in at 25 percent and a roll of 25 is out. A missing roll counts as 100,
    // which is out even at 100 percent.
    const bool sampled = state_.sampleRoll.value_or(100) < state_.samplePercent;
    if (!state_.dailySwitch || !sampled) {
      // Days that may not be sent are dropped; today's record keeps counting.
      for (auto it = state_.days.begin(); it != state_.days.end();) {
        it = it->first == day ? std::next(it) : state_.days.erase(it);
      }
    }
    if (!state_.envSwitch || !sampled) state_.pendingEnv.reset();
    // A pass sends one kind at most, the environment record first. If that record still has to
    // wait, finished days may go instead.
    if (state_.pendingEnv && envAllowed(nowMs)) {
      co_await sendEnv(at);
    } else if (dailyAllowed(nowMs) && state_.lastDailyAttemptDay != day) {
      QStringList finished;
      for (const auto& entry : state_.days) {
        if (entry.first != day) finished.append(entry.first);
      }
      if (!finished.isEmpty()) {
        // Set before sending and saved by the flush in post, so days that need a retry wait for
        // another calendar day.
        state_.lastDailyAttemptDay = day;
        co_await sendDays(finished, at);
      }
    }
  } catch (...) {
    // A pass that fails ends quietly; the data stays for a later one.
  }
  if (!self) co_return;
  // Reached after a caught failure too; otherwise one failed pass would block all later ones.
  sending_ = false;
  co_await flush();
}

// Fetches the switch document at most once per day after a success. A failed request, a status
// other than 200 or an unreadable body leaves the old switches and the fetched day alone, so the
// next pass asks again.
QCoro::Task<> UsageRecorder::refreshSwitch() {
  const QString day = today();
  if (state_.switchFetchedDay == day || config_.endpoint.isEmpty()) co_return;
  QPointer<UsageRecorder> self(this);
  // Held in the coroutine until the answer is in, since usageHttpGet only borrows it.
  auto client = makeClient();
  const QUrl url = endpointWithPath(QStringLiteral("/usage.json"));
  const auto answer = co_await usageHttpGet(*client, url, kRequestTimeout);
  if (!self || !answer || answer->status != 200) co_return;
  const std::optional<JsonValue> document = JsonValue::parse(answer->body);
  if (!document || !document->isObject()) co_return;
  state_.dailySwitch = switchOn(*document, u"daily");
  state_.envSwitch = switchOn(*document, u"env");
  state_.samplePercent = samplePercentFrom(document->find(u"samplePercent"));
  state_.switchFetchedDay = day;
}

void UsageRecorder::prune(const QString& day) {
  // On the 31st of a month the cutoff is the 1st: the 1st stays and the day before it is erased.
  // The comparison is on text, so it relies on day keys that sort by date.
  const QString cutoff = dayKey(parseDayKey(day).addSecs(-kPruneSeconds));
  for (auto it = state_.days.begin(); it != state_.days.end();) {
    it = it->first < cutoff ? state_.days.erase(it) : std::next(it);
  }
  if (state_.pendingEnv) {
    const std::optional<QString> week = weekOf(*state_.pendingEnv);
    // A record from the cutoff's own week stays, as does one without a readable week.
    if (week && *week < isoWeek(cutoff)) state_.pendingEnv.reset();
  }
}

// A stamp 5 hours old blocks and one 6 hours old does not. A stamp 2 hours ahead also blocks,
// while one 25 hours ahead is ignored, so a corrected clock cannot hold up sending for long.
bool UsageRecorder::spaced(std::optional<qint64> otherAt, qint64 nowMs) {
  if (!otherAt) return true;
  const qint64 diff = nowMs - *otherAt;
  // At least 6 hours since the other kind, or a stamp more than a day ahead
  // (the clock was set back).
  return !(diff >= -kDayMs && diff < kSpacingMs);
}

// Each kind checks the other kind's stamp and flag, not its own, so several daily posts can follow
// one another. The flags are never reset: once a recorder has tried one kind, it does not start
// the other.
bool UsageRecorder::dailyAllowed(qint64 nowMs) const { return !postedEnv_ && spaced(state_.lastEnvAt, nowMs); }

bool UsageRecorder::envAllowed(qint64 nowMs) const { return !postedDaily_ && spaced(state_.lastDailyAt, nowMs); }

QCoro::Task<UsageRecorder::Outcome> UsageRecorder::post(QString path, QByteArray body, QDateTime at, Kind kind) {
  // The attempt is stamped and saved before the request leaves, so a crash
  // during the request still counts for the spacing.
  const qint64 nowMs = at.toMSecsSinceEpoch();
  if (kind == Kind::daily) {
    postedDaily_ = true;
    state_.lastDailyAt = nowMs;
  } else {
    postedEnv_ = true;
    state_.lastEnvAt = nowMs;
  }
  QPointer<UsageRecorder> self(this);
  co_await flush();
  // Retry keeps the data. The stamp and flag set above stay in place even when no request is made.
  if (!self || config_.endpoint.isEmpty()) co_return Outcome::retry;
  auto client = makeClient();
  const QUrl url = endpointWithPath(path);
  const auto answer = co_await usageHttpPost(*client, url, std::move(body), kRequestTimeout);
  if (!answer) co_return Outcome::retry;
  const int status = answer->status;
  if (status >= 200 && status <= 299) co_return Outcome::accepted;
  // Other client errors are final, as the same body would be refused again. 408 and 429 depend on
  // timing, so they fall through to retry, together with redirects and server errors.
  if (status >= 400 && status <= 499 && status != 408 && status != 429) co_return Outcome::rejected;
  co_return Outcome::retry;
}

QCoro::Task<> UsageRecorder::sendDays(QStringList dayKeys, QDateTime at) {
  QPointer<UsageRecorder> self(this);
  QList<QPair<QString, JsonValue>> records;
  // The records are built before the first wait, so later changes to the state do not affect what
  // is posted. A day that yields no record is erased, because it would fail again on every pass.
  for (const QString& key : dayKeys) {
    std::optional<JsonValue> record = buildDayRecord(key);
    if (record) {
      records.append({key, std::move(*record)});
    } else {
      state_.days.erase(key);
    }
  }
  const QString path = QStringLiteral("/v1/usage");
  // Nine records go out as an array of seven and an array of two; with eight, the last goes as a
  // bare object. A chunk that needs a retry keeps its days, and the loop still tries the next one.
  for (qsizetype start = 0; start < records.size(); start += kDaysPerPost) {
    const auto chunk = records.mid(start, kDaysPerPost);
    QByteArray body;
    if (chunk.size() == 1) {
      body = chunk.first().second.toJson();
    } else {
      JsonValue list = JsonValue::array();
      for (const auto& entry : chunk) list.append(entry.second);
      body = list.toJson();
    }
    const Outcome outcome = co_await post(path, body, at, Kind::daily);
    if (!self) co_return;
    if (outcome == Outcome::accepted || (outcome == Outcome::rejected && chunk.size() == 1)) {
      for (const auto& entry : chunk) state_.days.erase(entry.first);
    } else if (outcome == Outcome::rejected) {
      // One bad day must not keep the others out: each goes alone.
      for (const auto& entry : chunk) {
        const QByteArray alone = entry.second.toJson();
        const Outcome single = co_await post(path, alone, at, Kind::daily);
        if (!self) co_return;
        // Accepted and rejected days both leave the state here; only a retry keeps one.
        if (single != Outcome::retry) state_.days.erase(entry.first);
      }
    }
  }
}

QCoro::Task<> UsageRecorder::sendEnv(QDateTime at) {
  // A copy, because a scan finishing during the request may replace the queued record.
  const JsonValue record = *state_.pendingEnv;
  QPointer<UsageRecorder> self(this);
  const QString path = QStringLiteral("/v1/usage/env");
  const QByteArray body = record.toJson();
  const Outcome outcome = co_await post(path, body, at, Kind::environment);
  if (!self || outcome == Outcome::retry) co_return;
  // A rejected record also marks its week as done, so scanCompleted does not queue another for it.
  state_.envSentWeek = weekOf(record);
  // A record of a newer week queued meanwhile stays.
  if (state_.pendingEnv == record) state_.pendingEnv.reset();
}

std::optional<JsonValue> UsageRecorder::buildDayRecord(const QString& key) const {
  const auto found = state_.days.find(key);
  if (found == state_.days.end()) return std::nullopt;
  const UsageDay& day = found->second;
  // The whole text must match: 1.1.0 qualifies, while 1.1 and 1.1.0-beta do not.
  static const QRegularExpression kVersion(
      QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}")));
  const QString version = day.v.value_or(QString());
  if (!kVersion.match(version).hasMatch()) return std::nullopt;

  const QString week = isoWeek(key);
  QString installWeek = state_.installWeek.value_or(week);
  // An install week after the day's own week, possible after a clock change, is lowered to that
  // week. The lower limit is applied last and therefore wins over both.
  if (installWeek > week) installWeek = week;
  if (installWeek < kEarliestInstallWeek) installWeek = kEarliestInstallWeek;

  qint64 activeThisWeek = 0;
  for (const QString& active : state_.activeDays) {
    // Later days are left out, so the figure does not depend on when the record is sent. With
    // Monday, Wednesday and Friday active, Wednesday's record says 2.
    if (active <= key && isoWeek(active) == week) ++activeThisWeek;
  }
  // The list keeps only 14 days, so an older day may be missing from it and give 0; the day itself
  // still counts as 1.
  activeThisWeek = std::clamp<qint64>(activeThisWeek, 1, 7);

  JsonValue counts = JsonValue::object();
  for (const auto& [wireName, value] : day.c) {
    // Stored names are checked again, so an entry this program does not know is not sent. The cap
    // is repeated below because stored values may exceed it.
    if (!usageCounterByWire(wireName) || value <= 0) continue;
    const qint64 cap = wireName.startsWith(QLatin1String("decision.")) ? kDecisionCap : kCap;
    counts.insert(wireName, JsonValue(std::min(value, cap)));
  }
  JsonValue buckets = JsonValue::object();
  for (const auto& [wireName, value] : day.b) {
    const std::optional<UsageBucket> bucket = usageBucketByWire(wireName);
    if (!bucket) continue;
    // The raw value is replaced by its label here: 60 photos become "51-100" and 61,000
    // milliseconds become "1-2m".
    switch (rangeKind(*bucket)) {
      case RangeKind::photos:
        buckets.insert(wireName, JsonValue(photoRange(value)));
        break;
      case RangeKind::duration:
        buckets.insert(wireName, JsonValue(durationRange(value)));
        break;
      case RangeKind::size:
        buckets.insert(wireName, JsonValue(sizeRange(value)));
        break;
    }
  }

  JsonValue record = JsonValue::object();
  record.insert(QStringLiteral("schema"), JsonValue(1));
  record.insert(QStringLiteral("day"), JsonValue(key));
  record.insert(QStringLiteral("platform"), JsonValue(wire(config_.platform)));
  record.insert(QStringLiteral("version"), JsonValue(version));
  // Passing the stored text through usageLocaleFromTag turns an unknown language into en.
  record.insert(QStringLiteral("locale"), JsonValue(wire(usageLocaleFromTag(day.l.value_or(QStringLiteral("en"))))));
  record.insert(QStringLiteral("installWeek"), JsonValue(installWeek));
  record.insert(QStringLiteral("activeDaysThisWeek"), JsonValue(activeThisWeek));
  record.insert(QStringLiteral("counts"), std::move(counts));
  record.insert(QStringLiteral("buckets"), std::move(buckets));
  return record;
}

QCoro::Task<> UsageRecorder::scanCompleted(ScanEnvironment environment) {
  if (!recording() || environment.ramBytes <= 0) co_return;
  const QString week = isoWeek(today());
  if (state_.envSentWeek == week) co_return;
  // One record per week is enough, whether sent or still queued. A queued record from another week
  // is replaced below.
  if (state_.pendingEnv && weekOf(*state_.pendingEnv) == week) co_return;

  const FormatTally& tally = environment.tally;
  const qint64 total = tally.total();
  JsonValue formats = JsonValue::object();
  for (FileKind kind :
       {FileKind::heic, FileKind::jpeg, FileKind::png, FileKind::raw, FileKind::video, FileKind::other}) {
    const qint64 n = tally.count(kind);
    // Exactly half counts as "most": of 10 files, 4 give "some" and 5 give "most", so two formats
    // with 5 each are both "most".
    const char* share = (n == 0 || total == 0) ? "none" : (2 * n < total ? "some" : "most");
    formats.insert(name(kind), JsonValue(QString::fromLatin1(share)));
  }
  const qint64 scanMs = environment.scanDuration.count() / 1000;

  JsonValue record = JsonValue::object();
  record.insert(QStringLiteral("schema"), JsonValue(1));
  record.insert(QStringLiteral("week"), JsonValue(week));
  record.insert(QStringLiteral("platform"), JsonValue(wire(config_.platform)));
  record.insert(QStringLiteral("version"), JsonValue(config_.version));
  record.insert(QStringLiteral("deviceClass"), JsonValue(wire(environment.deviceClass)));
  record.insert(QStringLiteral("memoryTier"), JsonValue(wire(memoryTierFromBytes(environment.ramBytes))));
  // 3,000 photos in 20,000 milliseconds are 150 per second, reported as "100-500".
  record.insert(QStringLiteral("scanRate"), JsonValue(scanRate(environment.photos, scanMs)));
  record.insert(QStringLiteral("formats"), std::move(formats));
  state_.pendingEnv = std::move(record);

  QPointer<UsageRecorder> self(this);
  // Saved before sending, so the queued record survives if the process ends during the pass or
  // another pass is already running.
  co_await flush();
  if (!self) co_return;
  runQuietly(trySend());
}

}  // namespace zandel
