/*
 * Plays the engine's part in trash tests: it reads the calls recorded by a ScriptedEngine, answers
 * them from lists and failures the test can set, and logs what was asked. Asynchronous calls wait
 * until the thread's event loop is about to sleep and are then answered in the order they were
 * made. Synchronous ones get a reply stored in advance and are only logged here. The answers
 * change the entries as they go, so a later listing shows what earlier calls did.
 */
#include "app/services/trash/scripted_trash_engine.h"

#include <QAbstractEventDispatcher>
#include <QThread>

#include "services/diagnostics/diagnostics_log.h"
#include "support/files.h"
#include "wire/calls/list_trash_call.h"
#include "wire/calls/permanently_delete_off_drive_photo_call.h"
#include "wire/calls/remove_trash_entries_call.h"
#include "wire/calls/restore_from_trash_call.h"
#include "wire/calls/set_decision_call.h"
#include "wire/calls/system_trash_available_call.h"
#include "wire/calls/trash_photo_call.h"
#include "wire/engine_wire_reader.h"
#include "wire/engine_wire_writer.h"

namespace zandel::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// For calls without a result the reply is the code alone.
Bytes ok() { return {static_cast<std::uint8_t>(ReplyCode::ok)}; }

// An ok reply with the call's result, written as the engine writes it.
template <class Call>
Bytes ok(const typename Call::Result& result) {
  EngineWireWriter w;
  w.writeReplyCode(ReplyCode::ok);
  writeResult<Call>(w, result);
  return w.bytes();
}

// Both kinds carry the message in the same way; only the code before it tells a panic from a
// declared error.
Bytes failed(const ScriptedTrashEngine::Failure& failure) {
  EngineWireWriter w;
  w.writeReplyCode(failure.kind == ScriptedTrashEngine::Failure::Kind::panic ? ReplyCode::panic
                                                                             : ReplyCode::declaredError);
  w.writeString(failure.message);
  return w.bytes();
}

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

ScriptedTrashEngine::ScriptedTrashEngine(ScriptedEngine& engine) : engine_(engine) {
  setSystemTrashAvailable(false);
  // Needs a thread that already has an event dispatcher. The connection has no receiver that Qt
  // could watch, and its lambda holds this object, so the destructor has to cut it.
  hook_ = QObject::connect(QThread::currentThread()->eventDispatcher(), &QAbstractEventDispatcher::aboutToBlock,
                           [this] { answerPending(); });
}

ScriptedTrashEngine::~ScriptedTrashEngine() { QObject::disconnect(hook_); }

void ScriptedTrashEngine::setSystemTrashAvailable(bool available) {
  engine_.setSyncReply(ok<SystemTrashAvailableCall>(available));
}

// An empty trash path is filled in from the id: "a" gives "/trash/a.jpg" beside the original
// "/photos/a.jpg". Use the returned reference before the list changes again.
TrashEntryDto& ScriptedTrashEngine::addEntry(const std::string& entryId, std::int64_t trashedAt, bool systemTrash,
                                             const std::string& trashPath) {
  entries.push_back(TrashEntryDto{entryId, "/photos/" + entryId + ".jpg",
                                  trashPath.empty() ? "/trash/" + entryId + ".jpg" : trashPath, trashedAt, std::nullopt,
                                  systemTrash});
  return entries.back();
}

void ScriptedTrashEngine::answerPending() {
  // Works on a copy of the calls, so one made while answering waits for the next round. The count
  // of answered calls is kept between rounds, so none is answered twice.
  const std::vector<RecordedCall> calls = engine_.calls();
  for (; answered_ < calls.size(); ++answered_) {
    const RecordedCall& call = calls[answered_];
    // The caller has had its reply by now, so posting another would be wrong. The call still takes
    // its place in the log among the others.
    if (call.sync) {
      EngineWireReader r(call.arguments);
      log << QStringLiteral("systemTrashAvailable %1").arg(q(readArguments<SystemTrashAvailableCall>(r).path));
      continue;
    }
    engine_.post(call.replyPort, answer(call));
  }
}

