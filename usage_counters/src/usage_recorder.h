// The one recorder behind the `Usage` facade: counts into today's record,
// saves the state at most 2 seconds after a change, and sends finished days
// and the weekly environment record on its own schedule.
#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <optional>

#include "ordered_json/json_value.h"
#include "usage_counters/src/names.h"
#include "usage_counters/src/scan_environment.h"
#include "usage_counters/src/usage_config.h"
#include "usage_counters/src/usage_state.h"

namespace zandel {

class UsageRecorder : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kFlushDelay{2000};
  static constexpr std::chrono::milliseconds kRequestTimeout{10000};
  static constexpr qint64 kCap = 1000;
  static constexpr qint64 kDecisionCap = 100000;

  explicit UsageRecorder(UsageConfig config, QObject* parent = nullptr);
  ~UsageRecorder() override;

  // Reads the stored state (a missing or damaged one becomes a fresh state),
  // fills the person's choice from the regional default when never made,
  // draws the sample roll once, and saves.
  QCoro::Task<> load();

  void count(UsageCounter counter);
  void range(UsageBucket bucket, qint64 value);
  QCoro::Task<> setEnabled(bool on);
  QCoro::Task<> noticeSeen();
  bool shouldShowNotice() const;
  // The stored choice, else the regional default.
  bool enabled() const;
  bool recording() const;

  // Writes the whole state now; a failed write is ignored.
  QCoro::Task<> flush();
  // One sending pass; returns at once when one is running or while off.
  QCoro::Task<> trySend();
  // Saves, then sends (the application went to the background).
  QCoro::Task<> saveAndSend();
  // May queue this week's environment record, then sends.
  QCoro::Task<> scanCompleted(ScanEnvironment environment);
  // The daily record of a stored day; nullopt when there is none or its
  // version does not qualify.
  std::optional<JsonValue> buildDayRecord(const QString& dayKey) const;

  const UsageState& state() const { return state_; }
  bool flushPending() const { return flushPending_; }

 private:
  enum class Outcome { accepted, rejected, retry };
  enum class Kind { daily, environment };

  QDateTime now() const;
  QString today() const;
  void scheduleFlush();
  UsageDay& todayRecord();
  void markActive(const QString& dayKey);

  QCoro::Task<> refreshSwitch();
  void prune(const QString& today);
  static bool spaced(std::optional<qint64> otherAt, qint64 nowMs);
  bool dailyAllowed(qint64 nowMs) const;
  bool envAllowed(qint64 nowMs) const;
  QCoro::Task<> sendDays(QStringList dayKeys, QDateTime now);
  QCoro::Task<> sendEnv(QDateTime now);
  QCoro::Task<Outcome> post(QString path, QByteArray body, QDateTime now, Kind kind);
  std::unique_ptr<QNetworkAccessManager> makeClient() const;
  QUrl endpointWithPath(const QString& path) const;

  UsageConfig config_;
  UsageState state_;
  bool flushPending_ = false;
  quint64 flushTurn_ = 0;  // a save asked for before the last flush is not run
  bool sending_ = false;
  bool postedDaily_ = false;
  bool postedEnv_ = false;
};

}  // namespace zandel
