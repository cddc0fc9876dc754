/*
 * Drives one library scan at a time, from loading the settings to saving the scanned folders, and
 * publishes state and progress through signals. run() holds the run in `current_` while scan()
 * starts the event stream; a detached listen() consumes the events and completes `done`, on which
 * scan() waits before it reports a failure or goes on to complete(). follow() attaches to a stream
 * started elsewhere, where listen() itself ends the run. The coroutines share the Run through a
 * shared_ptr and check after waiting whether the session still exists, because it may be destroyed
 * while they are suspended.
 */
#include "services/scan/scan_session.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

#include "l10n/app_localizations_ext.h"
#include "services/core/async.h"
#include "services/core/clock.h"
#include "services/core/freed_memory.h"
#include "services/core/signal_wait.h"
#include "services/diagnostics/diagnostics_log.h"
#include "services/diagnostics/session_breadcrumb.h"
#include "services/diagnostics/system_profile.h"
#include "services/platform/platform.h"
#include "services/settings/settings_edits.h"
#include "services/settings/welcome_animation.h"
#include "services/usage/usage_setup.h"
#include "src/engine/engine_calls.h"
#include "usage_counters/src/usage.h"
#include "utils/friendly_error.h"

namespace zandel {
namespace {

constexpr int kTickMs = 1000;

template <class T>
qint64 wireListSize(const WireList<T>& list) {
  // A list that is absent on the wire counts as empty.
  return list ? qint64(list->size()) : 0;
}

// Never below zero, should the clock be set back.
std::chrono::microseconds elapsedSince(Clock::TimePoint start) {
  return std::max(std::chrono::microseconds(0),
                  std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start));
}

qint64 millisecondsSince(Clock::TimePoint start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(elapsedSince(start)).count();
}

void setSessionPhase(SessionPhase phase, const QString& lastEvent) {
  // Detached, so the scan does not wait for the marker to be stored.
  spawnDetached(SessionBreadcrumb::instance().setPhase(phase, lastEvent), QStringLiteral("scan_phase_marker"));
}

}  // namespace

// Words not listed here become `other`, so a phase the interface does not know still moves the
// progress along.
ScanPhase scanPhaseFromWire(const std::string& phase) {
  if (phase == "scanning") return ScanPhase::scanning;
  if (phase == "preparing") return ScanPhase::preparing;
  if (phase == "analyzing") return ScanPhase::analyzing;
  if (phase == "grouping") return ScanPhase::grouping;
  return ScanPhase::other;
}

std::vector<ScanRootDto> scanRootDtos(const QStringList& roots, const QSet<QString>& lowerPriorityRoots) {
  std::vector<ScanRootDto> dtos;
  // A root is marked only when the set holds exactly the same text; "D:/Photos/" would not mark
  // "D:/Photos".
  for (const QString& root : roots) dtos.push_back({root.toStdString(), lowerPriorityRoots.contains(root)});
  return dtos;
}

// One scan: its stream, what it was started with and how it ended.
struct ScanSession::Run {
  ScanEventStream stream;
  QStringList roots;
  QSet<QString> lowerPriorityRoots;
  AppSettings settings;
  Clock::TimePoint startedAt;
  // Set by listen() when the done event arrives; still empty at the end of the stream if none
  // came.
  std::optional<ScanSummaryDto> summary;
  std::exception_ptr error;
  // The logs keep the engine's own words for the phases.
  std::string lastPhase = "scanning";
  // Empty at first, unlike lastPhase, so the opening "scanning" phase is logged too.
  std::optional<std::string> lastLoggedPhase;
  // Another screen started it: nothing around the stream is done.
  bool followed = false;
  // The person cancelled.
  bool cancelled = false;
  // Cancelled or the session is gone: nothing of the stream arrives any more.
  bool stopped = false;
  // Completed by listen() at the end of the stream, by cancel() or by the destructor; scan() waits
  // for it.
  PendingSignal done;
};

ScanSession::ScanSession(std::function<bool()> wanted, QObject* parent)
    : QObject(parent),
      wanted_(std::move(wanted)),
      scanStarter_([](const std::vector<ScanRootDto>& roots, const ScanOptionsDto& options) {
        return scanLibrary(roots, options);
      }) {
  ticker_ = new QTimer(this);
  ticker_->setInterval(kTickMs);
  connect(ticker_, &QTimer::timeout, this, &ScanSession::refreshElapsed);
}

ScanSession::~ScanSession() {
  if (current_) {
    // Set before the stream is cancelled, so that listen() returns on waking without touching the
    // session's members. Completing `done` releases scan(), which would otherwise stay suspended.
    current_->stopped = true;
    current_->stream.cancel();
    current_->done.complete();
  }
}

