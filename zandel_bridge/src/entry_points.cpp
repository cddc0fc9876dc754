// Exported entry points of the engine library: plain C, nothing thrown across.
#include "zandel_bridge.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "dispatch/engine_runtime.h"
#include "dispatch/reply.h"
#include "events/engine_events.h"

using zandel::engine::Bytes;
using zandel::engine::EngineEvent;
using zandel::engine::EngineEvents;
using zandel::engine::EngineRuntime;

namespace {

// The argument bytes, copied out of the buffer, which is freed here: the
// engine owns every buffer it is handed.
Bytes takeArguments(std::uint8_t* buffer, std::int32_t length) {
  // A null buffer or a length of zero or less gives empty arguments; free() accepts null.
  Bytes arguments;
  if (buffer != nullptr && length > 0) arguments.assign(buffer, buffer + length);
  std::free(buffer);
  return arguments;
}

// A null function may be installed: each post then reports failure, as if the port had refused the
// message.
void postToHost(ZandelPostFunction post) {
  EngineRuntime::instance().poster().setPostFunction([post](std::int64_t port, const Bytes& message) {
    if (post == nullptr) return false;
    // The wrapper lives on this stack frame and only borrows the message bytes, so the host must
    // copy what it wants to keep before its function returns.
    const ZandelMessage wrapped{message.data(), static_cast<std::int32_t>(message.size())};
    return post(port, &wrapped);
  });
}

// Hands each event to the host as the plain structs of the C interface; the
// strings live until the host's function returns.
void reportToHost(ZandelEventFunction report) {
  EngineEvents::setSink([report](const EngineEvent& event) {
    std::vector<ZandelEventField> fields;
    fields.reserve(event.fields.size());
    for (const auto& field : event.fields) {
      // Each field starts as text with a null pointer and number 0, so the branches below set only
      // what differs for their type.
      ZandelEventField out{field.key.c_str(), ZANDEL_EVENT_FIELD_TEXT, nullptr, 0};
      if (const auto* text = std::get_if<std::string>(&field.value)) {
        out.text = text->c_str();
      } else if (const auto* number = std::get_if<std::int64_t>(&field.value)) {
        out.kind = ZANDEL_EVENT_FIELD_INTEGER;
        out.number = *number;
      } else {
        out.kind = ZANDEL_EVENT_FIELD_BOOL;
        // Flags travel in the number member as 1 or 0, told apart from integers by their kind.
        out.number = std::get<bool>(field.value) ? 1 : 0;
      }
      fields.push_back(out);
    }
    const ZandelEvent wrapped{event.name.c_str(), static_cast<int32_t>(event.level),
                              static_cast<int32_t>(fields.size()), fields.data()};
    report(&wrapped);
  });
}

// Has the signature the host's shutdown callback needs; the argument is unused. Exceptions stop
// here because the caller is C code.
void shutDownEngine(void*) {
  try {
    EngineRuntime::instance().shutDown();
  } catch (...) {
  }
}

}  // namespace

