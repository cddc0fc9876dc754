/*
 * Works out the order, navigation, sizes, timing and key mapping of a photo reel, without any
 * widgets. buildReel flattens groups or loose photos into one list, and the navigation functions
 * return indexes into that list. Decisions are not stored here; they are asked for through the
 * lookup passed in.
 */
#include "screens/swipe/swipe_reel.h"

#include <QPointF>

#include <algorithm>

namespace zandel::swipe {

QList<SwipeReelEntry> buildReel(const std::optional<QList<GroupDto>>& groups, const QList<PhotoDto>& flatPhotos) {
  QList<SwipeReelEntry> reel;
  if (groups) {
    int number = 0;
    for (const GroupDto& group : *groups) {
      // Counted before the skip, so a group without loaded photos still uses up its number.
      // neighborGroupLanding relies on number being the list position plus one.
      ++number;
      if (!group.photos) continue;
      const int size = static_cast<int>(group.photos->size());
      int index = 0;
      for (const PhotoDto& photo : *group.photos) reel.append({photo, group, number, index++, size});
    }
    return reel;
  }
  for (const PhotoDto& photo : flatPhotos) reel.append({photo, std::nullopt, 0, 0, 0});
  return reel;
}

int initialIndex(const QList<SwipeReelEntry>& reel, qint64 photoId) {
  for (int i = 0; i < reel.size(); ++i) {
    if (reel[i].photo.id == photoId) return i;
  }
  return 0;
}

bool allDecided(const QList<SwipeReelEntry>& reel, const DecisionLookup& decisionOf) {
  // all_of is true for an empty list, which would make an empty reel count as finished.
  if (reel.isEmpty()) return false;
  return std::all_of(reel.begin(), reel.end(),
                     [&](const SwipeReelEntry& entry) { return decisionOf(entry.photo).has_value(); });
}

// Searches forward and wraps round, leaving out the index itself: from 3 of 5 it tries 4, 0, 1, 2.
// Empty therefore means that no other photo is undecided.
std::optional<int> nextUndecidedIndex(const QList<SwipeReelEntry>& reel, int index, const DecisionLookup& decisionOf) {
  const int n = static_cast<int>(reel.size());
  for (int k = 1; k < n; ++k) {
    const int j = ((index + k) % n + n) % n;
    if (!decisionOf(reel[j].photo)) return j;
  }
  return std::nullopt;
}

std::optional<int> neighborGroupLanding(const QList<SwipeReelEntry>& reel, const std::optional<QList<GroupDto>>& groups,
                                        int index, int delta, const DecisionLookup& decisionOf) {
  if (!groups || groups->size() < 2 || index < 0 || index >= reel.size()) return std::nullopt;
  const SwipeReelEntry& current = reel[index];
  if (!current.group) return std::nullopt;
  const qsizetype position = groups->indexOf(*current.group);
  if (position < 0) return std::nullopt;
  const qsizetype count = groups->size();
  // The second addition of count handles negative steps: from position 0 of 4, a delta of -1 gives
  // 3, hence group number 4.
  const int targetNumber = static_cast<int>(((position + delta) % count + count) % count) + 1;
  std::optional<int> first;
  for (int i = 0; i < reel.size(); ++i) {
    if (reel[i].groupNumber != targetNumber) continue;
    if (!first) first = i;
    if (!decisionOf(reel[i].photo)) return i;
  }
  // A fully decided group lands on its first photo; one with no photos in the reel gives no
  // landing.
  return first;
}

bool useSidePanel(QSize screen) {
  // A short landscape window such as 800x400 also qualifies, while 800x600 does not.
  return screen.width() >= 900 || (screen.width() > screen.height() && screen.height() < 500);
}

int bottomChromeHeight(bool grouped, bool sidePanel) {
  if (grouped && sidePanel) return 92;
  return 116 + 76 + (grouped ? 20 : 0);
}

// The last frame has no gap after it, and 10 pixels of margin go on each side: ten frames need
// 674.
int filmstripNeededWidth(int frames) { return frames * 66 - 6 + 20; }

bool filmstripFits(int frames, int availableWidth) { return filmstripNeededWidth(frames) <= availableWidth; }

// Each step runs in its own window of the overall progress. With three photos the duration is 340
// ms, so step 0 ends near 0.53 and step 2 runs from about 0.47 to 1.
double KeeperRevealTiming::valueFor(int step, double progress) const {
  const double end = std::clamp(stepSpan + step * stagger, 0.0, 1.0);
  const double begin = std::clamp(step * stagger, 0.0, end);
  // An empty window would divide by zero, so the step switches at once.
  if (end <= begin) return progress >= end ? 1.0 : 0.0;
  const double local = std::clamp((progress - begin) / (end - begin), 0.0, 1.0);
  static const QEasingCurve easeOutCubic(QEasingCurve::OutCubic);
  return std::clamp(easeOutCubic.valueForProgress(local), 0.0, 1.0);
}

QEasingCurve easeOut() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
  return curve;
}

KeeperRevealTiming keeperRevealTiming(int revealedCount) {
  KeeperRevealTiming timing;
  // The max keeps the duration at 180 or more, so the divisions below hold for a count of zero.
  timing.durationMs = 80 * std::max(0, revealedCount - 1) + 180;
  timing.stepSpan = 180.0 / timing.durationMs;
  timing.stagger = 80.0 / timing.durationMs;
  return timing;
}

SwipeKeyAction swipeKeyAction(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat, SwipeKeyState state) {
  // A held key must not decide one photo after another.
  if (autoRepeat) return SwipeKeyAction::NotHandled;
  if (key == Qt::Key_Escape) return SwipeKeyAction::Close;
  // Tested before the plain keys, so Ctrl+K or Ctrl+D never decides a photo. Undo also comes
  // before the done check and still works once the review is done.
  const bool command = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
  if (command) {
    if (key == Qt::Key_Z && !(modifiers & Qt::ShiftModifier) && state.hasUndo) return SwipeKeyAction::Undo;
    return SwipeKeyAction::NotHandled;
  }
  if (state.done) return SwipeKeyAction::NotHandled;
  switch (key) {
    case Qt::Key_Up:
      return state.grouped ? SwipeKeyAction::PreviousGroup : SwipeKeyAction::NotHandled;
    case Qt::Key_Down:
      return state.grouped ? SwipeKeyAction::NextGroup : SwipeKeyAction::NotHandled;
    case Qt::Key_I:
      return SwipeKeyAction::Details;
    case Qt::Key_Right:
    case Qt::Key_K:
      return SwipeKeyAction::Keep;
    case Qt::Key_Left:
    case Qt::Key_D:
      return SwipeKeyAction::Delete;
    default:
      return SwipeKeyAction::NotHandled;
  }
}

}  // namespace zandel::swipe
