/*
 * The C interface between the application and the engine library.
 *
 * Both builds compile this one header. The application loads the library at
 * run time and looks every entry point up by the name declared here; nothing
 * but bytes in the engine wire format (wire/) and the few plain structs below
 * crosses the boundary. Every integer is little-endian and of the width given.
 *
 * A call from the application:
 *   1. zandel_new_argument_buffer(8), filled with the arguments and grown
 *      through zandel_grow_argument_buffer when a write does not fit;
 *   2. zandel_dispatch (or zandel_dispatch_sync for the one synchronous
 *      function) hands the buffer over: from then on the engine owns it and
 *      frees it;
 *   3. the engine answers by posting reply messages to the reply port through
 *      the host's post function (or, for zandel_dispatch_sync, returns the
 *      reply, which the application hands back to zandel_free_sync_reply).
 *
 * A reply message is byte 0, the reply code (0 ok, 1 declared error, 2 stream
 * closed, 3 internal failure), followed by the payload in the wire format.
 * Every call is answered with exactly one message to its reply port.
 *
 * The stream call (scanLibrary, function 19) carries a second port as its
 * last argument: the port number in decimal digits, as a wire string. Events
 * go there as ok messages, then one stream-closed message; a failure is one
 * code-1 (a string) or code-3 message instead, which also ends the stream.
 * The dispatch's own reply port gets an ok message with no payload.
 *
 * No entry point may let an exception escape.
 */
#ifndef ZANDEL_BRIDGE_H
#define ZANDEL_BRIDGE_H

#include <stdbool.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(ZANDEL_BRIDGE_BUILDING)
#define ZANDEL_BRIDGE_EXPORT __declspec(dllexport)
#else
#define ZANDEL_BRIDGE_EXPORT __declspec(dllimport)
#endif
#else
#define ZANDEL_BRIDGE_EXPORT __attribute__((visibility("default")))
#endif

/* Changed whenever the two sides stop understanding each other; the
 * application refuses a library that reports another number. */
#define ZANDEL_ENGINE_COMPATIBILITY_STAMP 1318405729

#ifdef __cplusplus
namespace zandel {
inline constexpr int32_t engineCompatibilityStamp = ZANDEL_ENGINE_COMPATIBILITY_STAMP;
}  // namespace zandel
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The reply of zandel_dispatch_sync, returned by value (16 bytes on 64-bit
 * targets). The engine allocates the bytes; the application gives the record
 * back to zandel_free_sync_reply once it has read it. */
typedef struct ZandelSyncReply {
  uint8_t* bytes;
  int32_t length;
} ZandelSyncReply;

/* One reply message as the engine posts it. The host copies the bytes before
 * its post function returns, so the engine may free them afterwards. */
typedef struct ZandelMessage {
  const uint8_t* bytes;
  int32_t length;
} ZandelMessage;

/* The host's post function: delivers one message to a reply port on the
 * application's UI thread, in the order posted. Callable from any thread.
 * Returns false when the port is closed or unknown; the message is then
 * dropped, and an engine working for a stream may stop early. */
typedef bool (*ZandelPostFunction)(int64_t port, const ZandelMessage* message);

/* One field of an engine event: a text (UTF-8), a whole number or a yes/no. */
#define ZANDEL_EVENT_FIELD_TEXT 0
#define ZANDEL_EVENT_FIELD_INTEGER 1
#define ZANDEL_EVENT_FIELD_BOOL 2

typedef struct ZandelEventField {
  const char* key;  /* UTF-8, NUL-terminated */
  int32_t kind;     /* ZANDEL_EVENT_FIELD_* */
  const char* text; /* the value of a text field (UTF-8, NUL-terminated); null otherwise */
  int64_t number;   /* the value of an integer field; 0 or 1 for a yes/no */
} ZandelEventField;

#define ZANDEL_EVENT_INFO 0
#define ZANDEL_EVENT_WARN 1
#define ZANDEL_EVENT_ERROR 2

/* Something the engine did on its own (a recovery at opening, a sweep, a
 * damaged store kept aside) or a failure it could not return to a call: one
 * event each, for the application's diagnostics log. */
typedef struct ZandelEvent {
  const char* name; /* snake_case, UTF-8, NUL-terminated */
  int32_t level;    /* ZANDEL_EVENT_INFO, _WARN or _ERROR */
  int32_t field_count;
  const ZandelEventField* fields;
} ZandelEvent;

/* The host's event function. Callable from any engine thread; the host
 * copies the event before it returns and must not call into the engine from
 * it. Events that come before the host hands the function over are held
 * (the first 200) and delivered when it does. */
typedef void (*ZandelEventFunction)(const ZandelEvent* event);

