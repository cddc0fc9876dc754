// The image one view shows: asks the loader for a key, keeps the answer and
// repaints the view. The request is dropped while the view is hidden and
// asked again when it shows, so views that left the screen cost nothing.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "services/image_loader/image_loader.h"

namespace zandel {

class ImageSlot : public QObject {
  Q_OBJECT

 public:
  enum class State { empty, loading, ready, failed };

  // `view` is repainted on every change and owns the slot.
  explicit ImageSlot(QWidget* view, ImageLoader* loader = nullptr);

  // Shows the cached image at once, else loads it (only while the view is
  // visible). The same key again changes nothing.
  void setKey(const ImageKey& key, ImageBytesSource bytes = {});
  void clear();
  // The priority of the loads asked from now on.
  void setPriority(LoadPriority priority) { priority_ = priority; }

  State state() const { return state_; }
  const QImage& image() const { return image_; }
  const ImageKey& key() const { return key_; }
  bool hasKey() const { return hasKey_; }

 signals:
  void changed(State state);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ask();
  void apply(const DecodedImage& result);

  QWidget* view_;
  ImageLoader* loader_;
  ImageKey key_;
  bool hasKey_ = false;
  ImageBytesSource bytes_;
  ImageRequest request_;
  LoadPriority priority_ = LoadPriority::shown;
  State state_ = State::empty;
  QImage image_;
};

}  // namespace zandel
