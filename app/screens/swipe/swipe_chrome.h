// What the swipe review draws around its card: the top bar, the decision row,
// the filmstrip of frames, the group bar and panel, and the done view. The
// views hold no decisions: they read the screen's state and call it back.
#pragma once

#include <QFrame>
#include <QMap>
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
  // What the frame shows: the decision mark and whether it is the current one.
  std::optional<PhotoAction> decision() const { return decision_; }
  bool isCurrent() const { return current_; }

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

// The dark strip of frames; a centred row when they fit, else a scrolling list
// that holds frames only around what is in view (a reel may hold a whole
// library: a frame per photo would cost a widget each).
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
  // Frames for the entries in view and a view's width either side; none beyond.
  void placeFrames();
  void showState(int index, ReelFrame* frame) const;

  QScrollArea* scroll_ = nullptr;
  QWidget* strip_ = nullptr;
  QList<SwipeReelEntry> entries_;
  std::function<void(int)> onSelect_;
  QMap<int, ReelFrame*> frames_;  // by entry
  int left_ = 0;                  // of the first entry's frame
  // The last state told, for frames made later.
  bool stateTold_ = false;
  DecisionLookup decisionOf_;
  std::optional<RevealView> reveal_;
  int current_ = 0;
  QVariantAnimation* scrollAnimation_ = nullptr;
  bool jumped_ = false;
  bool freshEntries_ = false;
};

// The group panel's frames: two columns of portrait cells (3 wide to 4 high)
// on the dark film, as wide as the panel leaves them beside the vertical
// scroll bar when the group needs one.
class GroupFrameGrid : public QScrollArea {
  Q_OBJECT

 public:
  explicit GroupFrameGrid(QWidget* parent = nullptr);
  // Frames for the entries, named after their reel positions from `firstIndex`;
  // a tap selects the position within the entries.
  void setEntries(const QList<SwipeReelEntry>& entries, int firstIndex, std::function<void(int)> onSelect);
  void setState(int currentIndex, const DecisionLookup& decisionOf, const RevealView* reveal);
  const QList<ReelFrame*>& frames() const { return frames_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayout();

  QWidget* cells_ = nullptr;
  QList<ReelFrame*> frames_;
};

}  // namespace zandel
