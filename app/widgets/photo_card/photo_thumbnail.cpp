#include "widgets/photo_card/photo_thumbnail.h"

#include <QPainter>

#include "widgets/image_loader/image_slot.h"
#include "widgets/paint_layer.h"
#include "widgets/widget_colors.h"
#include "zandel_ui_kit/material_icon.h"

namespace zandel {

PhotoThumbnail::PhotoThumbnail(const QString& path, ImageFit fit, QWidget* parent)
    : QWidget(parent), fit_(fit), slot_(new ImageSlot(this)) {
  setPath(path);
}

void PhotoThumbnail::setPath(const QString& path) {
  path_ = path;
  slot_->setKey(ImageKey::atWidth(path, kDecodeWidth));
}

void PhotoThumbnail::setImageOpacity(qreal opacity) {
  if (qFuzzyCompare(opacity_, opacity)) return;
  opacity_ = opacity;
  update();
}

void PhotoThumbnail::setClipShape(const QPainterPath& shape) {
  clip_ = shape;
  ++clipVersion_;
  update();
}

bool PhotoThumbnail::isBroken() const { return slot_->state() == ImageSlot::State::failed; }
bool PhotoThumbnail::hasImage() const { return slot_->state() == ImageSlot::State::ready; }

void PhotoThumbnail::drawFitted(QPainter& painter, const QImage& image, const QRectF& box, ImageFit fit) {
  if (image.isNull() || box.isEmpty()) return;
  const QSizeF natural = image.size();
  QSizeF shown =
      natural.scaled(box.size(), fit == ImageFit::cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
  const QRectF target(box.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (fit == ImageFit::cover) painter.setClipRect(box, Qt::IntersectClip);
  painter.drawImage(target, image);
  painter.restore();
}

void PhotoThumbnail::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const qreal dpr = devicePixelRatioF();
  const bool broken = isBroken();
  const QImage& image = slot_->image();
  // The cut-out image is kept until the image, size, shape or theme change: a
  // repaint of the grid composes nothing, and the opacity applies when drawn.
  const ComposedKey key{broken, broken && isDarkPalette(this), image.cacheKey(), size(), dpr, clipVersion_};
  if (key != composedKey_) {
    const QRectF box = rect();
    PaintLayer layer(box.size(), dpr);
    QPainter& p = layer.painter();
    if (broken) {
      const ColorScheme& scheme = colorSchemeOf(this);
      p.fillRect(box, schemeColor(scheme.surfaceContainerHighest));
      const QRectF icon(box.center() - QPointF(kBrokenIconSize / 2.0, kBrokenIconSize / 2.0),
                        QSizeF(kBrokenIconSize, kBrokenIconSize));
      paintMaterialIcon(p, MaterialIcon::brokenImage, icon, schemeColor(scheme.onSurfaceVariant));
    } else {
      drawFitted(p, image, box, fit_);
    }
    if (!clip_.isEmpty()) layer.maskWith(clip_);
    composed_ = layer.image();
    composedKey_ = key;
  }
  const qreal saved = painter.opacity();
  painter.setOpacity(broken ? 1.0 : opacity_);
  painter.drawImage(QPointF(0, 0), composed_);
  painter.setOpacity(saved);
}

}  // namespace zandel
