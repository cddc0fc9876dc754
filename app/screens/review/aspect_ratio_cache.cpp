/*
 * Keeps width-to-height ratios by path and fills gaps with reads on worker threads. resolve()
 * posts a read, whose result travels back through a queued call to the cache's own thread, where
 * store() saves it and schedules learned(). Workers reach the cache only through the shared
 * mailbox, which the destructor empties under its lock.
 */
#include "screens/review/aspect_ratio_cache.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include "services/image_loader/image_decode.h"

namespace zandel {
namespace {

std::optional<double> headerRatio(const QString& path) {
  std::optional<QSize> size = imageHeaderSize(path);
  if (!size) {
    const DecodedImage decoded = decodeImageFile(path, QSize(320, 0));
    if (!decoded.ok()) return std::nullopt;
    size = decoded.image.size();
  }
  // Avoids a division by zero; a 4000 x 3000 image gives about 1.33.
  if (size->height() < 1) return 1.0;
  return static_cast<double>(size->width()) / size->height();
}

}  // namespace

// The cache belongs to the application object: it goes with it, after its
// readers have finished.
AspectRatioCache& AspectRatioCache::instance() {
  // The guarded pointer turns null when the application object deletes the cache, so it never
  // refers to a dead one.
  static QPointer<AspectRatioCache> cache;
  if (!cache) {
    cache = new AspectRatioCache;
    cache->setParent(QCoreApplication::instance());
  }
  return *cache;
}

AspectRatioCache::AspectRatioCache(Reader reader)
    : read_(reader ? std::move(reader) : Reader(headerRatio)), mailbox_(std::make_shared<Mailbox>()), workers_(2) {
  mailbox_->cache = this;
}

// Reads not yet started are dropped; a running one answers nobody.
AspectRatioCache::~AspectRatioCache() {
  {
    std::lock_guard lock(mailbox_->mutex);
    mailbox_->cache = nullptr;
  }
  workers_.close();
}

std::optional<double> AspectRatioCache::cached(const QString& key) const {
  const auto found = ratios_.constFind(key);
  if (found == ratios_.cend()) return std::nullopt;
  return *found;
}

void AspectRatioCache::store(const QString& key, double ratio) {
  ratios_.insert(key, ratio);
  if (announcePending_) return;
  announcePending_ = true;
  QTimer::singleShot(0, this, [this] {
    announcePending_ = false;
    emit learned();
  });
}

void AspectRatioCache::resolve(const QString& key) {
  if (key.isEmpty() || ratios_.contains(key) || running_.contains(key)) return;
  running_.insert(key);
  // The task holds nothing of the cache's own: it may outlive it.
  workers_.post(DecodeWorkers::Lane::shown, [read = read_, mailbox = mailbox_, key] {
    // An unreadable image is stored as a square, which also keeps resolve() from reading it again.
    const double ratio = read(key).value_or(1.0);
    // Held until the call is queued, so the destructor cannot finish between the null test and the
    // use of the pointer.
    std::lock_guard lock(mailbox->mutex);
    AspectRatioCache* cache = mailbox->cache;
    if (cache == nullptr) return;
    QMetaObject::invokeMethod(
        cache,
        [cache, key, ratio] {
          cache->running_.remove(key);
          cache->store(key, ratio);
        },
        Qt::QueuedConnection);
  });
}

void AspectRatioCache::clearForTesting() {
  workers_.waitForIdle();
  ratios_.clear();
  running_.clear();
}

void AspectRatioCache::waitForIdle() { workers_.waitForIdle(); }

}  // namespace zandel
