// The photo layer of the swipe card: the photo fitted inside (RAW previews,
// placeholders and the broken state as every full view shows them), zoomed
// about its centre and then moved by the pan. Zooming grows the photo's box
// inside this clipping layer, so the full image is never decoded again.
#pragma once

#include <QPointF>
#include <QWidget>

#include "wire/photo_dto.h"

namespace zandel {

class RawAwarePhotoImage;

class SwipePhotoView : public QWidget {
  Q_OBJECT

 public:
  explicit SwipePhotoView(PhotoDto photo, QWidget* parent = nullptr);

  void setZoom(double scale, QPointF pan);
  double scale() const { return scale_; }
  QPointF pan() const { return pan_; }
  RawAwarePhotoImage* image() const { return image_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void place();

  RawAwarePhotoImage* image_ = nullptr;
  double scale_ = 1;
  QPointF pan_;
};

}  // namespace zandel
