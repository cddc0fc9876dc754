// A stand-in for the engine library that answers as the test tells it. It
// keeps every call it receives and posts replies only when asked to.
// Built with SCRIPTED_ENGINE_INCOMPLETE it lacks the synchronous dispatch
// entry point.
#include "scripted_engine_control.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Owns a copy of one call's argument bytes, and `call.arguments` points into that vector. Changing
// the vector once the pointer is taken could leave `call` dangling.
struct RecordedCall {
  ScriptedCall call{};
  std::vector<uint8_t> arguments;
};

// What the tests set and the entry points note down, one instance per process. Each access holds
// `mutex`, since calls may arrive on different threads.
struct Script {
  std::mutex mutex;
  int32_t stamp = ZANDEL_ENGINE_COMPATIBILITY_STAMP;
  std::vector<std::unique_ptr<RecordedCall>> calls;
  std::vector<uint8_t> syncReply{0x00, 0x00};
  int32_t syncReplyFrees = 0;
  ZandelPostFunction post = nullptr;
  bool hostInitialised = false;
};

Script& script() {
  static Script s;
  return s;
}

// Copies the bytes before freeing the buffer, and takes the data pointer only after the copy has
// given the vector its storage. It locks the mutex itself, so a caller must not hold it. `length`
// must not be negative or run past the buffer.
void record(int32_t function, int64_t port, uint8_t* buffer, int32_t capacity, int32_t length, bool sync) {
  auto recorded = std::make_unique<RecordedCall>();
  recorded->arguments.assign(buffer, buffer + length);
  recorded->call = ScriptedCall{function, port, capacity, length, recorded->arguments.data(), sync};
  std::free(buffer);  // the engine owns the argument buffer once dispatched
  std::lock_guard lock(script().mutex);
  script().calls.push_back(std::move(recorded));
}

}  // namespace

