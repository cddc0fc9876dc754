// Posts reply messages to the host's ports, and stops doing so for good once
// the host has shut down.
#pragma once

#include <cstdint>
#include <functional>
#include <shared_mutex>

#include "dispatch/reply.h"

namespace zandel::engine {

class HostPoster {
 public:
  // The host's post routine; true when the port took the message.
  using PostFunction = std::function<bool(std::int64_t port, const Bytes& message)>;

  void setPostFunction(PostFunction post);

  // False when the message was not delivered: no post function yet, the host
  // shut down, or the port is closed (a cancelled scan stream).
  bool post(std::int64_t port, const Bytes& message);

  // After this returns, post() delivers nothing; it waits for posts in flight.
  void shutDown();
  bool isShutDown() const;

 private:
  mutable std::shared_mutex mutex_;
  PostFunction post_;
  bool shutDown_ = false;
};

}  // namespace zandel::engine
