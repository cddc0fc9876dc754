/*
 * Checks painting by reading pixels back. The blur is compared with a direct calculation, the
 * layer is followed from drawing through masking to being drawn on a target, and the delete icon
 * is judged by how many pixels it covers.
 */
#include "widgets/paint_layer.h"

#include <gtest/gtest.h>

#include <QPainterPath>

#include <cmath>

#include "widgets/locked_delete_icon.h"

namespace zandel {
namespace {

// The slow, obvious 2-D Gaussian of one opaque white pixel at `centre`.
double referenceAlpha(int x, int y, QPoint centre, double sigma) {
  // The kernel is cut off at three sigma, so sigma 2 reaches 6 pixels each way. The weights are
  // summed along one axis only; the two-dimensional sum is that value squared, hence the division
  // by norm twice.
  const int radius = int(std::ceil(sigma * 3));
  double norm = 0;
  for (int i = -radius; i <= radius; ++i) norm += std::exp(-(i * i) / (2 * sigma * sigma));
  const int dx = x - centre.x();
  const int dy = y - centre.y();
  if (std::abs(dx) > radius || std::abs(dy) > radius) return 0;
  return 255 * std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma)) / (norm * norm);
}

TEST(PaintLayerTest, TheBlurMatchesATwoDimensionalGaussian) {
  QImage dot(21, 21, QImage::Format_ARGB32_Premultiplied);
  dot.fill(Qt::transparent);
  dot.setPixel(10, 10, qRgba(255, 255, 255, 255));
  const double sigma = 2.0;
  const QImage blurred = gaussianBlurred(dot, sigma);
  double total = 0;
  double referenceTotal = 0;
  for (int y = 0; y < 21; ++y) {
    for (int x = 0; x < 21; ++x) {
      const int alpha = qAlpha(blurred.pixel(x, y));
      total += alpha;
      // Rounded per pixel like the stored alpha, so that both totals lose the same fractions.
      referenceTotal += std::round(referenceAlpha(x, y, {10, 10}, sigma));
      EXPECT_NEAR(alpha, referenceAlpha(x, y, {10, 10}, sigma), 1.0) << x << "," << y;
    }
  }
  // Nothing gained or lost but what 8-bit pixels cannot hold.
  EXPECT_NEAR(total, referenceTotal, 3);
}

TEST(PaintLayerTest, AMaskKeepsTheInsideWithSoftEdgesAndOpacityScalesTheDrawing) {
  PaintLayer layer(QSizeF(40, 40), 1.0);
  layer.painter().fillRect(QRectF(0, 0, 40, 40), Qt::red);
  QPainterPath circle;
  circle.addEllipse(QPointF(20, 20), 15, 15);
  // The mask acts on what is already drawn, so the fill has to come first.
  layer.maskWith(circle);
  const QImage& masked = layer.image();
  EXPECT_EQ(qAlpha(masked.pixel(20, 20)), 255);
  EXPECT_EQ(qAlpha(masked.pixel(1, 1)), 0);
  bool softEdge = false;
  for (int x = 0; x < 40; ++x) {
    const int a = qAlpha(masked.pixel(x, 20));
    softEdge = softEdge || (a > 0 && a < 255);
  }
  EXPECT_TRUE(softEdge);

  QImage target(40, 40, QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::transparent);
  {
    // The block ends the painter before the target is read.
    QPainter painter(&target);
    layer.drawOnto(painter, {0, 0}, 0.5);
  }
  // Half of 255 is 127.5, so either neighbour is accepted.
  EXPECT_NEAR(qAlpha(target.pixel(20, 20)), 128, 1);
}

TEST(LockedDeleteIconTest, PendingFillsTheCan) {
  const auto inked = [](bool pending) {
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    LockedDeleteIcon::paint(painter, QRectF(0, 0, 48, 48), pending, Qt::red);
    painter.end();
    int count = 0;
    for (int y = 0; y < 48; ++y) {
      // Counts pixels more than half opaque, which leaves out the faint edges of smoothed lines.
      for (int x = 0; x < 48; ++x) count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    }
    return count;
  };
  EXPECT_GT(inked(true), inked(false));
  EXPECT_GT(inked(false), 0);
}

}  // namespace
}  // namespace zandel
