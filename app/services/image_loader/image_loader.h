// The one image loader of every view that shows photos.
//
//   ImageLoader& loader = ImageLoader::instance();
//   if (auto hit = loader.cached(key)) show(hit->image);           // at once, no placeholder
//   request_ = loader.request(key, [this](const DecodedImage& r) { show(r); });
//   request_ = {};                                                  // the view left the screen
//
// Decoding runs on the loader's worker threads, never on the UI thread;
// results come back on the UI thread. Requests for the same key share one
// decode; a request whose every requester has left is dropped before it
// starts. Decodes in flight share a byte budget: each waits until what its
// header says it will hold fits. Decoded images stay in a byte-bounded LRU
// cache keyed by (path, size, source). RAW files are shown through the
// preview the engine extracts. Destroying the loader waits for a running
// decode no longer than the workers' short grace (one may be blocked in a
// read of a stuck drive).
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "services/image_loader/decode_budget.h"
#include "services/image_loader/decode_workers.h"
#include "services/image_loader/image_cache.h"
#include "services/image_loader/image_decode.h"
#include "services/image_loader/image_key.h"

namespace zandel {

class ImageLoader;

// Supplies the bytes of an `ImageSource::bytes` key; none when there are none.
using ImageBytesSource = std::function<QCoro::Task<std::optional<QByteArray>>()>;
// The engine's RAW preview extraction (a failure means "no preview").
using RawPreviewSource = std::function<QCoro::Task<QByteArray>(QString path)>;

// Images on screen are decoded first; background work (a sharper copy of
// what already shows) takes what is left and never every worker.
enum class LoadPriority { shown, background };

// A requester's claim on a load. Dropping it (destruction, reassignment or
// `cancel`) withdraws the requester; its callback is then never called.
class ImageRequest {
 public:
  ImageRequest() = default;
  ImageRequest(ImageRequest&& other) noexcept;
  ImageRequest& operator=(ImageRequest&& other) noexcept;
  ImageRequest(const ImageRequest&) = delete;
  ImageRequest& operator=(const ImageRequest&) = delete;
  ~ImageRequest() { cancel(); }

  void cancel();
  // Still waiting for its result.
  bool pending() const;

 private:
  friend class ImageLoader;
  ImageRequest(ImageLoader* loader, ImageKey key, quint64 id);

  QPointer<ImageLoader> loader_;
  ImageKey key_;
  quint64 id_ = 0;
};

class ImageLoader : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kDefaultCacheBytes = 256LL * 1024 * 1024;

  using Done = std::function<void(const DecodedImage&)>;

  explicit ImageLoader(qint64 cacheBytes = kDefaultCacheBytes, int workers = 0, QObject* parent = nullptr,
                       qint64 decodeBudgetBytes = kDefaultDecodeBudgetBytes);
  ~ImageLoader() override;

  // The process-wide loader, made on first use (UI thread only).
  static ImageLoader& instance();

  // The cached result of `key`, which becomes the most recently used; no
  // decoding. A failed file decode is cached as a result without an image.
  std::optional<DecodedImage> cached(const ImageKey& key);

  // Loads `key` and calls `done` on the UI thread: at once, before
  // returning, when the result is cached; later otherwise. `bytes` serves
  // keys of `ImageSource::bytes`. The first request of a key sets its
  // priority.
  [[nodiscard]] ImageRequest request(const ImageKey& key, Done done, ImageBytesSource bytes = {},
                                     LoadPriority priority = LoadPriority::shown);

  // The same as a task (its requester stays until the result is there).
  QCoro::Task<DecodedImage> load(ImageKey key, ImageBytesSource bytes = {});

  // Warms the cache in the background; the result is only cached.
  void precache(const ImageKey& key, ImageBytesSource bytes = {});

  // Replaces the engine's extraction (tests); an empty source restores it.
  void setRawPreviewSource(RawPreviewSource source);
  void clearCache() { cache_.clear(); }
  const ImageCache& cache() const { return cache_; }

  // Loads waiting or running, and decodes started since the loader was made.
  int inFlight() const { return int(jobs_.size()); }
  int decodesStarted() const { return decodesStarted_->load(); }
  // Waits until every queued decode has run (tests and benchmarks).
  void waitForWorkers() { workers_.waitForIdle(); }
  DecodeBudget& decodeBudget() { return *budget_; }

 private:
  friend class ImageRequest;
  struct Job;
  // Where the workers send results: the loader while it lives, then nobody.
  struct Mailbox {
    std::mutex mutex;
    ImageLoader* loader;
  };

  void withdraw(const ImageKey& key, quint64 id);
  bool isWaiting(const ImageKey& key, quint64 id) const;
  void start(const std::shared_ptr<Job>& job);
  void queueDecode(const std::shared_ptr<Job>& job, QByteArray bytes);
  QCoro::Task<> fetchThenDecode(std::shared_ptr<Job> job);
  void finish(const std::shared_ptr<Job>& job, const ImageKey& key, DecodedImage result);

  ImageCache cache_;
  // Shared with the workers, which may outlive the loader.
  std::shared_ptr<DecodeBudget> budget_;
  std::shared_ptr<Mailbox> mailbox_;
  std::shared_ptr<std::atomic<int>> decodesStarted_;
  DecodeWorkers workers_;
  RawPreviewSource rawPreview_;
  QHash<ImageKey, std::shared_ptr<Job>> jobs_;
  quint64 nextId_ = 1;
};

}  // namespace zandel
