// The delete symbol of a photo: a filled trash can when the photo is marked
// for deletion, an outlined one otherwise (or the icon the caller gives).
#pragma once

#include <QColor>
#include <QIcon>
#include <QWidget>

#include <optional>

namespace zandel {

class LockedDeleteIcon : public QWidget {
  Q_OBJECT

 public:
  LockedDeleteIcon(bool pending, QColor color, int size, std::optional<QIcon> icon = std::nullopt,
                   QWidget* parent = nullptr);

  bool pending() const { return pending_; }
  QColor color() const { return color_; }
  void setState(bool pending, QColor color);

  // Draws the symbol into `box`; buttons that paint their own face use it.
  static void paint(QPainter& painter, const QRectF& box, bool pending, const QColor& color,
                    const std::optional<QIcon>& icon = std::nullopt);

  QSize sizeHint() const override { return QSize(size_, size_); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool pending_;
  QColor color_;
  int size_;
  std::optional<QIcon> icon_;
};

}  // namespace zandel
