// A layer to paint into before it reaches the screen: a premultiplied image
// at the device pixel ratio, which can be masked by an anti-aliased path,
// blurred (separable Gaussian) and drawn with an opacity. Shadows of cards,
// rounded clipping of photos and the keeper scene's soft shapes use it.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>

#include <memory>

namespace zandel {

class PaintLayer {
 public:
  // A transparent layer of `size` logical pixels.
  PaintLayer(QSizeF size, qreal devicePixelRatio);

  // A painter on the layer in logical coordinates, anti-aliased; end it
  // (or let it go) before masking, blurring or drawing the layer.
  QPainter& painter();
  void endPainting();

  // Keeps only what lies inside `path` (logical coordinates), with soft edges.
  void maskWith(const QPainterPath& path);
  // Gaussian blur with standard deviation `sigma` in logical pixels.
  void blur(qreal sigma);
  // Draws the layer with its top-left corner at `topLeft`.
  void drawOnto(QPainter& target, QPointF topLeft, qreal opacity = 1.0);

  const QImage& image();

 private:
  QImage image_;
  std::unique_ptr<QPainter> painter_;
};

// The Gaussian blur of a premultiplied ARGB image: a horizontal then a
// vertical pass of a kernel 3 sigma wide on each side, edges clamped to
// transparent. `sigma` is in image pixels.
QImage gaussianBlurred(const QImage& image, qreal sigma);

// A soft drop shadow of `shape` at Material's elevation `elevation` (1 to 5),
// painted under the shape; cached per shape size, elevation and pixel ratio.
void paintElevationShadow(QPainter& painter, const QPainterPath& shape, int elevation);

}  // namespace zandel
