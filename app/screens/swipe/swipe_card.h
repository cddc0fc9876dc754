// The card of the swipe review: dragged right it keeps the photo, left it
// deletes it; flung, it decides by the release speed; it tilts and tints while
// it moves, flies out on a decision and springs back otherwise. The same card
// zooms and pans the photo (pinch, Ctrl or Meta with the wheel, double click).
#pragma once

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPointF>
#include <QWidget>

#include <deque>
#include <functional>
#include <optional>

#include "services/photos/photo_action.h"

class QLabel;
class QVariantAnimation;

namespace zandel {

class SwipePhotoView;

struct SwipeCardCallbacks {
  std::function<QCoro::Task<>(PhotoAction)> onDecide;  // after the fly-out
  std::function<QCoro::Task<>(PhotoAction)> onClear;   // at once
  std::function<void()> onKeepBlocked;
  std::function<void()> onOpenDetails;
};

// Release speed from the pointer's last ~100 ms, by least squares: mouse events
// carry no velocity of their own.
class PointerVelocity {
 public:
  void reset() { samples_.clear(); }
  void add(qint64 timestampMs, QPointF position);
  // Pixels per second; zero with fewer than two samples.
  QPointF velocity() const;

 private:
  struct Sample {
    qint64 t;
    QPointF p;
  };
  std::deque<Sample> samples_;
};

class SwipeCard : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kDecisionDistance = 110;
  static constexpr double kFlingSpeed = 700;
  static constexpr double kFlingMinDistance = 24;
  static constexpr int kSpringBackMs = 220;
  static constexpr int kFlyOutMs = 440;
  static constexpr double kMaxScale = 4;

  SwipeCard(PhotoDto photo, bool isSuggestedKeeper, std::optional<PhotoAction> decision, SwipeCardCallbacks callbacks,
            QWidget* parent = nullptr);
  ~SwipeCard() override;

  // The decision entry of drag ends, keys and buttons.
  void act(PhotoAction action);

  // The scale gesture, as pointers report it (mouse, touch, pinch).
  void beginGesture(int pointers);
  void updateGesture(QPointF delta, double gestureScale, int pointers);
  void endGesture(QPointF velocity);
  // Zooms to `target` about `focal` (card coordinates).
  void zoomTo(QPointF focal, double target);

  QPointF dragOffset() const { return dragOffset_; }
  double tiltRadians() const;
  double keepTintOpacity() const;
  double deleteTintOpacity() const;
  double zoomScale() const { return scale_; }
  QPointF pan() const { return pan_; }
  bool isAnimating() const;
  void setDecision(std::optional<PhotoAction> decision);
  // The position pill at the top right ("3 / 12"); it stays upright while the
  // card moves.
  void setProgressText(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void setDragOffset(QPointF offset);
  void applyZoom(double scale, QPointF pan);
  void animateTo(QPointF target, int durationMs, std::function<void()> done = {});
  void springBack();
  void finish(PhotoAction action);
  void syncFace();
  QSize screenSize() const;
  double panLimit(double scale) const;
  void layoutFace();

  PhotoDto photo_;
  bool suggested_;
  std::optional<PhotoAction> decision_;
  SwipeCardCallbacks callbacks_;

  QWidget* face_ = nullptr;
  SwipePhotoView* photoView_ = nullptr;
  QLabel* suggestedBadge_ = nullptr;
  QLabel* zoomHint_ = nullptr;
  QWidget* detailsChip_ = nullptr;
  QLabel* progress_ = nullptr;
  QPixmap faceGrab_;

  QVariantAnimation* animation_ = nullptr;
  std::optional<PhotoAction> flyingOut_;  // the action of the running fly-out
  quint64 animationGeneration_ = 0;
  QPointF dragOffset_;
  bool hapticFired_ = false;
  double scale_ = 1;
  QPointF pan_;
  double scaleAtStart_ = 1;
  bool zooming_ = false;
  bool pressed_ = false;
  QPointF lastPointer_;
  PointerVelocity velocity_;
  double pinchScale_ = 1;
};

}  // namespace zandel
