/*
 * Renders an SVG resource to a pixmap and keeps it for the next call with the same key. Two static
 * maps serve the calls: one holds finished pixmaps, the other one renderer per resource, so a new
 * size draws again without parsing again. An unreadable resource keeps its invalid renderer and
 * gives a null pixmap each time.
 */
#include "widgets/svg_pixmap_cache.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <memory>

namespace zandel {

namespace {

struct Key {
  QString resource;
  QSize size;
  qint64 ratioMilli;
  bool operator==(const Key&) const = default;
};

size_t qHash(const Key& key, size_t seed = 0) {
  return qHashMulti(seed, key.resource, key.size.width(), key.size.height(), key.ratioMilli);
}

}  // namespace

QPixmap svgPixmap(const QString& resource, const QSize& logicalSize, double devicePixelRatio) {
  if (logicalSize.isEmpty()) return {};
  static QHash<Key, QPixmap> cache;
  static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
  // The ratio is keyed as whole thousandths (1.25 becomes 1250), so equality and hashing work on
  // integers.
  const Key key{resource, logicalSize, std::llround(devicePixelRatio * 1000)};
  if (auto found = cache.constFind(key); found != cache.cend()) return *found;
  std::shared_ptr<QSvgRenderer>& renderer = renderers[resource];
  if (!renderer) renderer = std::make_shared<QSvgRenderer>(resource);
  if (!renderer->isValid()) return {};
  QPixmap pixmap(
      QSize(std::lround(logicalSize.width() * devicePixelRatio), std::lround(logicalSize.height() * devicePixelRatio)));
  pixmap.fill(Qt::transparent);
  {
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer->render(&painter, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
  }
  // Set only after painting: a ratio set earlier would make the painter scale the device-pixel
  // rectangle a second time. A 24x24 image at 1.5 is painted as 36x36 pixels.
  pixmap.setDevicePixelRatio(devicePixelRatio);
  // Sizes change only with the window; a small cache is plenty.
  if (cache.size() > 64) cache.clear();
  cache.insert(key, pixmap);
  return pixmap;
}

}  // namespace zandel
