// An offscreen layer for what QPainter cannot do on its own: anti-aliased
// clipping, group opacity and blur. A layer covers a rectangle of the target
// painter's current coordinates at the device's resolution; draw into
// `painter()`, then `drawInto` composites it (optionally masked, blurred and
// faded) where it came from.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <memory>

namespace zandel {

class PaintLayer {
 public:
  // `bounds` is in `target`'s current coordinates; the layer draws with the
  // same transform, so code paints into it as it would into `target`.
  PaintLayer(QPainter& target, const QRectF& bounds);
  ~PaintLayer();
  PaintLayer(const PaintLayer&) = delete;
  PaintLayer& operator=(const PaintLayer&) = delete;

  // Null when the bounds cover no device pixel.
  QPainter* painter() { return painter_.get(); }

  // Keeps only what lies inside `path` (given in the layer's coordinates),
  // with anti-aliased edges.
  void mask(const QPainterPath& path);
  // A Gaussian blur of `sigma` in the layer's units (scaled to pixels).
  void blur(double sigma);
  // Ends painting and draws the layer onto the target at `opacity`.
  void drawInto(QPainter& target, double opacity = 1.0);

  const QImage& image() const { return image_; }

 private:
  void endPainting();

  QImage image_;
  QPoint origin_;  // device pixels
  double devicePixelRatio_ = 1;
  double unitScale_ = 1;  // device pixels per layer unit
  QTransform toDevice_;
  std::unique_ptr<QPainter> painter_;
};

// Separable Gaussian blur of a premultiplied ARGB32 image in place; sigma in
// pixels, edges treated as transparent.
void gaussianBlur(QImage& image, double sigma);

}  // namespace zandel
