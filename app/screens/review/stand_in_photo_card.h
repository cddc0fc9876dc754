// A plain photo card for the review's grids: thumbnail with its decision
// wash, border and badges, a selection check on hover, and the keep, delete
// and keep-only-this buttons. Stands in for the shared photo card.
#pragma once

#include <QPixmap>
#include <QToolButton>

#include "screens/review/review_photo_card.h"

namespace zandel {

class StandInPhotoCard : public ReviewPhotoCard {
  Q_OBJECT

 public:
  static constexpr int kButtonRowHeight = 40;

  explicit StandInPhotoCard(QWidget* parent = nullptr);
  void bind(const PhotoCardState& state) override;
  const PhotoCardState& state() const override { return state_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void layoutChildren();
  void updateButtons();
  QString thumbPath() const;

  // The thumbnail scaled to the image area once, not on every paint.
  QPixmap scaled_;
  QString scaledPath_;
  QSize scaledFor_;
  PhotoCardState state_;
  QWidget* imageArea_;
  QToolButton* keep_;
  QToolButton* delete_;
  QToolButton* keepOnly_;
  bool hovered_ = false;
};

}  // namespace zandel