void ScanSession::setScanStarter(ScanStarter starter) { scanStarter_ = std::move(starter); }
void ScanSession::setFollowUp(FollowUp followUp) { followUp_ = std::move(followUp); }

// Without a callback the session always counts as wanted.
bool ScanSession::wanted() const { return !wanted_ || wanted_(); }

void ScanSession::setState(State state) {
  // Listeners hear only real changes; setting the same state again is silent.
  if (state_ == state) return;
  state_ = state;
  emit stateChanged(state);
}

void ScanSession::resetProgress() {
  phase_ = ScanPhase::scanning;
  at_ = 0;
  total_ = 0;
  elapsed_ = std::chrono::microseconds(0);
}

void ScanSession::refreshElapsed() {
  if (!isScanning() || !current_) return;
  elapsed_ = elapsedSince(current_->startedAt);
  emit elapsedChanged();
}

// ---- A run the person started -------------------------------------------------

QCoro::Task<> ScanSession::run(QStringList roots, QSet<QString> lowerPriorityRoots) {
  // A followed scan and an open follow-up hold `current_` as well, so a second run is ignored in
  // those cases too.
  if (current_ || roots.isEmpty()) co_return;
  auto run = std::make_shared<Run>();
  run->roots = std::move(roots);
  run->lowerPriorityRoots = std::move(lowerPriorityRoots);
  // Claimed before the first suspension; otherwise a second call could slip in while the settings
  // load.
  current_ = run;
  QPointer<ScanSession> self(this);
  try {
    auto scanning = scan(run);
    co_await std::move(scanning);
  } catch (...) {
    // After a cancel `current_` may be empty or already belong to a newer run, whose state must
    // not be touched.
    if (self && current_ == run) endRun(run, State::idle);
    throw;
  }
}

void ScanSession::endRun(const std::shared_ptr<Run>& run, State state) {
  // Released before the state is announced, so that a listener of stateChanged can start the next
  // run at once.
  if (current_ == run) current_.reset();
  ticker_->stop();
  setState(state);
}

void ScanSession::startScanning(Run& run) {
  errorText_.reset();
  resetProgress();
  roots_ = run.roots;
  // Folders, progress and start time are set before the state changes, because listeners of
  // stateChanged may read them at once.
  run.startedAt = Clock::now();
  setState(State::scanning);
  Usage::count(UsageCounter::scanStarted);
  const AppSettings& s = run.settings;
  DiagnosticsLog::instance().event(QStringLiteral("scan_start"),
                                   {{QStringLiteral("roots"), qint64(run.roots.size())},
                                    {QStringLiteral("includeSubfolders"), s.includeSubfolders},
                                    {QStringLiteral("compareAcrossFolders"), s.compareAcrossFolders},
                                    {QStringLiteral("blurSensitivity"), s.blurSensitivity},
                                    {QStringLiteral("duplicateSensitivity"), s.duplicateSensitivity},
                                    {QStringLiteral("rawJpgPreference"), enumName(s.rawJpgPreference)}});
  setSessionPhase(SessionPhase::scanning, QStringLiteral("scan_start"));
  // first() relies on run() having refused an empty list.
  spawnDetached(logStorageHeadroom(run.roots.first(), QStringLiteral("scan")), QStringLiteral("scan_headroom"));
  ticker_->start();
}

QCoro::Task<> ScanSession::scan(std::shared_ptr<Run> run) {
  QPointer<ScanSession> self(this);
  setState(State::starting);
  auto load = AppSettings::load();
  run->settings = co_await std::move(load);
  if (!self) co_return;
  // The owner may have lost interest while the settings loaded; nothing has been counted or logged
  // yet, so going back to idle is enough.
  if (!wanted()) {
    endRun(run, State::idle);
    co_return;
  }
  emit settingsLoaded(run->settings);
  startScanning(*run);
  try {
    run->stream = scanStarter_(scanRootDtos(run->roots, run->lowerPriorityRoots), run->settings.toScanOptions());
  } catch (...) {
    // startScanning() has already set the marker to scanning, so it is set back here; run() then
    // ends the run and passes the error on.
    setSessionPhase(SessionPhase::idle, QStringLiteral("scan_finished"));
    throw;
  }
  // Listens alongside this coroutine, which sleeps until `done`; both hold the run.
  spawnDetached(listen(run), QStringLiteral("scan_listen"));

  auto finished = run->done.wait();
  co_await std::move(finished);
  // A cancel ended the run itself.
  if (run->cancelled) co_return;
  if (self) ticker_->stop();
  const qint64 elapsedMs = millisecondsSince(run->startedAt);
  // Comes before the check of `self`, so the marker returns to idle even when the session was
  // destroyed during the scan.
  setSessionPhase(SessionPhase::idle, QStringLiteral("scan_finished"));
  if (!self) co_return;
  if (!wanted()) {
    endRun(run, State::idle);
    co_return;
  }
  // A stream that ended quietly but brought no summary is a failure as well, logged under its own
  // name and shown with a general message.
  if (run->error || !run->summary) {
    const LogFields fields{{QStringLiteral("elapsedMs"), elapsedMs},
                           {QStringLiteral("at"), at_},
                           {QStringLiteral("total"), total_},
                           {QStringLiteral("lastPhase"), QString::fromStdString(run->lastPhase)}};
    QString message;
    if (run->error) {
      message = friendlyError(run->error, QStringLiteral("scan"));
      Usage::count(UsageCounter::scanFailed);
      DiagnosticsLog::instance().warn(QStringLiteral("scan_failed"), fields);
    } else {
      Usage::count(UsageCounter::scanFailed);
      DiagnosticsLog::instance().warn(QStringLiteral("scan_ended_without_summary"), fields);
      message = AppLocalizationsX::l10n().commonErrorGeneric();
    }
    // Set before endRun() announces the failure, so that listeners find the text.
    errorText_ = message;
    endRun(run, State::failed);
    co_return;
  }
  auto completing = complete(run);
  co_await std::move(completing);
}

