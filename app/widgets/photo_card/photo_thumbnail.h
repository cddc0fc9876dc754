// A photo's file decoded at 320 pixels wide and drawn with a fit; a file that
// cannot be read shows a broken-image mark on the highest surface colour.
// Where the thumbnail is drawn larger than it is (a wide card, a 2x screen),
// the photo it stands for is decoded at the size shown once the thumbnail is
// on screen, at background priority, and drawn in its place.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace zandel {

class ImageSlot;

enum class ImageFit { contain, cover };

class PhotoThumbnail : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDecodeWidth = 320;
  // How long a thumbnail that falls short stays on screen before the photo
  // is asked for at the size shown.
  static constexpr int kSettleMs = 150;
  static constexpr int kBrokenIconSize = 32;

  PhotoThumbnail(const QString& path, ImageFit fit, QWidget* parent = nullptr);

  // `photo`: the photo the thumbnail at `path` stands for (may be `path`
  // itself); none draws the thumbnail only.
  void setPath(const QString& path, const QString& photo = {});
  QString path() const { return path_; }
  // Drawn at this opacity (a kept photo is dimmed).
  void setImageOpacity(qreal opacity);
  qreal imageOpacity() const { return opacity_; }
  // Everything drawn is cut to this path (local coordinates), with soft edges.
  void setClipShape(const QPainterPath& shape);

  bool isBroken() const;
  bool hasImage() const;
  // The photo decoded at the size shown is drawn in the thumbnail's place.
  bool isSharp() const;
  // The image drawn now (null while loading or broken).
  const QImage& shownImage() const;
  // What the photo is decoded at when the thumbnail is too small (tests).
  std::optional<QSize> sharpBound() const;

  // Draws `image` into `box` with `fit` (cover crops the centre).
  static void drawFitted(QPainter& painter, const QImage& image, const QRectF& box, ImageFit fit);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  bool needsSharperCopy() const;
  // Asks for the photo at the size shown, a moment after the thumbnail
  // turned out to fall short.
  void sharpenIfSmall();
  void askForSharperCopy();

  QString path_;
  QString photo_;
  const ImageFit fit_;
  qreal opacity_ = 1.0;
  QPainterPath clip_;
  ImageSlot* slot_;
  ImageSlot* sharp_;
  QTimer settle_;
  // What the composed image was made from.
  struct ComposedKey {
    bool broken = false;
    bool dark = false;  // the broken mark's colours follow the theme
    qint64 image = 0;
    QSize size;
    qreal dpr = 0;
    int clipVersion = -1;
    friend bool operator==(const ComposedKey&, const ComposedKey&) = default;
  };

  QImage lastSharp_;  // shown while a larger copy loads
  QImage composed_;   // the image cut to the shape, for repaints
  ComposedKey composedKey_;
  int clipVersion_ = 0;
};

}  // namespace zandel
