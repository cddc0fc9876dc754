#include "services/image_loader/image_loader.h"

#include <QCoreApplication>
#include <QThread>

#include <coroutine>

#include "services/core/async.h"
#include "src/engine/engine_calls.h"

namespace zandel {

namespace {

enum RunState : int { kQueued, kRunning, kWithdrawn };

}  // namespace

struct ImageLoader::Job {
  ImageKey key;
  QHash<quint64, Done> waiters;  // a precache waits without a callback
  ImageBytesSource bytes;
  LoadPriority priority = LoadPriority::shown;
  // Shared with the queued decode: a withdrawn decode returns at once.
  std::shared_ptr<std::atomic<int>> run;
};

// --- ImageRequest -----------------------------------------------------------

ImageRequest::ImageRequest(ImageLoader* loader, ImageKey key, quint64 id)
    : loader_(loader), key_(std::move(key)), id_(id) {}

ImageRequest::ImageRequest(ImageRequest&& other) noexcept
    : loader_(std::move(other.loader_)), key_(std::move(other.key_)), id_(std::exchange(other.id_, 0)) {}

ImageRequest& ImageRequest::operator=(ImageRequest&& other) noexcept {
  if (this != &other) {
    cancel();
    loader_ = std::move(other.loader_);
    key_ = std::move(other.key_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void ImageRequest::cancel() {
  if (id_ != 0 && loader_) loader_->withdraw(key_, id_);
  id_ = 0;
  loader_.clear();
}

bool ImageRequest::pending() const { return id_ != 0 && loader_ && loader_->isWaiting(key_, id_); }

// --- ImageLoader ------------------------------------------------------------

ImageLoader::ImageLoader(qint64 cacheBytes, int workers, QObject* parent, qint64 decodeBudgetBytes)
    : QObject(parent),
      cache_(cacheBytes),
      // Thumbnails keep coming while a large photo waits for room: all
      // workers' small decodes together fill at most half the budget.
      budget_(std::make_shared<DecodeBudget>(
          decodeBudgetBytes, decodeBudgetBytes / (2 * (workers > 0 ? workers : QThread::idealThreadCount())))),
      mailbox_(std::make_shared<Mailbox>()),
      decodesStarted_(std::make_shared<std::atomic<int>>(0)),
      workers_(workers > 0 ? workers : QThread::idealThreadCount()) {
  mailbox_->loader = this;
  raiseImageAllocationLimit();
  setRawPreviewSource({});
}

// Decodes not yet started are dropped, those waiting for the budget give up,
// and a running one gets the workers' short grace, then ends on its own with
// nobody to tell.
ImageLoader::~ImageLoader() {
  {
    std::lock_guard lock(mailbox_->mutex);
    mailbox_->loader = nullptr;
  }
  for (const auto& job : std::as_const(jobs_)) {
    if (job->run) job->run->store(kWithdrawn);
  }
  budget_->close();
  workers_.close();
}

ImageLoader& ImageLoader::instance() {
  static auto* loader = new ImageLoader(kDefaultCacheBytes, 0, QCoreApplication::instance());
  return *loader;
}

void ImageLoader::setRawPreviewSource(RawPreviewSource source) {
  if (!source) source = [](QString path) { return extractRawPreviewBytes(path); };
  rawPreview_ = std::move(source);
}

std::optional<DecodedImage> ImageLoader::cached(const ImageKey& key) { return cache_.find(key); }

ImageRequest ImageLoader::request(const ImageKey& key, Done done, ImageBytesSource bytes, LoadPriority priority) {
  if (auto hit = cache_.find(key)) {
    if (done) done(*hit);
    return {};
  }
  const quint64 id = nextId_++;
  auto found = jobs_.find(key);
  if (found != jobs_.end()) {
    (*found)->waiters.insert(id, std::move(done));
    return ImageRequest(this, key, id);
  }
  auto job = std::make_shared<Job>();
  job->key = key;
  job->waiters.insert(id, std::move(done));
  job->bytes = std::move(bytes);
  job->priority = priority;
  jobs_.insert(key, job);
  start(job);
  return ImageRequest(this, key, id);
}

namespace {

// Suspends until the loader answers; the claim withdraws when the awaiting
// coroutine is destroyed early. Copies share one state.
struct LoadAwaiter {
  struct State {
    ImageLoader* loader;
    ImageKey key;
    ImageBytesSource bytes;
    std::optional<DecodedImage> result{};
    ImageRequest claim{};
    bool requesting = false;
  };
  std::shared_ptr<State> state;

  bool await_ready() {
    if (auto hit = state->loader->cached(state->key)) state->result = std::move(hit);
    return state->result.has_value();
  }
  // An answer that arrives while the request is still being made (a failure
  // known at once) must not resume the coroutine from inside the request: its
  // frame, and the key the request still reads, would be gone. It is kept,
  // and the coroutine goes on without suspending.
  bool await_suspend(std::coroutine_handle<> waiter) {
    const std::shared_ptr<State> keep = state;
    State* s = keep.get();
    s->requesting = true;
    ImageRequest claim = s->loader->request(
        s->key,
        [s, waiter](const DecodedImage& answer) {
          s->result = answer;
          if (!s->requesting) waiter.resume();
        },
        std::move(s->bytes));
    s->requesting = false;
    if (s->result) return false;
    s->claim = std::move(claim);
    return true;
  }
  DecodedImage await_resume() { return std::move(*state->result); }
};

}  // namespace

QCoro::Task<DecodedImage> ImageLoader::load(ImageKey key, ImageBytesSource bytes) {
  auto state = std::make_shared<LoadAwaiter::State>(LoadAwaiter::State{this, std::move(key), std::move(bytes)});
  LoadAwaiter answer{state};
  DecodedImage result = co_await answer;
  co_return result;
}

void ImageLoader::precache(const ImageKey& key, ImageBytesSource bytes) {
  if (cache_.contains(key)) return;
  ImageRequest claim = request(key, Done(), std::move(bytes));
  // The precache never withdraws: forget the claim without cancelling it.
  claim.id_ = 0;
}

bool ImageLoader::isWaiting(const ImageKey& key, quint64 id) const {
  const auto found = jobs_.constFind(key);
  return found != jobs_.constEnd() && (*found)->waiters.contains(id);
}

void ImageLoader::withdraw(const ImageKey& key, quint64 id) {
  const auto found = jobs_.find(key);
  if (found == jobs_.end()) return;
  const std::shared_ptr<Job> job = *found;
  job->waiters.remove(id);
  if (!job->waiters.isEmpty()) return;
  // Nobody wants it any more: drop it unless a worker already decodes it
  // (then its result still lands in the cache).
  if (job->run) {
    int expected = kQueued;
    if (!job->run->compare_exchange_strong(expected, kWithdrawn)) return;
  }
  jobs_.erase(found);
}

void ImageLoader::start(const std::shared_ptr<Job>& job) {
  switch (job->key.source) {
    case ImageSource::file:
      queueDecode(job, {});
      return;
    case ImageSource::rawPreview:
    case ImageSource::bytes:
      spawnDetached(fetchThenDecode(job), QStringLiteral("image_loader_fetch"));
      return;
  }
}

QCoro::Task<> ImageLoader::fetchThenDecode(std::shared_ptr<Job> job) {
  QPointer<ImageLoader> self(this);
  std::optional<QByteArray> bytes;
  QString error;
  try {
    if (job->key.source == ImageSource::rawPreview) {
      auto preview = rawPreview_(job->key.path);
      bytes = co_await std::move(preview);
    } else if (job->bytes) {
      auto fetched = job->bytes();
      bytes = co_await std::move(fetched);
    }
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  } catch (...) {
    error = QStringLiteral("unknown failure");
  }
  if (!self || self->jobs_.value(job->key) != job) co_return;  // withdrawn meanwhile
  if (!bytes || bytes->isEmpty()) {
    self->finish(job, job->key, DecodedImage{{}, error.isEmpty() ? QStringLiteral("no image data") : error});
    co_return;
  }
  self->queueDecode(job, std::move(*bytes));
}

void ImageLoader::queueDecode(const std::shared_ptr<Job>& job, QByteArray bytes) {
  job->run = std::make_shared<std::atomic<int>>(kQueued);
  // The task holds nothing of the loader's own: it may outlive it.
  const auto lane = job->priority == LoadPriority::shown ? DecodeWorkers::Lane::shown : DecodeWorkers::Lane::background;
  workers_.post(lane, [run = job->run, wanted = std::weak_ptr<Job>(job), key = job->key, bytes = std::move(bytes),
                       budget = budget_, mailbox = mailbox_, started = decodesStarted_]() mutable {
    int expected = kQueued;
    if (!run->compare_exchange_strong(expected, kRunning)) return;
    started->fetch_add(1);
    DecodedImage result = key.source == ImageSource::file ? decodeImageFile(key.path, key.bound, budget.get())
                                                          : decodeImageBytes(bytes, key.bound, budget.get());
    bytes = QByteArray();
    std::lock_guard lock(mailbox->mutex);
    ImageLoader* loader = mailbox->loader;
    if (!loader) return;
    QMetaObject::invokeMethod(
        loader,
        [loader, wanted, key, result = std::move(result)]() mutable {
          loader->finish(wanted.lock(), key, std::move(result));
        },
        Qt::QueuedConnection);
  });
}

void ImageLoader::finish(const std::shared_ptr<Job>& job, const ImageKey& key, DecodedImage result) {
  // Only files fail for good; a RAW preview or library read may work later.
  if (result.ok() || key.source == ImageSource::file) cache_.insert(key, result);
  if (!job || jobs_.value(key) != job) return;
  jobs_.remove(key);
  const auto waiters = std::exchange(job->waiters, {});
  for (const Done& done : waiters) {
    if (done) done(result);
  }
}

}  // namespace zandel
