#include "widgets/paint_layer.h"

#include <QCache>
#include <QtMath>

#include <cmath>
#include <vector>

namespace zandel {

PaintLayer::PaintLayer(QSizeF size, qreal devicePixelRatio)
    : image_((size * devicePixelRatio).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied) {
  image_.setDevicePixelRatio(devicePixelRatio);
  image_.fill(Qt::transparent);
}

QPainter& PaintLayer::painter() {
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setRenderHint(QPainter::Antialiasing);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform);
  }
  return *painter_;
}

void PaintLayer::endPainting() { painter_.reset(); }

void PaintLayer::maskWith(const QPainterPath& path) {
  endPainting();
  QPainter p(&image_);
  p.setRenderHint(QPainter::Antialiasing);
  p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  p.fillPath(path, Qt::black);
}

void PaintLayer::blur(qreal sigma) {
  endPainting();
  const qreal dpr = image_.devicePixelRatio();
  image_ = gaussianBlurred(image_, sigma * dpr);
  image_.setDevicePixelRatio(dpr);
}

void PaintLayer::drawOnto(QPainter& target, QPointF topLeft, qreal opacity) {
  endPainting();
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

std::vector<float> gaussianKernel(qreal sigma) {
  const int radius = std::max(1, int(std::ceil(sigma * 3)));
  std::vector<float> kernel(size_t(radius * 2 + 1));
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) {
    const double w = std::exp(-(i * i) / (2 * sigma * sigma));
    kernel[size_t(i + radius)] = float(w);
    sum += w;
  }
  for (float& w : kernel) w = float(w / sum);
  return kernel;
}

// One pass along rows (`horizontal`) or columns, from `in` into `out`.
void blurPass(const QImage& in, QImage& out, const std::vector<float>& kernel, bool horizontal) {
  const int radius = int(kernel.size() / 2);
  const int w = in.width();
  const int h = in.height();
  for (int y = 0; y < h; ++y) {
    auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      float a = 0, r = 0, g = 0, b = 0;
      for (int k = -radius; k <= radius; ++k) {
        const int sx = horizontal ? x + k : x;
        const int sy = horizontal ? y : y + k;
        if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
        const QRgb px = reinterpret_cast<const QRgb*>(in.constScanLine(sy))[sx];
        const float weight = kernel[size_t(k + radius)];
        a += qAlpha(px) * weight;
        r += qRed(px) * weight;
        g += qGreen(px) * weight;
        b += qBlue(px) * weight;
      }
      dst[x] = qRgba(qRound(r), qRound(g), qRound(b), qRound(a));
    }
  }
}

}  // namespace

QImage gaussianBlurred(const QImage& image, qreal sigma) {
  QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (sigma <= 0.01 || source.isNull()) return source;
  const std::vector<float> kernel = gaussianKernel(sigma);
  QImage across(source.size(), QImage::Format_ARGB32_Premultiplied);
  blurPass(source, across, kernel, true);
  QImage down(source.size(), QImage::Format_ARGB32_Premultiplied);
  blurPass(across, down, kernel, false);
  return down;
}

void paintElevationShadow(QPainter& painter, const QPainterPath& shape, int elevation) {
  if (elevation <= 0) return;
  // Material's key shadow, roughly: blur and drop grow with the elevation.
  const qreal sigma = 0.8 + elevation * 0.9;
  const qreal drop = elevation <= 1 ? 1.0 : elevation * 0.75;
  const int alpha = std::min(90, 38 + elevation * 8);
  const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QRectF bounds = shape.boundingRect();
  const qreal margin = std::ceil(sigma * 3) + 1;

  static QCache<QString, QImage> cache(64);
  // Cards of one size share one shape, so size and element count tell shapes apart.
  const QString key = QStringLiteral("%1x%2@%3/%4/%5")
                          .arg(bounds.width())
                          .arg(bounds.height())
                          .arg(dpr)
                          .arg(elevation)
                          .arg(shape.elementCount());
  QImage* shadow = cache.object(key);
  if (!shadow) {
    PaintLayer layer(bounds.size() + QSizeF(margin * 2, margin * 2), dpr);
    layer.painter().translate(margin - bounds.left(), margin - bounds.top());
    layer.painter().fillPath(shape, QColor(0, 0, 0, alpha));
    layer.blur(sigma);
    shadow = new QImage(layer.image());
    cache.insert(key, shadow, 1);
  }
  painter.drawImage(bounds.topLeft() - QPointF(margin, margin - drop), *shadow);
}

}  // namespace zandel
