// The image area of a photo card: the thumbnail, the red wash of a photo
// marked for deletion, the selection check box and the badges; turns clicks,
// modifier clicks and long presses into the card's callbacks. From the
// keyboard it is a button that opens the photo (Space, Enter); Ctrl with
// Space or Enter selects it and Shift selects up to it, as with clicks.
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "widgets/format_badge.h"
#include "widgets/photo_card/photo_thumbnail.h"
#include "zandel_ui_kit/material_icon.h"

namespace zandel {

class PhotoCard;

// A check box on a dark translucent circle.
class PhotoCardCheckbox : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kSide = 30;
  explicit PhotoCardCheckbox(QWidget* parent = nullptr);
  QSize sizeHint() const override { return QSize(kSide, kSide); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A symbol in the over-photo colour on a circle filled with a colour role,
// with a tooltip.
class PhotoCardBadge : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSide = 22;
  PhotoCardBadge(MaterialIcon icon, ColorRole fill, const QString& tooltip, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  MaterialIcon icon_;
  ColorRole fill_;
};

class PhotoCardImageArea : public QAbstractButton {
  Q_OBJECT

 public:
  explicit PhotoCardImageArea(PhotoCard* card);

  void refresh();
  PhotoThumbnail* thumbnail() const { return thumbnail_; }
  void setClipShape(const QPainterPath& shape);

  static void setLongPressMsForTesting(int ms);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void place();
  void open();

  PhotoCard* card_;
  PhotoThumbnail* thumbnail_;
  QWidget* wash_;
  PhotoCardCheckbox* checkbox_;
  PhotoCardBadge* keeperBadge_ = nullptr;
  PhotoCardBadge* qualityBadge_ = nullptr;
  PhotoCardBadge* screenshotBadge_ = nullptr;
  FormatBadge* formatLabel_ = nullptr;
  QTimer longPress_;
  bool pressed_ = false;
  bool longPressed_ = false;
  bool hovered_ = false;
};

}  // namespace zandel
