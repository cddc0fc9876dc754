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
  if (size->height() < 1) return 1.0;
  return static_cast<double>(size->width()) / size->height();
}

}  // namespace

// The cache belongs to the application object: it goes with it, after its
// readers have finished.
AspectRatioCache& AspectRatioCache::instance() {
  static QPointer<AspectRatioCache> cache;
  if (!cache) {
    cache = new AspectRatioCache;
    cache->setParent(QCoreApplication::instance());
  }
  return *cache;
}

AspectRatioCache::~AspectRatioCache() {
  pool_.clear();
  pool_.waitForDone();
}

AspectRatioCache::AspectRatioCache() { pool_.setMaxThreadCount(2); }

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
  QPointer<AspectRatioCache> self(this);
  pool_.start([self, key] {
    const double ratio = headerRatio(key).value_or(1.0);
    QMetaObject::invokeMethod(
        self,
        [self, key, ratio] {
          if (!self) return;
          self->running_.remove(key);
          self->store(key, ratio);
        },
        Qt::QueuedConnection);
  });
}

void AspectRatioCache::clearForTesting() {
  pool_.waitForDone();
  ratios_.clear();
  running_.clear();
}

void AspectRatioCache::waitForIdle() { pool_.waitForDone(); }

}  // namespace zandel
