// One photo as large as its box allows, never cropped. RAW files show the
// preview the engine extracts, photo-library copies that left the disk come
// from memory, everything else is decoded from its file. The thumbnail
// stands in while the full image loads and when it cannot be shown; with
// neither, a notice says no preview is available.
#pragma once

#include <QWidget>

#include "services/image_loader/image_loader.h"
#include "services/photos/raw_files.h"
#include "wire/photo_dto.h"

class QLabel;
class QVariantAnimation;

namespace zandel {

class ImageSlot;

// The key of a photo's full image in a view on `context`'s screen: decoded
// to fit the screen, so every full view and precache share it.
ImageKey fullImageKey(const QString& path, const QWidget* context);
// The key of the placeholder: the thumbnail file at 480 pixels wide.
ImageKey placeholderImageKey(const QString& thumbnailPath);

// Warms the cache for a photo about to be shown: its placeholder, and with
// `includeFull` its full image (never a RAW one: the engine extracts that
// each time). Returns at once; failures are ignored.
void precachePhotoForDisplay(const QWidget* context, const PhotoDto& photo, bool includeFull);

class RawAwarePhotoImage : public QWidget {
  Q_OBJECT

 public:
  enum class Showing { loading, full, thumbnail, unavailable };
  static constexpr int kPlaceholderWidth = 480;
  static constexpr int kNoticeIconSize = 48;

  explicit RawAwarePhotoImage(PhotoDto photo, QWidget* parent = nullptr);

  Showing showing() const { return showing_; }
  // What is drawn now (the full image, the placeholder or the thumbnail).
  QImage shownImage() const;
  bool spinnerShown() const;
  // Whether the placeholder was ever drawn before the full image.
  bool placeholderWasShown() const { return placeholderShown_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void start();
  void onFull();
  void onFallback();
  void setShowing(Showing showing);

  PhotoDto photo_;
  QString path_;
  bool started_ = false;
  bool placeholderShown_ = false;
  Showing showing_ = Showing::loading;
  ImageSlot* full_;
  ImageSlot* placeholder_;
  ImageSlot* fallback_;
  QWidget* notice_;
  QVariantAnimation* spinner_;
};

}  // namespace zandel