extern "C" {

ZANDEL_BRIDGE_EXPORT int32_t zandel_compatibility_stamp(void) { return ZANDEL_ENGINE_COMPATIBILITY_STAMP; }

ZANDEL_BRIDGE_EXPORT uint8_t* zandel_new_argument_buffer(int32_t capacity) {
  // The buffer comes from malloc because takeArguments() releases it with free(). At least one
  // byte is requested, since malloc(0) may return null and null has to mean out of memory.
  return static_cast<uint8_t*>(std::malloc(capacity > 0 ? static_cast<std::size_t>(capacity) : 1));
}

ZANDEL_BRIDGE_EXPORT uint8_t* zandel_grow_argument_buffer(uint8_t* buffer, int32_t old_capacity, int32_t new_capacity) {
  (void)old_capacity;
  // On success the old pointer is no longer valid. When null comes back, the old buffer is
  // untouched and still the caller's to release. A size of zero is raised to one, as realloc with
  // zero may free the block.
  return static_cast<uint8_t*>(std::realloc(buffer, new_capacity > 0 ? static_cast<std::size_t>(new_capacity) : 1));
}

ZANDEL_BRIDGE_EXPORT void zandel_dispatch(int32_t function_number, int64_t reply_port, uint8_t* buffer,
                                          int32_t capacity, int32_t length) {
  (void)capacity;
  Bytes arguments;
  try {
    arguments = takeArguments(buffer, length);
  } catch (...) {
    buffer = nullptr;
  }
  try {
    // The call works on its own copy of the arguments, so the host must not touch the buffer after
    // handing it over. The reply may be posted before this function returns.
    EngineRuntime::instance().dispatcher().dispatchAsync(function_number, reply_port, std::move(arguments));
  } catch (...) {
    try {
      // Reached when the runtime could not be created or the call could not be set up. This last
      // attempt to answer the port may itself throw, and that is dropped because nothing may cross
      // the C boundary.
      EngineRuntime::instance().poster().post(
          reply_port, zandel::engine::makeTextReply(zandel::ReplyCode::panic, "The engine cannot run the call"));
    } catch (...) {
    }
  }
}

ZANDEL_BRIDGE_EXPORT ZandelSyncReply zandel_dispatch_sync(int32_t function_number, uint8_t* buffer, int32_t capacity,
                                                          int32_t length) {
  (void)capacity;
  ZandelSyncReply reply{nullptr, 0};
  try {
    Bytes arguments = takeArguments(buffer, length);
    // Runs on the host's own thread without the pool, so the host waits for as long as the handler
    // takes.
    const Bytes message = EngineRuntime::instance().dispatcher().dispatchSync(function_number, std::move(arguments));
    // The reply is copied into malloc memory because the message vector ends with this function;
    // the host gives the copy back through zandel_free_sync_reply.
    reply.bytes = static_cast<uint8_t*>(std::malloc(message.empty() ? 1 : message.size()));
    if (reply.bytes == nullptr) return reply;
    std::memcpy(reply.bytes, message.data(), message.size());
    // The length is set last, so every earlier failure leaves it at 0.
    reply.length = static_cast<int32_t>(message.size());
  } catch (...) {
    // Out of memory before a reply existed: an empty reply, which the host
    // reads as a failed call.
  }
  return reply;
}

// A failed call's reply has null bytes, which free() accepts, so the host can release each reply
// the same way, but only once.
ZANDEL_BRIDGE_EXPORT void zandel_free_sync_reply(ZandelSyncReply reply) { std::free(reply.bytes); }

ZANDEL_BRIDGE_EXPORT void zandel_store_post_function(ZandelPostFunction post) {
  // May be the first use of the runtime, in which case it also starts the image library and the
  // workers.
  try {
    postToHost(post);
  } catch (...) {
  }
}

ZANDEL_BRIDGE_EXPORT intptr_t zandel_init_host_interface(const ZandelHostInterface* host) {
  try {
    // The size is checked before the member is read, so a shorter struct is never read past its
    // end. For a member at offset 8 with 8-byte pointers, struct_size must be at least 16.
    if (host != nullptr &&
        host->struct_size >= static_cast<int32_t>(offsetof(ZandelHostInterface, post_message) + sizeof(void*)) &&
        host->post_message != nullptr) {
      postToHost(host->post_message);
    }
    // A host built before events existed hands a shorter interface.
    if (host != nullptr &&
        host->struct_size >= static_cast<int32_t>(offsetof(ZandelHostInterface, report_event) + sizeof(void*)) &&
        host->report_event != nullptr) {
      reportToHost(host->report_event);
    }
  } catch (...) {
  }
  // The result is 0 in every case, also for a null interface or after an exception.
  return 0;
}

// Only hands out the function's address; the engine keeps running until the host calls it.
ZANDEL_BRIDGE_EXPORT ZandelShutdownCallback zandel_shutdown_callback(void) { return &shutDownEngine; }

}  // extern "C"
