// The memory that decodes in flight may hold together. A decode states what
// it will hold at its peak (worked out from the image's header before any
// pixel is decoded) and waits until that fits beside the others; an image
// that needs more than the whole budget is never decoded. Shared by the
// loader and its workers, which may outlive it.
#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace zandel {

// What the photo views' decodes may hold together: a few full-screen decodes
// of large photos, or one of 134 megapixels decoded whole.
inline constexpr qint64 kDefaultDecodeBudgetBytes = 512LL * 1024 * 1024;

class DecodeBudget {
 public:
  // What one decode holds; given back when it goes.
  class Hold {
   public:
    Hold(Hold&& other) noexcept;
    Hold& operator=(Hold&&) = delete;
    Hold(const Hold&) = delete;
    ~Hold();

   private:
    friend class DecodeBudget;
    Hold(DecodeBudget* budget, qint64 bytes) : budget_(budget), bytes_(bytes) {}
    DecodeBudget* budget_;
    qint64 bytes_;
  };

  // Decodes of at most `smallBytes` (thumbnails) never queue behind a large
  // one that waits for room; by default none do.
  explicit DecodeBudget(qint64 capacityBytes, qint64 smallBytes = 0) : capacity_(capacityBytes), small_(smallBytes) {}
  DecodeBudget(const DecodeBudget&) = delete;
  DecodeBudget& operator=(const DecodeBudget&) = delete;

  // Waits until `bytes` fit beside the holds given out. Nothing when `bytes`
  // exceed the whole budget, or once the budget is closed (also while waiting).
  std::optional<Hold> acquire(qint64 bytes);
  // Wakes every waiter empty-handed; later requests get nothing. Holds given
  // out stay valid until they go.
  void close();

  qint64 capacity() const { return capacity_; }
  qint64 inUse() const;
  // The most ever held at once.
  qint64 peak() const;
  // Decodes waiting for room now.
  int waiting() const;

  // Runs on the decoding thread right after each grant, with the bytes
  // granted (tests stand in a decode that takes its time, or never ends).
  void setGrantedHookForTesting(std::function<void(qint64 bytes)> hook) { grantedHook_ = std::move(hook); }

 private:
  void release(qint64 bytes);

  const qint64 capacity_;
  const qint64 small_;
  mutable std::mutex mutex_;
  std::condition_variable roomFreed_;
  qint64 inUse_ = 0;
  qint64 peak_ = 0;
  int waiting_ = 0;
  quint64 nextTicket_ = 0;
  quint64 serving_ = 0;
  bool closed_ = false;
  std::function<void(qint64)> grantedHook_;
};

}  // namespace zandel
