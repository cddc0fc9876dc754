/*
 * Decodes small images and measures image proportions on worker threads, then hands the results
 * back to the thread its two singletons live on. A caller asks cached() first, calls request() or
 * resolve() on a miss, and looks again after ready() or learned(). The workers change no member
 * themselves: they post a queued call that updates the caches and the running sets, so those need
 * no lock. Both destructors drain their pools before the members go.
 */
#include "screens/review/thumbnail_source.h"

#include <QCoreApplication>
#include <QImageIOHandler>
#include <QImageReader>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

namespace zandel {
namespace {

QImage decodeThumbnail(const QString& path, int width) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  QSize size = reader.size();
  if (size.isValid() && size.width() > width) {
    // The header gives the stored size, while width is meant for the turned picture. A stored
    // 4000x3000 photo with a quarter turn counts as 3000x4000, scales to 320x426, and is handed
    // over as 426x320 because the reader scales before it turns.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
    const QSize scaled(width, std::max(1, size.height() * width / std::max(1, size.width())));
    reader.setScaledSize((reader.transformation() & QImageIOHandler::TransformationRotate90) ? scaled.transposed()
                                                                                             : scaled);
  }
  QImage image = reader.read();
  // Catches images whose size the header did not give, which were read at full size above.
  if (!image.isNull() && image.width() > width) image = image.scaledToWidth(width, Qt::SmoothTransformation);
  return image;
}

std::optional<double> headerRatio(const QString& path) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  QSize size = reader.size();
  if (!size.isValid()) {
    const QImage image = decodeThumbnail(path, ThumbnailSource::kDecodeWidth);
    if (image.isNull()) return std::nullopt;
    size = image.size();
  } else if (reader.transformation() & QImageIOHandler::TransformationRotate90) {
    size.transpose();
  }
  if (size.height() < 1) return 1.0;
  return static_cast<double>(size.width()) / size.height();
}

}  // namespace

// Both caches belong to the application object: they go with it, after
// their decoders have finished.
ThumbnailSource& ThumbnailSource::instance() {
  // A QPointer turns null when the application object deletes the source, so a later call makes a
  // new one instead of using a dead one.
  static QPointer<ThumbnailSource> source;
  if (!source) {
    source = new ThumbnailSource;
    source->setParent(QCoreApplication::instance());
  }
  return *source;
}

ThumbnailSource::~ThumbnailSource() {
  pool_.clear();
  pool_.waitForDone();
}

ThumbnailSource::ThumbnailSource() {
  pool_.setMaxThreadCount(4);
  // The limit is in bytes, matching the cost given on insert. A thumbnail pushed out of the cache
  // can be requested again; a path in failed_ is not retried.
  cache_.setMaxCost(96 * 1024 * 1024);
}

QImage ThumbnailSource::cached(const QString& path) const {
  const QImage* image = cache_.object(path);
  return image ? *image : QImage();
}

void ThumbnailSource::request(const QString& path) {
  if (path.isEmpty() || cache_.contains(path) || running_.contains(path) || failed_.contains(path)) return;
  running_.insert(path);
  QPointer<ThumbnailSource> self(this);
  pool_.start([self, path] {
    QImage image = decodeThumbnail(path, kDecodeWidth);
    if (!self) return;
    QMetaObject::invokeMethod(
        self,
        [self, path, image = std::move(image)] {
          if (!self) return;
          self->running_.remove(path);
          if (image.isNull()) {
            self->failed_.insert(path);
          } else {
            self->cache_.insert(path, new QImage(image), static_cast<int>(image.sizeInBytes()));
          }
          emit self->ready(path);
        },
        Qt::QueuedConnection);
  });
}

// Returns once decoding is over, but the results still sit in the event queue until the event loop
// runs.
void ThumbnailSource::waitForIdle() { pool_.waitForDone(); }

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
    // An unreadable image counts as square and is stored like that, so it is not tried again.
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
