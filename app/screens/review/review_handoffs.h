// The pages the review opens above itself, reached through openers so tests
// and the commit screen can stand in without the review knowing them.
#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "screens/review/review_decisions.h"
#include "screens/swipe/swipe_card.h"  // completes the card the swipe screen's header points at
#include "screens/swipe/swipe_review_screen.h"
#include "usage_counters/src/names.h"

namespace zandel {

// Pushes the swipe review of one tab over `context`'s page and completes when
// it closes, with the tab to go on with when the person chose one.
using SwipeReviewOpener =
    std::function<QCoro::Task<std::optional<SwipeReviewResult>>(QWidget* context, SwipeReviewInput input)>;

// What the commit screen is handed: the queue, the section titles, clearing
// one photo, and the review's side of a commit.
struct CommitScreenRequest {
  std::vector<PhotoDto> pending;
  std::function<QString(const PhotoDto&)> categoryLabel;
  std::function<QCoro::Task<>(PhotoDto)> removeFromQueue;
  // The commit runs against these: a committed photo leaves the review, an
  // undone one comes back as a pending delete.
  std::function<void(qint64)> markCommitted;
  std::function<void(qint64)> markRestored;
  std::function<void(bool)> setBusy;
  std::function<bool()> mounted;
  std::function<UsageTab(const PhotoDto&)> usageTabOf;
  QDateTime reviewOpenedAt;
};

using CommitScreenOpener = std::function<QCoro::Task<>(QWidget* context, CommitScreenRequest request)>;

SwipeReviewOpener swipeReviewPageOpener();
// Until the commit screen is wired in: a page that shows the queue's size and
// closes again.
CommitScreenOpener placeholderCommitScreenOpener();

// Pushes `page` on the navigator of `context` and completes when it is gone.
QCoro::Task<> pushReviewPage(QWidget* context, QWidget* page);

}  // namespace zandel
