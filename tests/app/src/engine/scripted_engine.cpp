/*
 * Drives the scripted engine from the test side by resolving its exported control functions by
 * name and calling them through typed pointers. The script and the recorded calls live in the
 * loaded library, not in this object, so a bridge that opens the same path sees the same state.
 * Constructing a handle therefore resets that state, and has to happen before a test sets a stamp
 * or reply. Load failures and missing exports are thrown as runtime errors.
 */
#include "app/src/engine/scripted_engine.h"

#include <QFileInfo>

#include <stdexcept>

namespace zandel::testing {

QString ScriptedEngine::libraryPath() { return QStringLiteral(ZANDEL_SCRIPTED_ENGINE); }

QString ScriptedEngine::incompleteLibraryPath() { return QStringLiteral(ZANDEL_SCRIPTED_ENGINE_INCOMPLETE); }

ScriptedEngine::ScriptedEngine(const QString& path) : library_(path) {
  if (!library_.load()) throw std::runtime_error(library_.errorString().toStdString());
  // The library can still be loaded from an earlier test, with its script and calls intact, so
  // loading alone does not give a clean start.
  reset();
}

EngineLibraryLocation ScriptedEngine::locationOf(const QString& path) {
  const QFileInfo file(path);
  return EngineLibraryLocation(file.fileName(), file.absolutePath(), file.absolutePath(), false);
}

template <class Fn>
Fn ScriptedEngine::fn(const char* name) const {
  // The cast is unchecked: `Fn` must match the exported signature exactly, as a wrong type would
  // compile and fail only when called.
  auto address = reinterpret_cast<Fn>(library_.resolve(name));
  if (!address) throw std::runtime_error(std::string("scripted engine lacks ") + name);
  return address;
}

void ScriptedEngine::reset() { fn<void (*)()>("scripted_engine_reset")(); }

void ScriptedEngine::setStamp(std::int32_t stamp) { fn<void (*)(std::int32_t)>("scripted_engine_set_stamp")(stamp); }

void ScriptedEngine::setSyncReply(const std::vector<std::uint8_t>& bytes) {
  fn<void (*)(const std::uint8_t*, std::int32_t)>("scripted_engine_set_sync_reply")(
      bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

std::vector<RecordedCall> ScriptedEngine::calls() const {
  const auto count = fn<std::int32_t (*)()>("scripted_engine_call_count")();
  const auto get = fn<bool (*)(std::int32_t, ScriptedCall*)>("scripted_engine_call");
  std::vector<RecordedCall> out;
  for (std::int32_t i = 0; i < count; ++i) {
    ScriptedCall call{};
    if (!get(i, &call)) break;
    // The argument bytes are copied into a vector, so a record stays valid after the library's own
    // storage changes.
    out.push_back(RecordedCall{call.function_number, call.reply_port, call.capacity,
                               std::vector<std::uint8_t>(call.arguments, call.arguments + call.length), call.sync});
  }
  return out;
}

RecordedCall ScriptedEngine::lastCall() const {
  const auto all = calls();
  if (all.empty()) throw std::runtime_error("the scripted engine received no call");
  return all.back();
}

bool ScriptedEngine::post(std::int64_t port, const std::vector<std::uint8_t>& message) {
  return fn<bool (*)(std::int64_t, const std::uint8_t*, std::int32_t)>("scripted_engine_post")(
      port, message.data(), static_cast<std::int32_t>(message.size()));
}

int ScriptedEngine::postMany(std::int64_t port, const std::vector<std::vector<std::uint8_t>>& messages) {
  std::vector<const std::uint8_t*> data;
  std::vector<std::int32_t> lengths;
  for (const auto& m : messages) {
    // Only pointers into `messages` are collected, so the vectors must stay unchanged until the
    // call returns. Messages of 33 and 1 bytes, for example, give the lengths {33, 1} and a count
    // of 2.
    data.push_back(m.data());
    lengths.push_back(static_cast<std::int32_t>(m.size()));
  }
  return fn<std::int32_t (*)(std::int64_t, const std::uint8_t* const*, const std::int32_t*, std::int32_t)>(
      "scripted_engine_post_many")(port, data.data(), lengths.data(), static_cast<std::int32_t>(messages.size()));
}

int ScriptedEngine::syncReplyFrees() const { return fn<std::int32_t (*)()>("scripted_engine_sync_reply_frees")(); }

bool ScriptedEngine::hostReady() const { return fn<bool (*)()>("scripted_engine_host_ready")(); }

}  // namespace zandel::testing
