/*
 * Moves one view's image through empty, loading, ready and failed. `setKey` answers from the
 * loader's cache or calls `ask`, which requests only while the view is visible; the event filter
 * on the view asks on show and cancels on hide. `apply` stores a result, repaints the view and
 * emits `changed`.
 */
#include "widgets/image_slot.h"

#include <QEvent>

namespace zandel {

ImageSlot::ImageSlot(QWidget* view, ImageLoader* loader)
    : QObject(view), view_(view), loader_(loader ? loader : &ImageLoader::instance()) {
  view_->installEventFilter(this);
}

void ImageSlot::setKey(const ImageKey& key, ImageBytesSource bytes) {
  // This also means that a failed key is not tried again until `clear` or another key comes first.
  if (hasKey_ && key == key_) return;
  request_.cancel();
  key_ = key;
  hasKey_ = true;
  bytes_ = std::move(bytes);
  image_ = QImage();
  state_ = State::empty;
  if (auto hit = loader_->cached(key_)) {
    apply(*hit);
    return;
  }
  ask();
  emit changed(state_);
}

void ImageSlot::clear() {
  request_.cancel();
  hasKey_ = false;
  key_ = {};
  bytes_ = {};
  image_ = QImage();
  state_ = State::empty;
  view_->update();
  emit changed(state_);
}

void ImageSlot::ask() {
  if (!hasKey_ || state_ == State::ready || state_ == State::failed || request_.pending()) return;
  if (!view_->isVisible()) {
    state_ = State::empty;
    return;
  }
  state_ = State::loading;
  request_ = loader_->request(
      key_, [this](const DecodedImage& result) { apply(result); }, bytes_, priority_);
}

void ImageSlot::apply(const DecodedImage& result) {
  image_ = result.image;
  state_ = result.ok() ? State::ready : State::failed;
  view_->update();
  emit changed(state_);
}

bool ImageSlot::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_) {
    if (event->type() == QEvent::Show) {
      if (state_ == State::empty) {
        ask();
        if (state_ == State::loading) emit changed(state_);
      }
    } else if (event->type() == QEvent::Hide) {
      if (request_.pending()) {
        request_.cancel();
        // Back to empty, because the next show calls `ask` only from that state.
        state_ = State::empty;
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zandel