QCoro::Task<> ScanSession::complete(std::shared_ptr<Run> run) {
  QPointer<ScanSession> self(this);
  setState(State::completing);
  // Stays valid across the waits below because this coroutine holds the run.
  const ScanSummaryDto& summary = *run->summary;
  // Measured before the bookkeeping, so that saving does not count as scan time.
  const std::chrono::microseconds elapsed = elapsedSince(run->startedAt);
  const qint64 elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  spawnDetached(recordScanCompleted(summary, elapsed, run->settings.splitBurstsTab),
                QStringLiteral("scan_usage_record"));
  // The engine's decoders are done with what they held.
  returnFreedMemory();
  // Read after the freed memory was returned, so the resident figure shows what remains. Unknown
  // values are logged as 0.
  const ProcessMemory memory = Platform::instance().processMemory().value_or(ProcessMemory{});
  DiagnosticsLog::instance().event(
      QStringLiteral("scan_complete"),
      {{QStringLiteral("elapsedMs"), elapsedMs},
       {QStringLiteral("peakRssMb"), roundedMib(memory.peakResidentBytes)},
       {QStringLiteral("rssMb"), roundedMib(memory.residentBytes)},
       {QStringLiteral("photosPerSecond"),
        elapsedMs == 0 ? QVariant()
                       : QVariant(QString::number(double(summary.totalPhotos) * 1000.0 / double(elapsedMs), 'f', 1))},
       {QStringLiteral("totalPhotos"), qint64(summary.totalPhotos)},
       {QStringLiteral("groups"), wireListSize(summary.groups)},
       {QStringLiteral("screenshots"), wireListSize(summary.screenshots)},
       {QStringLiteral("unusable"), wireListSize(summary.unusable)},
       {QStringLiteral("ungrouped"), wireListSize(summary.ungrouped)},
       {QStringLiteral("decodeErrors"), qint64(summary.decodeErrors)},
       {QStringLiteral("heicCodecMissing"), qint64(summary.heicCodecMissing)},
       {QStringLiteral("rawSkipped"), qint64(summary.rawSkipped)},
       {QStringLiteral("previouslyKeptExcluded"), qint64(summary.previouslyKeptExcluded)},
       {QStringLiteral("dehydratedSkipped"), qint64(summary.dehydratedSkipped)},
       {QStringLiteral("dehydratedSkippedBytes"), qint64(summary.dehydratedSkippedBytes)}});

  // Onto the record as stored now, after the settings page's pending saves, so
  // a change saved there during the scan is kept; only the folders change.
  auto reload = AppSettings::load();
  const AppSettings stored = co_await std::move(reload);
  AppSettings updated = stored;
  for (const QString& root : run->roots) updated = updated.withRecentLibrary(root);
  updated.lastScanRoots = run->roots;
  auto save = saveSettingsEdit(stored, updated);
  co_await std::move(save);
  // Loaded once more so that the settings announced below are those in the store, not this
  // function's own copy.
  auto saved = AppSettings::load();
  updated = co_await std::move(saved);
  auto markDone = WelcomeAnimation::instance().markFirstScanDone();
  co_await std::move(markDone);
  // Checked only after saving, so the folders and the first-scan mark are stored even if the
  // session is gone or no longer wanted.
  if (!self) co_return;
  if (!wanted()) {
    endRun(run, State::idle);
    co_return;
  }

  emit settingsLoaded(updated);
  setState(State::completed);
  if (followUp_) {
    // The run stays under way while the summary is open.
    auto following = followUp_(Completed{run->roots, summary, run->settings});
    co_await std::move(following);
  }
  if (self) endRun(run, State::idle);
}

