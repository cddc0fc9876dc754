/*
 * Guards the host's post routine with a reader-writer lock: posts share it and may run side by
 * side, while replacing the routine or shutting down waits for them. The routine must not call
 * back into either.
 */
#include "dispatch/host_poster.h"

#include <mutex>

namespace zandel::engine {

void HostPoster::setPostFunction(PostFunction post) {
  std::unique_lock lock(mutex_);
  post_ = std::move(post);
}

bool HostPoster::post(std::int64_t port, const Bytes& message) {
  std::shared_lock lock(mutex_);
  if (shutDown_ || !post_) return false;
  return post_(port, message);
}

void HostPoster::shutDown() {
  std::unique_lock lock(mutex_);
  shutDown_ = true;
}

bool HostPoster::isShutDown() const {
  std::shared_lock lock(mutex_);
  return shutDown_;
}

}  // namespace zandel::engine
