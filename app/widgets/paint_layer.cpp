/*
 * Provides an off-screen image to paint into, plus the Gaussian blur and the cached drop shadow
 * built on it. A caller draws through painter(), then masks, blurs or draws the layer, and each of
 * these steps first ends the open painter. Sizes, paths and sigmas given to the layer are logical
 * and are scaled by the device pixel ratio, whereas gaussianBlurred() works in raw image pixels.
 * paintElevationShadow() runs the whole sequence once per shape key and afterwards draws the
 * stored image.
 */
#include "widgets/paint_layer.h"

#include <QCache>
#include <QHashFunctions>
#include <QtMath>

#include <cmath>
#include <vector>

#include "zandel_ui_kit/zandel_theme.h"

namespace zandel {

// The pixel size is rounded and kept at 1 by 1 or more, because an empty size would give a null
// image that no painter can open. For example, 10 by 0 logical pixels at ratio 2 becomes 20 by 1.
PaintLayer::PaintLayer(QSizeF size, qreal devicePixelRatio)
    : image_((size * devicePixelRatio).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied) {
  image_.setDevicePixelRatio(devicePixelRatio);
  image_.fill(Qt::transparent);
}

QPainter& PaintLayer::painter() {
  // Created on first use and then reused, so a transform or pen set through one call is still in
  // force at the next until endPainting() drops the painter.
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setRenderHint(QPainter::Antialiasing);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform);
  }
  return *painter_;
}

void PaintLayer::endPainting() { painter_.reset(); }

void PaintLayer::maskWith(const QPainterPath& path) {
  // An image takes one active painter at a time, so the layer's own must be gone before p opens
  // below.
  endPainting();
  // The mask covers the whole layer: outside the path it is transparent,
  // so DestinationIn clears everything there.
  QImage mask(image_.size(), QImage::Format_ARGB32_Premultiplied);
  mask.setDevicePixelRatio(image_.devicePixelRatio());
  mask.fill(Qt::transparent);
  {
    // The inner scope ends this painter before the mask is drawn as a source.
    QPainter m(&mask);
    m.setRenderHint(QPainter::Antialiasing);
    m.fillPath(path, Qt::color1);  // only the coverage counts
  }
  QPainter p(&image_);
  p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  p.drawImage(QPointF(0, 0), mask);
}

void PaintLayer::blur(qreal sigma) {
  endPainting();
  const qreal dpr = image_.devicePixelRatio();
  // Sigma is converted to image pixels: 2 logical pixels at ratio 1.5 blur with sigma 3. The
  // blurred result is a new image without the ratio, which is why it is set again afterwards.
  image_ = gaussianBlurred(image_, sigma * dpr);
  image_.setDevicePixelRatio(dpr);
}

void PaintLayer::drawOnto(QPainter& target, QPointF topLeft, qreal opacity) {
  endPainting();
  // The opacity multiplies with what the target already has, and the old value is put back for the
  // caller's later drawing.
  const qreal saved = target.opacity();
  target.setOpacity(saved * opacity);
  target.drawImage(topLeft, image_);
  target.setOpacity(saved);
}

const QImage& PaintLayer::image() {
  endPainting();
  return image_;
}

namespace {

// The weights reach three sigma to each side: sigma 1.7 gives radius 6 and 13 entries, with the
// centre at index 6. Sigma must be above zero since it is a divisor; gaussianBlurred() returns
// early for tiny values.
std::vector<float> gaussianKernel(qreal sigma) {
  const int radius = std::max(1, int(std::ceil(sigma * 3)));
  std::vector<float> kernel(size_t(radius * 2 + 1));
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) {
    const double w = std::exp(-(i * i) / (2 * sigma * sigma));
    kernel[size_t(i + radius)] = float(w);
    sum += w;
  }
  // Dividing by the sum makes the weights add up to 1, so evenly coloured areas keep their
  // brightness.
  for (float& w : kernel) w = float(w / sum);
  return kernel;
}

// Cards of one size share one shape, so size and element count tell shapes apart.
struct ShadowKey {
  QSizeF size;
  qreal dpr;
  int elevation;
  int elements;
  friend bool operator==(const ShadowKey&, const ShadowKey&) = default;
};