// ---- Listening -------------------------------------------------------------------

QCoro::Task<> ScanSession::listen(std::shared_ptr<Run> run) {
  try {
    while (true) {
      auto next = run->stream.next();
      std::optional<ScanEventDto> event = co_await std::move(next);
      // Must be the first thing after waking: the session may have been destroyed during the wait.
      if (run->stopped) co_return;
      if (!event) break;
      if (event->isDone()) {
        run->summary = event->asDone().summary;
        // The done event does not end the loop; the stream's end does. An error that follows the
        // summary therefore still fails the run.
        continue;
      }
      const ScanEventDto::Progress& progress = event->asProgress();
      // Compares the engine's own words, so each change of phase is logged once, not each event.
      if (!run->followed && run->lastLoggedPhase != progress.phase) {
        run->lastLoggedPhase = progress.phase;
        DiagnosticsLog::instance().event(QStringLiteral("scan_phase"),
                                         {{QStringLiteral("phase"), QString::fromStdString(progress.phase)},
                                          {QStringLiteral("at"), qint64(progress.current)},
                                          {QStringLiteral("total"), qint64(progress.total)},
                                          {QStringLiteral("elapsedMs"), millisecondsSince(run->startedAt)}});
      }
      // An unwanted session still drains the stream, so that `done` is completed, but its progress
      // stays as it was.
      if (!wanted()) continue;
      const ScanPhase phase = scanPhaseFromWire(progress.phase);
      // Compares the mapped phases: two unknown words in a row are both `other` and do not count
      // as a new phase, nor does the first "scanning" after a reset.
      const bool newPhase = phase != phase_;
      run->lastPhase = progress.phase;
      phase_ = phase;
      at_ = progress.current;
      total_ = progress.total;
      ++progressApplied_;
      emit progressChanged(newPhase);
    }
  } catch (...) {
    // An error after stopping is a consequence of the cancel and is dropped.
    if (run->stopped) co_return;
    run->error = std::current_exception();
  }
  // No scan() waits for a followed run, so it is ended right here.
  if (run->followed) {
    endFollowed(run);
  } else {
    run->done.complete();
  }
}

// ---- A scan another screen started ---------------------------------------------

void ScanSession::follow(ScanEventStream events) {
  // The new stream is dropped while another run is under way.
  if (current_) return;
  auto run = std::make_shared<Run>();
  run->stream = std::move(events);
  run->followed = true;
  run->startedAt = Clock::now();
  current_ = run;
  // The results of an earlier followed scan must not show during this one.
  summary_.reset();
  error_ = nullptr;
  resetProgress();
  setState(State::scanning);
  ticker_->start();
  spawnDetached(listen(run), QStringLiteral("scan_follow"));
}

// Ends a followed run and keeps its result for the owner to read. The result is stored before
// endRun() announces the state. A stream that ended without a summary still counts as completed,
// with `summary_` empty.
void ScanSession::endFollowed(const std::shared_ptr<Run>& run) {
  if (run->error) {
    error_ = run->error;
    endRun(run, State::failed);
  } else {
    summary_ = run->summary;
    if (summary_) returnFreedMemory();
    endRun(run, State::completed);
  }
}

// ---- Cancel ----------------------------------------------------------------------

void ScanSession::cancel() {
  // Does nothing while starting or completing: there is no stream yet in the one and no scan left
  // to stop in the other.
  if (state_ != State::scanning || !current_) return;
  // A share of its own, since endRun() empties `current_` while the run is still in use here.
  const std::shared_ptr<Run> run = current_;
  // Both flags are set before the stream and `done` are touched, since either may wake a coroutine
  // that looks at them.
  run->cancelled = true;
  run->stopped = true;
  run->stream.cancel();
  run->done.complete();
  if (!run->followed) {
    // The counts reached before the view resets.
    setSessionPhase(SessionPhase::idle, QStringLiteral("scan_finished"));
    Usage::count(UsageCounter::scanCancelled);
    DiagnosticsLog::instance().event(QStringLiteral("scan_cancelled"),
                                     {{QStringLiteral("elapsedMs"), millisecondsSince(run->startedAt)},
                                      {QStringLiteral("at"), at_},
                                      {QStringLiteral("total"), total_}});
  }
  // Only after the log entry, which would otherwise report 0 of 0.
  resetProgress();
  endRun(run, State::cancelled);
}

}  // namespace zandel