extern "C" {

ZANDEL_BRIDGE_EXPORT int32_t zandel_compatibility_stamp(void) {
  std::lock_guard lock(script().mutex);
  return script().stamp;
}

// Has to come from malloc, because zandel_grow_argument_buffer reallocs it and record() frees it.
ZANDEL_BRIDGE_EXPORT uint8_t* zandel_new_argument_buffer(int32_t capacity) {
  return static_cast<uint8_t*>(std::malloc(static_cast<size_t>(capacity)));
}

// The old capacity goes unused, as realloc knows the block's size. The result replaces `buffer`,
// which may have moved.
ZANDEL_BRIDGE_EXPORT uint8_t* zandel_grow_argument_buffer(uint8_t* buffer, int32_t, int32_t new_capacity) {
  return static_cast<uint8_t*>(std::realloc(buffer, static_cast<size_t>(new_capacity)));
}

ZANDEL_BRIDGE_EXPORT void zandel_dispatch(int32_t function_number, int64_t reply_port, uint8_t* buffer,
                                          int32_t capacity, int32_t length) {
  record(function_number, reply_port, buffer, capacity, length, false);
}

#ifndef SCRIPTED_ENGINE_INCOMPLETE
ZANDEL_BRIDGE_EXPORT ZandelSyncReply zandel_dispatch_sync(int32_t function_number, uint8_t* buffer, int32_t capacity,
                                                          int32_t length) {
  record(function_number, 0, buffer, capacity, length, true);
  // Locked only after record() has released this non-recursive mutex; taking it earlier would
  // deadlock.
  std::lock_guard lock(script().mutex);
  const auto& reply = script().syncReply;
  // The extra byte keeps the request above zero for an empty reply. The default two-byte reply
  // allocates 3 and reports 2.
  auto* bytes = static_cast<uint8_t*>(std::malloc(reply.size() + 1));
  if (!reply.empty()) std::memcpy(bytes, reply.data(), reply.size());
  return ZandelSyncReply{bytes, static_cast<int32_t>(reply.size())};
}
#endif

ZANDEL_BRIDGE_EXPORT void zandel_free_sync_reply(ZandelSyncReply reply) {
  std::free(reply.bytes);
  std::lock_guard lock(script().mutex);
  ++script().syncReplyFrees;
}

ZANDEL_BRIDGE_EXPORT void zandel_store_post_function(ZandelPostFunction post) {
  std::lock_guard lock(script().mutex);
  script().post = post;
}

ZANDEL_BRIDGE_EXPORT intptr_t zandel_init_host_interface(const ZandelHostInterface* host) {
  std::lock_guard lock(script().mutex);
  // Compares with the stored function, so zandel_store_post_function has to come first; otherwise
  // a host with a non-null function leaves this false. The caller gets 0 either way.
  script().hostInitialised = host && host->struct_size >= static_cast<int32_t>(sizeof(ZandelHostInterface)) &&
                             host->post_message == script().post;
  return 0;
}

ZANDEL_BRIDGE_EXPORT ZandelShutdownCallback zandel_shutdown_callback(void) { return nullptr; }

ZANDEL_BRIDGE_EXPORT void scripted_engine_reset(void) {
  std::lock_guard lock(script().mutex);
  script().stamp = ZANDEL_ENGINE_COMPATIBILITY_STAMP;
  script().calls.clear();
  script().syncReply = {0x00, 0x00};
  script().syncReplyFrees = 0;
  script().post = nullptr;
  script().hostInitialised = false;
}

ZANDEL_BRIDGE_EXPORT void scripted_engine_set_stamp(int32_t stamp) {
  std::lock_guard lock(script().mutex);
  script().stamp = stamp;
}

ZANDEL_BRIDGE_EXPORT void scripted_engine_set_sync_reply(const uint8_t* bytes, int32_t length) {
  std::lock_guard lock(script().mutex);
  script().syncReply.assign(bytes, bytes + length);
}

ZANDEL_BRIDGE_EXPORT int32_t scripted_engine_call_count(void) {
  std::lock_guard lock(script().mutex);
  return static_cast<int32_t>(script().calls.size());
}

// Copies the struct but not the argument bytes, which stay with the record. `out` is untouched
// when the index is out of range.
ZANDEL_BRIDGE_EXPORT bool scripted_engine_call(int32_t index, ScriptedCall* out) {
  std::lock_guard lock(script().mutex);
  if (index < 0 || static_cast<size_t>(index) >= script().calls.size()) return false;
  *out = script().calls[static_cast<size_t>(index)]->call;
  return true;
}

ZANDEL_BRIDGE_EXPORT int32_t scripted_engine_post_many(int64_t port, const uint8_t* const* messages,
                                                       const int32_t* lengths, int32_t count) {
  ZandelPostFunction post;
  {
    // Copied out so that the mutex is free while the host's function runs; a host calling back
    // into this library would otherwise deadlock.
    std::lock_guard lock(script().mutex);
    post = script().post;
  }
  if (!post) return 0;
  int32_t accepted = 0;
  // The worker uses this frame's locals by reference, so join() must come before the return. It
  // also makes the plain `accepted` count readable here.
  std::thread worker([&] {
    for (int32_t i = 0; i < count; ++i) {
      const ZandelMessage message{messages[i], lengths[i]};
      if (post(port, &message)) ++accepted;
    }
  });
  worker.join();
  return accepted;
}

ZANDEL_BRIDGE_EXPORT bool scripted_engine_post(int64_t port, const uint8_t* bytes, int32_t length) {
  return scripted_engine_post_many(port, &bytes, &length, 1) == 1;
}

ZANDEL_BRIDGE_EXPORT int32_t scripted_engine_sync_reply_frees(void) {
  std::lock_guard lock(script().mutex);
  return script().syncReplyFrees;
}

ZANDEL_BRIDGE_EXPORT bool scripted_engine_host_ready(void) {
  std::lock_guard lock(script().mutex);
  // The null check matters: a host with a null function, when none is stored, compares equal and
  // sets hostInitialised.
  return script().post != nullptr && script().hostInitialised;
}

}  // extern "C"
