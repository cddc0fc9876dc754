// The test's handle on the scripted engine library: the same loaded copy the
// bridge opens from that path, so the script and the recorded calls are
// shared with it.
#pragma once

#include "app/src/engine/scripted_engine_library/scripted_engine_control.h"
#include "src/engine/engine_library_location.h"

#include <QLibrary>
#include <QString>

#include <cstdint>
#include <vector>

namespace zandel::testing {

struct RecordedCall {
  std::int32_t functionNumber = 0;
  std::int64_t replyPort = 0;
  std::int32_t capacity = 0;
  std::vector<std::uint8_t> arguments;
  bool sync = false;
};

class ScriptedEngine {
 public:
  static QString libraryPath();
  static QString incompleteLibraryPath();

  // Loads the library at `path` and resets its script.
  explicit ScriptedEngine(const QString& path = libraryPath());

  // Finds the library by full path in its build folder, as ENGINE_LIBRARY_DIR
  // pointing there would.
  static EngineLibraryLocation locationOf(const QString& path = libraryPath());

  void reset();
  void setStamp(std::int32_t stamp);
  void setSyncReply(const std::vector<std::uint8_t>& bytes);
  std::vector<RecordedCall> calls() const;
  RecordedCall lastCall() const;
  // Posts from another thread; false when the host refused (port closed).
  bool post(std::int64_t port, const std::vector<std::uint8_t>& message);
  // Posts all messages in order from one other thread; how many were taken.
  int postMany(std::int64_t port, const std::vector<std::vector<std::uint8_t>>& messages);
  int syncReplyFrees() const;
  bool hostReady() const;

 private:
  template <class Fn>
  Fn fn(const char* name) const;

  mutable QLibrary library_;
};

}  // namespace zandel::testing
