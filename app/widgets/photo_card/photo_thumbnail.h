// A photo's file decoded at 320 pixels wide and drawn with a fit; a file that
// cannot be read shows a broken-image mark on the highest surface colour.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QWidget>

namespace zandel {

class ImageSlot;

enum class ImageFit { contain, cover };

class PhotoThumbnail : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDecodeWidth = 320;
  static constexpr int kBrokenIconSize = 32;

  PhotoThumbnail(const QString& path, ImageFit fit, QWidget* parent = nullptr);

  void setPath(const QString& path);
  QString path() const { return path_; }
  // Drawn at this opacity (a kept photo is dimmed).
  void setImageOpacity(qreal opacity);
  qreal imageOpacity() const { return opacity_; }
  // Everything drawn is cut to this path (local coordinates), with soft edges.
  void setClipShape(const QPainterPath& shape);

  bool isBroken() const;
  bool hasImage() const;

  // Draws `image` into `box` with `fit` (cover crops the centre).
  static void drawFitted(QPainter& painter, const QImage& image, const QRectF& box, ImageFit fit);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString path_;
  const ImageFit fit_;
  qreal opacity_ = 1.0;
  QPainterPath clip_;
  ImageSlot* slot_;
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

  QImage composed_;  // the image cut to the shape, for repaints
  ComposedKey composedKey_;
  int clipVersion_ = 0;
};

}  // namespace zandel
