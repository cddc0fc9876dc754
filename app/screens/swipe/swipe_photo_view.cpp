/*
 * Shows a photo in a child widget whose geometry carries the zoom and pan, recomputed on each zoom
 * change and resize.
 */
#include "screens/swipe/swipe_photo_view.h"

#include <QPainter>

#include "widgets/photo_view/raw_aware_photo_image.h"

namespace zandel {

SwipePhotoView::SwipePhotoView(PhotoDto photo, QWidget* parent) : QWidget(parent) {
  image_ = new RawAwarePhotoImage(std::move(photo), this);
  // Lets presses and drags reach the widgets beneath the image, which handle the gestures.
  image_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SwipePhotoView::setZoom(double scale, QPointF pan) {
  scale_ = scale;
  pan_ = pan;
  place();
}

void SwipePhotoView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void SwipePhotoView::place() {
  const QSizeF grown = QSizeF(size()) * scale_;
  QRectF box(QPointF(), grown);
  // At scale 2 a 400x600 view gives an 800x1200 box, centred and then shifted by the pan.
  box.moveCenter(QRectF(rect()).center() + pan_);
  image_->setGeometry(box.toRect());
}

void SwipePhotoView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
}

}  // namespace zandel
