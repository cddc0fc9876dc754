// The rules of the swipe review without a window: the reel of one tab, where
// it starts, which position comes next, the group jumps, the layout and the
// timing of the keeper reveal.
#pragma once

#include <QEasingCurve>
#include <QList>
#include <QMetaType>
#include <QSize>

#include <functional>
#include <optional>

#include "services/photos/photo_action.h"

namespace zandel {

// One position of the reel.
struct SwipeReelEntry {
  PhotoDto photo;
  std::optional<GroupDto> group;  // none on a flat reel
  int groupNumber = 0;            // 1-based; 0 on a flat reel
  int indexInGroup = 0;
  int groupSize = 0;  // 0 on a flat reel
};

// The page's result when the person continues to another tab.
struct SwipeReviewResult {
  std::optional<int> nextTabIndex;
};

using DecisionLookup = std::function<std::optional<PhotoAction>(const PhotoDto& photo)>;

namespace swipe {

// Group after group (or the flat photos), each photo once.
QList<SwipeReelEntry> buildReel(const std::optional<QList<GroupDto>>& groups, const QList<PhotoDto>& flatPhotos);
// The position of `photoId`, or 0.
int initialIndex(const QList<SwipeReelEntry>& reel, qint64 photoId);
bool allDecided(const QList<SwipeReelEntry>& reel, const DecisionLookup& decisionOf);
// The first undecided position after `index`, wrapping, never `index` itself.
std::optional<int> nextUndecidedIndex(const QList<SwipeReelEntry>& reel, int index, const DecisionLookup& decisionOf);
// Where a jump to the previous (-1) or next (+1) group lands: its first
// undecided photo, else its first photo; none without another group.
std::optional<int> neighborGroupLanding(const QList<SwipeReelEntry>& reel, const std::optional<QList<GroupDto>>& groups,
                                        int index, int delta, const DecisionLookup& decisionOf);

// The side panel: at least 900 wide, or wider than high and under 500 high.
bool useSidePanel(QSize screen);
// The height of the chrome under the card, in logical pixels.
int bottomChromeHeight(bool grouped, bool sidePanel);

// What the filmstrip's frames need side by side, and whether they fit.
int filmstripNeededWidth(int frames);
bool filmstripFits(int frames, int availableWidth);

// The keeper reveal: n frames, the keeper first, each 180 ms, 80 ms apart.
struct KeeperRevealTiming {
  int durationMs = 0;
  double stepSpan = 0;
  double stagger = 0;
  // The frame of step `step` at `progress` (0..1 of the whole reveal), eased.
  double valueFor(int step, double progress) const;
};
KeeperRevealTiming keeperRevealTiming(int revealedCount);
constexpr int kKeeperRevealHoldMs = 260;

// The toolkit's "ease out": a cubic Bézier from (0, 0) through (0.58, 1), for
// the card's moves and the filmstrip's scroll.
QEasingCurve easeOut();

// What a key press asks of the screen.
enum class SwipeKeyAction {
  NotHandled,
  Close,
  Undo,
  PreviousGroup,
  NextGroup,
  Details,
  Keep,
  Delete,
};
struct SwipeKeyState {
  bool done = false;
  bool hasUndo = false;
  bool grouped = false;
};
SwipeKeyAction swipeKeyAction(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat, SwipeKeyState state);

}  // namespace swipe
}  // namespace zandel

// Declared with the type, so every file that moves it through a QVariant
// (the page result) sees the same declaration.
Q_DECLARE_METATYPE(zandel::SwipeReviewResult)
