// The pages the review opens above itself, reached through openers so tests
// and the commit screen can stand in without the review knowing them.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <chrono>

#include <functional>
#include <optional>
#include <vector>

#include "screens/commit/review_committer.h"
#include "screens/review/review_decisions.h"
#include "screens/swipe/swipe_card.h"  // completes the card the swipe screen's header points at
#include "screens/swipe/swipe_review_screen.h"
#include "usage_counters/src/names.h"

namespace zandel {

// Pushes the swipe review of one tab over `context`'s page and completes when
// it closes, with the tab to go on with when the person chose one.
using SwipeReviewOpener =
    std::function<QCoro::Task<std::optional<SwipeReviewResult>>(QWidget* context, SwipeReviewInput input)>;

// What the commit screen is handed: the queue, the section titles, and the
// review's side of a commit (its decisions, busy flag and errors).
struct CommitScreenRequest {
  std::vector<PhotoDto> pending;
  std::function<QString(const PhotoDto&)> categoryLabel;
  CommitDecisionsOwner owner;
  std::function<UsageTab(const PhotoDto&)> usageTabOf;
  std::chrono::steady_clock::time_point reviewOpenedAt;
};

using CommitScreenOpener = std::function<QCoro::Task<>(QWidget* context, CommitScreenRequest request)>;

SwipeReviewOpener swipeReviewPageOpener();
// The commit screen's visit: the page, the commits, their undo and finalize.
CommitScreenOpener commitScreenPageOpener();

}  // namespace zandel