Bytes ScriptedTrashEngine::answer(const RecordedCall& call) {
  EngineWireReader r(call.arguments);
  switch (static_cast<EngineFunction>(call.functionNumber)) {
    case EngineFunction::setDecision: {
      const SetDecisionCall::Arguments decided = readArguments<SetDecisionCall>(r);
      log << QStringLiteral("setDecision %1 %2")
                 .arg(decided.photoId)
                 .arg(decided.decision ? q(*decided.decision) : QStringLiteral("none"));
      decisions[decided.photoId] = decided.decision;
      return ok();
    }
    case EngineFunction::trashPhoto: {
      const TrashPhotoCall::Arguments arguments = readArguments<TrashPhotoCall>(r);
      const std::string& path = arguments.photo.path;
      // Noted before the failure check, so the size is known for a refused photo too.
      trashScannedSizes[path] = arguments.photo.sizeBytes;
      log << QStringLiteral("trashPhoto %1").arg(q(path));
      if (const auto failure = trashFailure(path)) return failed(*failure);
      const bool system = recycleBinTakes(path);
      const std::string id = "e" + std::to_string(nextEntry_++);
      // In the system trash the entry's trash path is the photo's own path; otherwise it is made
      // from the id, so "e5" is stored at "/trash/e5". Ids come from a counter and are not used
      // again after a removal.
      entries.push_back(TrashEntryDto{id, path, system ? path : "/trash/" + id, 1'700'000'000, std::nullopt, system});
      // A reason is given only when the photo went to the application's trash instead of the
      // system's.
      const TrashedPhotoDto trashed{id, system, system ? std::nullopt : refusalReason(path)};
      return ok<TrashPhotoCall>(trashed);
    }
    case EngineFunction::permanentlyDeleteOffDrivePhoto: {
      const ScannedPhotoDto photo = readArguments<PermanentlyDeleteOffDrivePhotoCall>(r);
      log << QStringLiteral("permanentlyDeleteOffDrivePhoto %1 size %2")
                 .arg(q(photo.path), photo.sizeBytes ? QString::number(*photo.sizeBytes) : QStringLiteral("unknown"));
      if (const auto failure = permanentDeleteFailure(photo.path)) return failed(*failure);
      permanentlyDeleted << q(photo.path);
      return ok();
    }
    case EngineFunction::listTrash:
      log << QStringLiteral("listTrash");
      if (listFailure) return failed(*listFailure);
      return ok<ListTrashCall>(entries);
    case EngineFunction::removeTrashEntries: {
      QStringList ids;
      for (const std::string& id : readArguments<RemoveTrashEntriesCall>(r).entryIds) ids << q(id);
      log << QStringLiteral("removeTrashEntries %1").arg(ids.join(u','));
      // A failed removal is in the log but not in the recorded removals, and it leaves the entries
      // as they are.
      if (removeFailure) return failed(*removeFailure);
      removeCalls << ids;
      std::erase_if(entries, [&](const TrashEntryDto& e) { return ids.contains(q(e.entryId)); });
      return ok();
    }
    case EngineFunction::restoreFromTrash: {
      const QString id = q(readArguments<RestoreFromTrashCall>(r).entryId);
      log << QStringLiteral("restoreFromTrash %1").arg(id);
      restoreCalls << id;
      const auto listed =
          std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return q(e.entryId) == id; });
      // An outcome set by the test wins. Without one, a listed entry is restored and an unknown id
      // is gone.
      const TrashRestoreOutcome outcome = restoreOutcomes.value(
          id, listed != entries.end() ? TrashRestoreOutcome::restored : TrashRestoreOutcome::gone);
      // The second check is needed because a test may set "restored" for an id that is not listed,
      // and erasing the end iterator is undefined.
      if (outcome == TrashRestoreOutcome::restored && listed != entries.end()) entries.erase(listed);
      return ok<RestoreFromTrashCall>(outcome);
    }
    // A call with no script still gets a reply, so its caller fails at once instead of waiting for
    // an answer that would not come.
    default:
      log << QStringLiteral("unexpected call %1").arg(call.functionNumber);
      return failed(Failure{Failure::Kind::panic, "not simulated"});
  }
}

void ScriptedTrashTest::SetUp() {
  ScriptedBridgeTest::SetUp();
  // The log is shared by the whole process, so what an earlier test left is dropped before it is
  // started again.
  DiagnosticsLog::resetForTesting();
  await(DiagnosticsLog::instance().init());
}

// Undoes SetUp in reverse: the log is let go before the base class takes down what it was started
// on.
void ScriptedTrashTest::TearDown() {
  DiagnosticsLog::resetForTesting();
  ScriptedBridgeTest::TearDown();
}

QStringList ScriptedTrashTest::logLines() const {
  return QString::fromUtf8(readFileBytes(env.filePath(QStringLiteral("logs/zandel.log"))))
      .split(u'\n', Qt::SkipEmptyParts);
}

// The text has to lie within one line; a match across two is not found.
bool ScriptedTrashTest::logHas(const QString& text) const {
  for (const QString& line : logLines()) {
    if (line.contains(text)) return true;
  }
  return false;
}

}  // namespace zandel::testing
