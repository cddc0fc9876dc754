// What the swipe review draws around its card: the top bar, the decision row,
// the filmstrip of frames, the group bar and panel, and the done view. The
// views hold no decisions: they read the screen's state and call it back.
#pragma once

#include <QFrame>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <optional>

#include "screens/swipe/swipe_reel.h"

class QVariantAnimation;

namespace zandel {

class ImageSlot;

// The keeper reveal as the frames read it.
struct RevealView {
  qint64 keeperId = 0;
  QHash<qint64, int> order;  // photo id -> step
  swipe::KeeperRevealTiming timing;
  double progress = 0;  // 0..1 of the whole reveal
  bool covers(qint64 photoId) const { return order.contains(photoId); }
  double valueFor(qint64 photoId) const { return timing.valueFor(order.value(photoId), progress); }
};

// One photo frame of the filmstrip or the group panel.
class ReelFrame : public QWidget {
  Q_OBJECT

 public:
  ReelFrame(SwipeReelEntry entry, int index, bool large, std::function<void()> onTap, QWidget* parent = nullptr);
  void setState(std::optional<PhotoAction> decision, bool current, const RevealView* reveal);
  QSize sizeHint() const override;
  const PhotoDto& photo() const { return entry_.photo; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  SwipeReelEntry entry_;
  bool large_;
  std::function<void()> onTap_;
  ImageSlot* thumbnail_ = nullptr;
  std::optional<PhotoAction> decision_;
  bool current_ = false;
  std::optional<double> revealed_;
  bool revealKeeper_ = false;
};

// The dark strip of frames; a centred row when they fit, else a scrolling list.
class Filmstrip : public QFrame {
  Q_OBJECT

 public:
  explicit Filmstrip(QWidget* parent = nullptr);
  void setEntries(const QList<SwipeReelEntry>& entries, std::function<void(int)> onSelect);
  void setState(int currentIndex, const DecisionLookup& decisionOf, const RevealView* reveal);
  bool scrolls() const;
  int scrollPosition() const;
  void scrollToCurrent(bool animate = true);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayout();

  QScrollArea* scroll_ = nullptr;
  QWidget* strip_ = nullptr;
  QList<ReelFrame*> frames_;
  int current_ = 0;
  QVariantAnimation* scrollAnimation_ = nullptr;
  bool jumped_ = false;
};

}  // namespace zandel
