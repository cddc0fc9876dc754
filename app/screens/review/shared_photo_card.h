// The grids' slot for the shared photo card: the card is made afresh when
// the slot is bound to another photo and updated in place when only its
// decision or selection changed.
#pragma once

#include <QPointer>

#include "screens/review/review_photo_card.h"
#include "widgets/photo_card/photo_action_buttons.h"
#include "widgets/photo_card/photo_card.h"

namespace zandel {

// What the card adds under a fixed-height image: its insets and the buttons.
inline constexpr int kReviewCardExtraHeight = 2 * (PhotoCard::kShadowMargin + 2) + SymbolButton::kMinSide;

class SharedPhotoCard : public ReviewPhotoCard {
  Q_OBJECT

 public:
  explicit SharedPhotoCard(QWidget* parent = nullptr);
  void bind(const PhotoCardState& state) override;
  const PhotoCardState& state() const override { return state_; }
  PhotoCard* card() const { return card_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  PhotoCardState state_;
  QPointer<PhotoCard> card_;
};

}  // namespace zandel
