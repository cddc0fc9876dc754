/* The scripted engine's control interface: the tests tell it what to answer
 * and read back what it was sent. Besides these, the library exports the
 * engine entry points of zandel_bridge.h. */
#ifndef SCRIPTED_ENGINE_CONTROL_H
#define SCRIPTED_ENGINE_CONTROL_H

#include "zandel_bridge.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One dispatched call as the engine received it. `arguments` stays valid
 * until the next reset. */
typedef struct ScriptedCall {
  int32_t function_number;
  int64_t reply_port; /* 0 for a synchronous call */
  int32_t capacity;
  int32_t length;
  const uint8_t* arguments;
  bool sync;
} ScriptedCall;

/* Starts over as if freshly loaded: no calls, no script, no host interface,
 * and the application's stamp. */
ZANDEL_BRIDGE_EXPORT void scripted_engine_reset(void);
ZANDEL_BRIDGE_EXPORT void scripted_engine_set_stamp(int32_t stamp);
/* The reply every synchronous dispatch returns. */
ZANDEL_BRIDGE_EXPORT void scripted_engine_set_sync_reply(const uint8_t* bytes, int32_t length);
ZANDEL_BRIDGE_EXPORT int32_t scripted_engine_call_count(void);
ZANDEL_BRIDGE_EXPORT bool scripted_engine_call(int32_t index, ScriptedCall* out);
/* Posts a message to `port` from another thread, as the engine's workers do;
 * returns what the host's post function answered. */
ZANDEL_BRIDGE_EXPORT bool scripted_engine_post(int64_t port, const uint8_t* bytes, int32_t length);
/* Posts `count` messages in order from one other thread; returns how many
 * the host accepted. */
ZANDEL_BRIDGE_EXPORT int32_t scripted_engine_post_many(int64_t port, const uint8_t* const* messages,
                                                       const int32_t* lengths, int32_t count);
ZANDEL_BRIDGE_EXPORT int32_t scripted_engine_sync_reply_frees(void);
/* Whether the host handed over its post function and interface. */
ZANDEL_BRIDGE_EXPORT bool scripted_engine_host_ready(void);

#ifdef __cplusplus
}
#endif

#endif /* SCRIPTED_ENGINE_CONTROL_H */
