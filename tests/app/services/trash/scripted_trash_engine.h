// An engine trash simulated on the scripted engine library: it answers every
// call the services make (decisions, trashing, permanent deletes, listing,
// purging and restoring) from a small model the test can shape and inspect.
// Calls are answered whenever the event loop is about to wait, so a plain
// `await(task)` drives a whole commit or maintenance run.
#pragma once

#include "app/app_test_env.h"
#include "app/src/engine/scripted_bridge_test.h"
#include "wire/trash_entry_dto.h"
#include "wire/trash_restore_outcome.h"

#include <QHash>
#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zandel::testing {

class ScriptedTrashEngine {
 public:
  explicit ScriptedTrashEngine(ScriptedEngine& engine);
  ~ScriptedTrashEngine();
  ScriptedTrashEngine(const ScriptedTrashEngine&) = delete;
  ScriptedTrashEngine& operator=(const ScriptedTrashEngine&) = delete;

  // What systemTrashAvailable answers for every path (the scripted library
  // has one synchronous reply for all).
  void setSystemTrashAvailable(bool available);

  // Shapes of the answers. Each may answer a failure: the engine's message
  // as a declared error, or a panic.
  struct Failure {
    enum class Kind { declared, panic } kind = Kind::declared;
    std::string message;
    static Failure declared(std::string text) { return {Kind::declared, std::move(text)}; }
    static Failure panic(std::string text) { return {Kind::panic, std::move(text)}; }
  };
  // Whether the Recycle Bin takes the trashed photo (else the application's
  // trash does), and an optional refusal reason.
  std::function<bool(const std::string& path)> recycleBinTakes = [](const std::string&) { return false; };
  std::function<std::optional<std::string>(const std::string& path)> refusalReason = [](const std::string&) {
    return std::nullopt;
  };
  std::function<std::optional<Failure>(const std::string& path)> trashFailure = [](const std::string&) {
    return std::nullopt;
  };
  std::function<std::optional<Failure>(const std::string& path)> permanentDeleteFailure = [](const std::string&) {
    return std::nullopt;
  };
  std::optional<Failure> listFailure;
  std::optional<Failure> removeFailure;
  // The outcome of restoring an entry; by default "restored" for a listed
  // entry and "gone" for any other.
  QHash<QString, TrashRestoreOutcome> restoreOutcomes;

  // The model.
  std::vector<TrashEntryDto> entries;
  std::map<std::int64_t, std::optional<std::string>> decisions;
  QStringList permanentlyDeleted;
  // The size the scan saw, as each trashPhoto call sent it.
  std::map<std::string, std::optional<std::int64_t>> trashScannedSizes;
  QList<QStringList> removeCalls;
  QStringList restoreCalls;
  // Every call in order, e.g. "setDecision 7 delete", "trashPhoto /a.jpg",
  // "listTrash", "removeTrashEntries e1,e2", "restoreFromTrash e1".
  QStringList log;

  // Adds an entry to the model as if trashed earlier.
  TrashEntryDto& addEntry(const std::string& entryId, std::int64_t trashedAt, bool systemTrash = false,
                          const std::string& trashPath = {});

 private:
  void answerPending();
  std::vector<std::uint8_t> answer(const RecordedCall& call);

  ScriptedEngine& engine_;
  std::size_t answered_ = 0;
  int nextEntry_ = 1;
  QMetaObject::Connection hook_;
};

// A fixture whose engine is the simulated trash, in a fresh support folder
// with a fresh diagnostics log.
class ScriptedTrashTest : public ScriptedBridgeTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The events of the log, one line each.
  QStringList logLines() const;
  bool logHas(const QString& text) const;

  AppTestEnv env;
  ScriptedTrashEngine trash{engine};
};

}  // namespace zandel::testing