/* What the host hands to zandel_init_host_interface. `struct_size` lets
 * later hosts add fields at the end: an engine reads only the fields that
 * `struct_size` covers, so either side may be the older one. */
typedef struct ZandelHostInterface {
  int32_t struct_size;
  ZandelPostFunction post_message;
  ZandelEventFunction report_event; /* may be null */
} ZandelHostInterface;

/* Run by the application, with a null argument, when its UI runtime shuts
 * down. */
typedef void (*ZandelShutdownCallback)(void* unused);

/* Function types of the entry points, for run-time lookup. */
typedef int32_t (*ZandelCompatibilityStampFn)(void);
typedef uint8_t* (*ZandelNewArgumentBufferFn)(int32_t capacity);
typedef uint8_t* (*ZandelGrowArgumentBufferFn)(uint8_t* buffer, int32_t old_capacity, int32_t new_capacity);
typedef void (*ZandelDispatchFn)(int32_t function_number, int64_t reply_port, uint8_t* buffer, int32_t capacity,
                                 int32_t length);
typedef ZandelSyncReply (*ZandelDispatchSyncFn)(int32_t function_number, uint8_t* buffer, int32_t capacity,
                                                int32_t length);
typedef void (*ZandelFreeSyncReplyFn)(ZandelSyncReply reply);
typedef void (*ZandelStorePostFunctionFn)(ZandelPostFunction post);
typedef intptr_t (*ZandelInitHostInterfaceFn)(const ZandelHostInterface* host);
typedef ZandelShutdownCallback (*ZandelShutdownCallbackFn)(void);

/* The number this build of the library was made for; must equal
 * ZANDEL_ENGINE_COMPATIBILITY_STAMP of the application. */
ZANDEL_BRIDGE_EXPORT int32_t zandel_compatibility_stamp(void);

/* A new argument buffer of `capacity` bytes (the application asks for 8). */
ZANDEL_BRIDGE_EXPORT uint8_t* zandel_new_argument_buffer(int32_t capacity);

/* Grows an argument buffer to `new_capacity`, keeping its first
 * `old_capacity` bytes; the old pointer is invalid afterwards. */
ZANDEL_BRIDGE_EXPORT uint8_t* zandel_grow_argument_buffer(uint8_t* buffer, int32_t old_capacity, int32_t new_capacity);

/* Starts function `function_number` with the `length` argument bytes at
 * `buffer` (of `capacity` bytes); the engine takes the buffer over. Replies
 * go to `reply_port`. Returns at once. */
ZANDEL_BRIDGE_EXPORT void zandel_dispatch(int32_t function_number, int64_t reply_port, uint8_t* buffer,
                                          int32_t capacity, int32_t length);

/* Runs function `function_number` on the calling thread and returns its
 * reply message; the engine takes the argument buffer over. */
ZANDEL_BRIDGE_EXPORT ZandelSyncReply zandel_dispatch_sync(int32_t function_number, uint8_t* buffer, int32_t capacity,
                                                          int32_t length);

/* Frees a reply returned by zandel_dispatch_sync. */
ZANDEL_BRIDGE_EXPORT void zandel_free_sync_reply(ZandelSyncReply reply);

/* Stores the host's post function; called once before any dispatch. */
ZANDEL_BRIDGE_EXPORT void zandel_store_post_function(ZandelPostFunction post);

/* Hands the host interface over; the result is ignored by the host. */
ZANDEL_BRIDGE_EXPORT intptr_t zandel_init_host_interface(const ZandelHostInterface* host);

/* The function the application runs when its UI runtime shuts down (may be
 * null when the engine needs none). */
ZANDEL_BRIDGE_EXPORT ZandelShutdownCallback zandel_shutdown_callback(void);

#ifdef __cplusplus
}
#endif

/* Names of the entry points, as the application looks them up. */
#define ZANDEL_SYMBOL_COMPATIBILITY_STAMP "zandel_compatibility_stamp"
#define ZANDEL_SYMBOL_NEW_ARGUMENT_BUFFER "zandel_new_argument_buffer"
#define ZANDEL_SYMBOL_GROW_ARGUMENT_BUFFER "zandel_grow_argument_buffer"
#define ZANDEL_SYMBOL_DISPATCH "zandel_dispatch"
#define ZANDEL_SYMBOL_DISPATCH_SYNC "zandel_dispatch_sync"
#define ZANDEL_SYMBOL_FREE_SYNC_REPLY "zandel_free_sync_reply"
#define ZANDEL_SYMBOL_STORE_POST_FUNCTION "zandel_store_post_function"
#define ZANDEL_SYMBOL_INIT_HOST_INTERFACE "zandel_init_host_interface"
#define ZANDEL_SYMBOL_SHUTDOWN_CALLBACK "zandel_shutdown_callback"

#endif /* ZANDEL_BRIDGE_H */
