// The focus ring: a ring in the theme's primary colour drawn around the
// control that has the keyboard focus, a little outside it, so it shows on
// every kind of control alike and never changes a control's own look or size.
// It shows while the person works with the keyboard (from a key press until
// the next mouse press) and follows its control as it moves, resizes or
// scrolls, cut off where a scroll area's viewport cuts off the control.
#pragma once

#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>

namespace zandel {

class FocusRing : public QWidget {
  Q_OBJECT

 public:
  // Gap between the control and the ring, and the ring's width.
  static constexpr int kGap = 2;
  static constexpr int kWidth = 2;

  // Starts following the focus in every window of the application; once.
  static void install();
  // The ring drawn in `window`, or null when it has none yet.
  static FocusRing* of(const QWidget* window);
  // Whether the person is working with the keyboard now.
  static bool keyboardMode();

  // The corner radii of `widget`'s own shape, which the ring follows;
  // without them a button is taken as a pill (or a circle) and other
  // controls as slightly rounded.
  struct Corners {
    qreal topLeft = 0;
    qreal topRight = 0;
    qreal bottomRight = 0;
    qreal bottomLeft = 0;
  };
  static void setCornerRadius(QWidget* widget, qreal radius);
  static void setCornerRadii(QWidget* widget, Corners radii);
  static Corners cornerRadii(const QWidget* widget);
  // `widget` sits on the inverse surface, where the ring is drawn in the
  // inverse primary colour.
  static void setOnInverseSurface(QWidget* widget);

  // The control the ring is drawn around, or null while it is hidden.
  QWidget* target() const { return isVisible() ? target_.data() : nullptr; }
  // The ring's outer edge in window coordinates (before any cut).
  QRect ringRect() const;
  // Whether the ring is drawn inside its control's edge, for want of room.
  bool inside() const { return inside_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  explicit FocusRing(QWidget* window);
  friend class FocusRingTracker;

  // Around `target` (in this ring's window), or hidden for null.
  void follow(QWidget* target);

  QPointer<QWidget> target_;
  QRect targetRect_;  // in window coordinates
  QRegion visible_;   // in window coordinates: where the ring may be drawn
  bool inside_ = false;
};

}  // namespace zandel
