#include "screens/swipe/swipe_photo_view.h"

#include <QCoro/QCoroFuture>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QtConcurrent>

#include "services/core/async.h"

namespace zandel {
namespace {

// Decodes at about the size shown: never the full resolution of a large photo.
QImage decodeFitting(const QString& path, QSize box) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  QSize size = reader.size();
  if (size.isValid() && !box.isEmpty()) {
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
    const QSize fitted = size.scaled(box, Qt::KeepAspectRatio);
    if (fitted.width() < size.width()) {
      QSize scaled = fitted;
      if (reader.transformation() & QImageIOHandler::TransformationRotate90) scaled.transpose();
      reader.setScaledSize(scaled);
    }
  }
  return reader.read();
}

}  // namespace

SwipePhotoView::SwipePhotoView(PhotoDto photo, QWidget* parent) : QWidget(parent), photo_(std::move(photo)) {
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void SwipePhotoView::setZoom(double scale, QPointF pan) {
  scale_ = scale;
  pan_ = pan;
  update();
}

void SwipePhotoView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  load();
}

void SwipePhotoView::load() {
  if (loading_ || !image_.isNull() || failed_) return;
  loading_ = true;
  // Room for zooming in: twice the shown size, at the screen's pixel ratio.
  const QSize box = (size().isEmpty() ? QSize(1600, 1200) : size() * 2) * devicePixelRatioF();
  const QString path = QString::fromStdString(photo_.path);
  spawnDetached(
      [](QPointer<SwipePhotoView> self, QString path, QSize box) -> QCoro::Task<> {
        QFuture<QImage> decoding = QtConcurrent::run(decodeFitting, path, box);
        QImage image = co_await decoding;
        if (!self) co_return;
        self->loading_ = false;
        self->failed_ = image.isNull();
        self->image_ = std::move(image);
        self->update();
      }(QPointer<SwipePhotoView>(this), path, box),
      QStringLiteral("swipe_photo"));
}

void SwipePhotoView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  if (image_.isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QSizeF fitted = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
  QRectF target(QPointF(), fitted);
  target.moveCenter(QRectF(rect()).center());
  painter.translate(pan_);
  painter.translate(QRectF(rect()).center());
  painter.scale(scale_, scale_);
  painter.translate(-QRectF(rect()).center());
  painter.drawImage(target, image_);
}

}  // namespace zandel
