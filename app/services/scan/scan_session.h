// One scan over the engine's event stream, without a window: the home screen
// runs it and the progress dialog follows one another screen started; both
// only draw it. It listens until the stream ends, fails or is cancelled and
// keeps the phase, the counts and the elapsed time. A run the person started
// also does, in a fixed order, what surrounds the scan: the start and phase
// log events, usage counts, the session phase, and after a summary the
// completion record, the saved folders and the first-scan mark, before it
// hands the summary on.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/settings/app_settings.h"
#include "src/engine/engine_api.h"
#include "wire/scan_summary_dto.h"

class QTimer;

namespace zandel {

// The phase of the last progress event. The engine names "scanning",
// "analyzing" and "grouping"; "preparing" is a photo library being copied;
// anything else is shown as work in progress.
enum class ScanPhase { scanning, preparing, analyzing, grouping, other };

ScanPhase scanPhaseFromWire(const std::string& phase);

// One root per folder, in order, marked where it is lower priority.
std::vector<ScanRootDto> scanRootDtos(const QStringList& roots, const QSet<QString>& lowerPriorityRoots);

class ScanSession : public QObject {
  Q_OBJECT

 public:
  enum class State {
    // No scan under way (also after a run's summary page closed).
    idle,
    // A run was asked for; the settings it starts with are loading.
    starting,
    // The engine's stream is followed.
    scanning,
    // The summary came: the run is recorded and its folders saved.
    completing,
    // The stream ended normally: a run hands its summary on and stays under
    // way until that follow-up ends; a followed scan rests here, with or
    // without a summary.
    completed,
    // The stream failed, or a run's stream ended without a summary.
    failed,
    // The person cancelled; a run still logs it before it is over.
    cancelled,
  };
  Q_ENUM(State)

  // Starts an engine scan; the engine's `scanLibrary` unless replaced.
  using ScanStarter = std::function<ScanEventStream(const std::vector<ScanRootDto>&, const ScanOptionsDto&)>;
  // What a completed run hands on: its roots, the summary and the settings it
  // started with.
  struct Completed {
    QStringList roots;
    ScanSummaryDto summary;
    AppSettings settings;
  };
  // Runs after a completed run (the summary page); the run stays under way
  // until it ends.
  using FollowUp = std::function<QCoro::Task<>(Completed)>;

  // `wanted` says whether whoever draws a run still shows it; a run changes
  // nothing for a drawer that left, but a cancel is still counted and logged.
  explicit ScanSession(std::function<bool()> wanted = {}, QObject* parent = nullptr);
  ~ScanSession() override;

  void setScanStarter(ScanStarter starter);
  void setFollowUp(FollowUp followUp);

  // One run over `roots`, taken with their marks now. Returns at once while
  // another run is under way or without roots; otherwise when the run and its
  // follow-up are over. A failure to load or save the settings or to start
  // the engine's scan ends the run and reaches the caller.
  QCoro::Task<> run(QStringList roots, QSet<QString> lowerPriorityRoots);
  // Follows a scan another screen started, from its stream unread; nothing is
  // logged, counted or saved.
  void follow(ScanEventStream events);
  // Drops the stream: nothing of it arrives any more, and the counts reset.
  void cancel();

  State state() const { return state_; }
  // The scanning view shows: scanning, or recording a summary.
  bool isScanning() const { return state_ == State::scanning || state_ == State::completing; }
  // A run or a followed scan is in hand, from the request until it is over.
  bool isUnderWay() const { return current_ != nullptr; }

  // The roots of the current or last run.
  const QStringList& roots() const { return roots_; }
  ScanPhase phase() const { return phase_; }
  qint64 at() const { return at_; }
  qint64 total() const { return total_; }
  std::chrono::microseconds elapsed() const { return elapsed_; }
  // Why the last run failed, for the person, until the next one scans.
  const std::optional<QString>& errorText() const { return errorText_; }
  // A followed scan's summary and failure once it is over.
  const std::optional<ScanSummaryDto>& summary() const { return summary_; }
  std::exception_ptr error() const { return error_; }
  // Progress events applied (benchmarks and tests).
  qint64 progressEventsApplied() const { return progressApplied_; }

  // The 1-second ticker that moves the elapsed time while a scan runs.
  QTimer* elapsedTimer() const { return ticker_; }
  // The ticker's step: the elapsed time read again from the clock.
  void refreshElapsed();

 signals:
  void stateChanged(ScanSession::State state);
  // A progress event was applied; `newPhase` when it changed the phase.
  void progressChanged(bool newPhase);
  void elapsedChanged();
  // The settings a run loaded at its start, and saved at its end.
  void settingsLoaded(const AppSettings& settings);

 private:
  struct Run;

  bool wanted() const;
  void setState(State state);
  void resetProgress();
  void startScanning(Run& run);
  QCoro::Task<> scan(std::shared_ptr<Run> run);
  QCoro::Task<> listen(std::shared_ptr<Run> run);
  QCoro::Task<> complete(std::shared_ptr<Run> run);
  void endFollowed(const std::shared_ptr<Run>& run);
  void endRun(const std::shared_ptr<Run>& run, State state);

  std::function<bool()> wanted_;
  ScanStarter scanStarter_;
  FollowUp followUp_;
  State state_ = State::idle;
  std::shared_ptr<Run> current_;
  QStringList roots_;
  ScanPhase phase_ = ScanPhase::scanning;
  qint64 at_ = 0;
  qint64 total_ = 0;
  std::chrono::microseconds elapsed_{0};
  std::optional<QString> errorText_;
  std::optional<ScanSummaryDto> summary_;
  std::exception_ptr error_;
  qint64 progressApplied_ = 0;
  QTimer* ticker_ = nullptr;
};

}  // namespace zandel
