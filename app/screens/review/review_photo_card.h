// What the review's grids need of a photo card: bind it to a photo's state
// and hear the person's clicks. The grids recycle cards, so a card is bound
// again and again to other photos.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "services/photos/photo_action.h"
#include "wire/photo_dto.h"

namespace zandel {

struct PhotoCardState {
  PhotoDto photo;
  std::optional<PhotoAction> decision;
  bool selected = false;
  bool selectionMode = false;
  bool keepOnlyThis = false;  // shows the keep-only-this button
  std::optional<double> imageHeight;
  bool contain = false;
  bool hideScreenshotBadge = false;
  bool hideQualityBadge = false;
};

class ReviewPhotoCard : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;
  virtual void bind(const PhotoCardState& state) = 0;
  virtual const PhotoCardState& state() const = 0;

 signals:
  void selectRequested(bool selected);
  void actionRequested(zandel::PhotoAction action);
  void openRequested();
  void shiftTapped();
  void keepOnlyThisRequested();
};

using PhotoCardFactory = std::function<ReviewPhotoCard*(QWidget* parent)>;

// The shared photo card in a recyclable slot.
PhotoCardFactory defaultPhotoCardFactory();

}  // namespace zandel
