/*
 * Hosts a PhotoCard inside a grid slot and turns its callbacks into the slot's signals. bind
 * either passes a new decision and selection to the present card or replaces the card, and
 * resizeEvent keeps it as large as the slot.
 */
#include "screens/review/shared_photo_card.h"

namespace zandel {

PhotoCardFactory defaultPhotoCardFactory() {
  return [](QWidget* parent) -> ReviewPhotoCard* { return new SharedPhotoCard(parent); };
}

SharedPhotoCard::SharedPhotoCard(QWidget* parent) : ReviewPhotoCard(parent) {}

void SharedPhotoCard::bind(const PhotoCardState& state) {
  // Compared before state_ is overwritten. These are the values a card receives at construction,
  // so a change in one of them needs a new card; the first bind has no card and builds one as
  // well.
  const bool samePhoto = card_ && state.photo == state_.photo && state.keepOnlyThis == state_.keepOnlyThis &&
                         state.imageHeight == state_.imageHeight && state.contain == state_.contain &&
                         state.hideScreenshotBadge == state_.hideScreenshotBadge &&
                         state.hideQualityBadge == state_.hideQualityBadge;
  state_ = state;
  if (samePhoto) {
    card_->setDecision(state.decision);
    card_->setSelected(state.selected);
    card_->setSelectionMode(state.selectionMode);
    return;
  }
  if (card_) {
    // Hidden at once so that two cards never show together, but deleted later, because bind may be
    // running inside one of the card's own callbacks.
    card_->hide();
    card_->deleteLater();
  }
  PhotoCardCallbacks callbacks;
  // The callbacks hold a guarded pointer, which turns null if the slot is destroyed before they
  // run.
  QPointer<SharedPhotoCard> self(this);
  callbacks.onSelect = [self](bool selected) {
    if (self) emit self->selectRequested(selected);
  };
  callbacks.onAction = [self](PhotoAction action) -> QCoro::Task<> {
    if (self) emit self->actionRequested(action);
    co_return;
  };
  callbacks.onOpen = [self]() -> QCoro::Task<> {
    if (self) emit self->openRequested();
    co_return;
  };
  callbacks.onShiftTap = [self] {
    if (self) emit self->shiftTapped();
  };
  if (state.keepOnlyThis) {
    callbacks.onKeepOnlyThis = [self] {
      if (self) emit self->keepOnlyThisRequested();
    };
  }
  PhotoCardOptions options;
  if (state.imageHeight) options.imageHeight = static_cast<int>(*state.imageHeight);
  options.contain = state.contain;
  options.hideScreenshotBadge = state.hideScreenshotBadge;
  options.hideQualityBadge = state.hideQualityBadge;
  card_ = new PhotoCard(state.photo, state.decision, state.selected, state.selectionMode, std::move(callbacks), options,
                        this);
  // No layout manages the card, so it takes its size here, and a child added to a visible parent
  // stays hidden until shown.
  card_->setGeometry(rect());
  card_->show();
}

void SharedPhotoCard::resizeEvent(QResizeEvent*) {
  if (card_) card_->setGeometry(rect());
}

}  // namespace zandel
