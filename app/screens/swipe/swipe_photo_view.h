// The photo layer of the swipe card: the photo fitted inside, zoomed about its
// centre and then moved by the pan. Decoding runs off the UI thread.
#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

#include "wire/photo_dto.h"

namespace zandel {

class SwipePhotoView : public QWidget {
  Q_OBJECT

 public:
  explicit SwipePhotoView(PhotoDto photo, QWidget* parent = nullptr);

  void setZoom(double scale, QPointF pan);
  double scale() const { return scale_; }
  QPointF pan() const { return pan_; }
  bool hasImage() const { return !image_.isNull(); }
  bool failed() const { return failed_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void load();

  PhotoDto photo_;
  QImage image_;
  bool loading_ = false;
  bool failed_ = false;
  double scale_ = 1;
  QPointF pan_;
};

}  // namespace zandel