size_t qHash(const ShadowKey& key, size_t seed = 0) {
  return qHashMulti(seed, key.size.width(), key.size.height(), key.dpr, key.elevation, key.elements);
}

}  // namespace

QImage gaussianBlurred(const QImage& image, qreal sigma) {
  QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (sigma <= 0.01 || source.isNull()) return source;
  const std::vector<float> kernel = gaussianKernel(sigma);
  const int radius = int(kernel.size() / 2);
  const int w = source.width();
  const int h = source.height();
  // Across the rows into floats (no rounding between the passes), then down
  // the columns into the result.
  std::vector<float> across(size_t(w) * size_t(h) * 4, 0.0f);
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      float* out = &across[(size_t(y) * size_t(w) + size_t(x)) * 4];
      // The kernel is cut off at the row's ends without reweighting, so whatever lies outside
      // counts as transparent and the edges fade. At x = 0 with radius 6, k runs from 0 to 6.
      for (int k = std::max(-radius, -x); k <= std::min(radius, w - 1 - x); ++k) {
        const QRgb px = line[x + k];
        const float weight = kernel[size_t(k + radius)];
        // Premultiplied channels can be averaged directly; with straight alpha, the colour of
        // transparent pixels would bleed into the result.
        out[0] += qAlpha(px) * weight;
        out[1] += qRed(px) * weight;
        out[2] += qGreen(px) * weight;
        out[3] += qBlue(px) * weight;
      }
    }
  }
  QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < w; ++x) {
      float sum[4] = {0, 0, 0, 0};
      for (int k = std::max(-radius, -y); k <= std::min(radius, h - 1 - y); ++k) {
        const float* in = &across[(size_t(y + k) * size_t(w) + size_t(x)) * 4];
        const float weight = kernel[size_t(k + radius)];
        for (int c = 0; c < 4; ++c) sum[c] += in[c] * weight;
      }
      const auto channel = [](float v) { return std::clamp(qRound(v), 0, 255); };
      line[x] = qRgba(channel(sum[1]), channel(sum[2]), channel(sum[3]), channel(sum[0]));
    }
  }
  return result;
}

void paintElevationShadow(QPainter& painter, const QPainterPath& shape, int elevation) {
  if (elevation <= 0) return;
  // Material's key shadow, roughly: blur and drop grow with the elevation.
  const qreal sigma = 0.8 + elevation * 0.9;
  const qreal drop = elevation <= 1 ? 1.0 : elevation * 0.75;
  const int alpha = std::min(90, 38 + elevation * 8);
  const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QRectF bounds = shape.boundingRect();
  // The room around the shape holds the full reach of the blur plus one pixel. Elevation 4 gives
  // sigma 4.4, drop 3, alpha 70 and margin 15.
  const qreal margin = std::ceil(sigma * 3) + 1;

  // Shared by all callers and limited to 64 images, as each is inserted at cost 1. The cache owns
  // the images and may delete old ones on insert, so the pointer must not be kept beyond this
  // call.
  static QCache<ShadowKey, QImage> cache(64);
  const ShadowKey key{bounds.size(), dpr, elevation, shape.elementCount()};
  QImage* shadow = cache.object(key);
  if (!shadow) {
    PaintLayer layer(bounds.size() + QSizeF(margin * 2, margin * 2), dpr);
    // Moves the shape's top-left corner to (margin, margin), wherever the caller placed it, so one
    // cached image serves equal shapes at different positions.
    layer.painter().translate(margin - bounds.left(), margin - bounds.top());
    QColor shadowColor = QColor::fromRgba(zandelColorScheme().shadow);
    shadowColor.setAlpha(alpha);
    layer.painter().fillPath(shape, shadowColor);
    layer.blur(sigma);
    shadow = new QImage(layer.image());
    cache.insert(key, shadow, 1);
  }
  // Undoes the margin and shifts the shadow down by the drop: bounds starting at (4, 4) with
  // elevation 4 put the image at (-11, -8).
  painter.drawImage(bounds.topLeft() - QPointF(margin, margin - drop), *shadow);
}

}  // namespace zandel
