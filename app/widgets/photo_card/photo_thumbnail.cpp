#include "widgets/photo_card/photo_thumbnail.h"

#include <QPainter>

#include <cmath>

#include "services/photos/raw_files.h"
#include "widgets/image_slot.h"
#include "widgets/paint_layer.h"
#include "widgets/widget_colors.h"
#include "zandel_ui_kit/material_icon.h"

namespace zandel {

namespace {

// Sharp copies are asked in steps of this many pixels, so a card that is
// resized a little keeps its copy and the cache its key.
constexpr int kSharpStep = 64;

int stepUp(double pixels) { return std::max(kSharpStep, int(std::ceil(pixels / kSharpStep)) * kSharpStep); }

}  // namespace

PhotoThumbnail::PhotoThumbnail(const QString& path, ImageFit fit, QWidget* parent)
    : QWidget(parent), fit_(fit), slot_(new ImageSlot(this)), sharp_(new ImageSlot(this)) {
  sharp_->setPriority(LoadPriority::background);
  // Cards that scroll past never ask: only one still on screen a moment
  // after its thumbnail is there.
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, &PhotoThumbnail::askForSharperCopy);
  connect(slot_, &ImageSlot::changed, this, [this] { sharpenIfSmall(); });
  // A sharp copy that fails leaves the thumbnail (or the last copy) shown.
  connect(sharp_, &ImageSlot::changed, this, [this](ImageSlot::State state) {
    if (state == ImageSlot::State::ready) lastSharp_ = sharp_->image();
  });
  setPath(path);
}

void PhotoThumbnail::setPath(const QString& path, const QString& photo) {
  if (path != path_ || photo != photo_) {
    sharp_->clear();
    lastSharp_ = QImage();
  }
  path_ = path;
  photo_ = photo;
  slot_->setKey(ImageKey::atWidth(path, kDecodeWidth));
  sharpenIfSmall();
}

bool PhotoThumbnail::isSharp() const { return !lastSharp_.isNull(); }

const QImage& PhotoThumbnail::shownImage() const { return isSharp() && !isBroken() ? lastSharp_ : slot_->image(); }

std::optional<QSize> PhotoThumbnail::sharpBound() const {
  if (photo_.isEmpty() || slot_->state() != ImageSlot::State::ready || size().isEmpty()) return std::nullopt;
  const QImage& thumbnail = slot_->image();
  // A thumbnail with no side at the decode width is the whole photo already.
  if (std::max(thumbnail.width(), thumbnail.height()) < kDecodeWidth) return std::nullopt;
  const QSizeF shown =
      QSizeF(thumbnail.size())
          .scaled(QSizeF(size()), fit_ == ImageFit::cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio) *
      devicePixelRatioF();
  // Drawn at most a few per cent larger than it is: sharp enough.
  if (shown.width() <= thumbnail.width() * 1.05 && shown.height() <= thumbnail.height() * 1.05) return std::nullopt;
  return QSize(stepUp(shown.width()), stepUp(shown.height()));
}

bool PhotoThumbnail::needsSharperCopy() const {
  const std::optional<QSize> bound = sharpBound();
  if (!bound) return false;
  // A copy asked at this size or larger serves; a larger one is asked for
  // while the last copy shows.
  return !sharp_->hasKey() || sharp_->key().bound.width() < bound->width() ||
         sharp_->key().bound.height() < bound->height();
}

void PhotoThumbnail::sharpenIfSmall() {
  if (needsSharperCopy()) {
    settle_.start();
  } else {
    settle_.stop();
  }
}

void PhotoThumbnail::askForSharperCopy() {
  if (!isVisible() || !needsSharperCopy()) return;
  const ImageSource source = isRawExtension(photo_) ? ImageSource::rawPreview : ImageSource::file;
  sharp_->setKey(ImageKey::within(photo_, *sharpBound(), source));
}

void PhotoThumbnail::resizeEvent(QResizeEvent*) { sharpenIfSmall(); }

void PhotoThumbnail::showEvent(QShowEvent*) { sharpenIfSmall(); }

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
  const QImage& image = shownImage();
  // Moved to a screen of another pixel ratio: the copy may fall short now.
  if (dpr != composedKey_.dpr && composedKey_.dpr != 0) {
    QMetaObject::invokeMethod(this, &PhotoThumbnail::sharpenIfSmall, Qt::QueuedConnection);
  }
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
