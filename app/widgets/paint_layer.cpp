#include "widgets/paint_layer.h"

#include <QPaintDevice>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zandel {

PaintLayer::PaintLayer(QPainter& target, const QRectF& bounds) {
  QPaintDevice* device = target.device();
  devicePixelRatio_ = device ? device->devicePixelRatioF() : 1.0;
  // The combined transform already holds the device's pixel ratio.
  const QTransform logicalToDevice = target.combinedTransform();
  const QRect deviceRect = logicalToDevice.mapRect(bounds).toAlignedRect();
  if (deviceRect.isEmpty()) return;
  origin_ = deviceRect.topLeft();
  image_ = QImage(deviceRect.size(), QImage::Format_ARGB32_Premultiplied);
  image_.fill(Qt::transparent);
  toDevice_ = logicalToDevice * QTransform::fromTranslate(-origin_.x(), -origin_.y());
  unitScale_ = std::sqrt(std::abs(toDevice_.determinant()));
  painter_ = std::make_unique<QPainter>(&image_);
  painter_->setRenderHints(target.renderHints());
  painter_->setTransform(toDevice_);
}

PaintLayer::~PaintLayer() = default;

void PaintLayer::endPainting() {
  if (painter_ && painter_->isActive()) painter_->end();
}

void PaintLayer::mask(const QPainterPath& path) {
  if (image_.isNull()) return;
  QPainter* p = painter_.get();
  p->save();
  p->setTransform(toDevice_);
  // Keep the inside: clear what the inverted path covers, anti-aliased.
  QPainterPath outside;
  outside.addRect(toDevice_.inverted().mapRect(QRectF(image_.rect()).adjusted(-2, -2, 2, 2)));
  outside = outside.subtracted(path);
  p->setRenderHint(QPainter::Antialiasing);
  p->setCompositionMode(QPainter::CompositionMode_DestinationOut);
  p->setPen(Qt::NoPen);
  p->fillPath(outside, Qt::black);
  p->restore();
}

void PaintLayer::blur(double sigma) {
  if (image_.isNull() || sigma <= 0) return;
  endPainting();
  const double pixels = sigma * unitScale_;
  if (pixels >= 2 && image_.width() >= 8 && image_.height() >= 8) {
    // A wide blur keeps no fine detail: blurring at half size costs an
    // eighth and looks the same.
    QImage half = image_.scaled(image_.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    gaussianBlur(half, pixels / 2);
    image_ = half.scaled(image_.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  } else {
    gaussianBlur(image_, pixels);
  }
  painter_ = std::make_unique<QPainter>(&image_);
  painter_->setRenderHint(QPainter::Antialiasing);
  painter_->setTransform(toDevice_);
}

void PaintLayer::drawInto(QPainter& target, double opacity) {
  endPainting();
  if (image_.isNull() || opacity <= 0) return;
  target.save();
  target.resetTransform();
  target.setOpacity(target.opacity() * std::min(opacity, 1.0));
  const double r = devicePixelRatio_;
  target.drawImage(QRectF(origin_.x() / r, origin_.y() / r, image_.width() / r, image_.height() / r), image_);
  target.restore();
}

void gaussianBlur(QImage& image, double sigma) {
  if (sigma <= 0.05 || image.isNull()) return;
  if (image.format() != QImage::Format_ARGB32_Premultiplied)
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int radius = std::max(1, static_cast<int>(std::ceil(sigma * 3)));
  std::vector<float> kernel(2 * radius + 1);
  float sum = 0;
  for (int i = -radius; i <= radius; ++i) {
    kernel[i + radius] = std::exp(-(i * i) / (2.0f * static_cast<float>(sigma * sigma)));
    sum += kernel[i + radius];
  }
  for (float& k : kernel) k /= sum;

  const int w = image.width();
  const int h = image.height();
  std::vector<float> buffer(static_cast<size_t>(w) * h * 4);
  // Horizontal pass into the float buffer.
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      float a = 0, r = 0, g = 0, b = 0;
      const int from = std::max(-radius, -x);
      const int to = std::min(radius, w - 1 - x);
      for (int i = from; i <= to; ++i) {
        const QRgb px = row[x + i];
        const float k = kernel[i + radius];
        a += k * qAlpha(px);
        r += k * qRed(px);
        g += k * qGreen(px);
        b += k * qBlue(px);
      }
      float* out = &buffer[(static_cast<size_t>(y) * w + x) * 4];
      out[0] = a;
      out[1] = r;
      out[2] = g;
      out[3] = b;
    }
  }
  // Vertical pass back into the image.
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    const int from = std::max(-radius, -y);
    const int to = std::min(radius, h - 1 - y);
    for (int x = 0; x < w; ++x) {
      float a = 0, r = 0, g = 0, b = 0;
      for (int i = from; i <= to; ++i) {
        const float* in = &buffer[(static_cast<size_t>(y + i) * w + x) * 4];
        const float k = kernel[i + radius];
        a += k * in[0];
        r += k * in[1];
        g += k * in[2];
        b += k * in[3];
      }
      const auto clampByte = [](float v) { return std::clamp(static_cast<int>(v + 0.5f), 0, 255); };
      const int alpha = clampByte(a);
      row[x] =
          qRgba(std::min(clampByte(r), alpha), std::min(clampByte(g), alpha), std::min(clampByte(b), alpha), alpha);
    }
  }
}

}  // namespace zandel
