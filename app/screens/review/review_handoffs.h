// The pages the review opens above itself, reached through openers so the
// swipe review and the commit screen can be wired in without the review
// knowing them. Until they are, placeholder pages answer.
#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "screens/review/review_decisions.h"
#include "usage_counters/src/names.h"

namespace zandel {

// One tab handed to the swipe review, with the review's own mutators.
struct SwipeReviewRequest {
  QString tabName;
  std::optional<std::vector<GroupDto>> groups;
  std::optional<std::vector<PhotoDto>> flatPhotos;
  qint64 initialPhotoId = 0;
  const OrderedDecisions* decisions = nullptr;  // the live map, read only
  std::function<QCoro::Task<>(PhotoDto, PhotoAction)> onDecide;
  std::function<QCoro::Task<int>(GroupDto, PhotoDto)> onKeepOnlyThis;
  std::function<DecisionsSnapshot(std::vector<PhotoDto>)> captureDecisions;
  std::function<QCoro::Task<>(DecisionsSnapshot)> restoreDecisions;
  std::optional<QString> nextTabName;
  std::optional<int> nextTabIndex;
  bool isBursts = false;
};

struct SwipeReviewResult {
  std::optional<int> nextTabIndex;
};

// Pushes the swipe page over `context`'s page and completes when it closes.
using SwipeReviewOpener = std::function<QCoro::Task<SwipeReviewResult>(QWidget* context, SwipeReviewRequest request)>;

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

// The placeholders: a page that says what would open and closes again.
SwipeReviewOpener placeholderSwipeReviewOpener();
CommitScreenOpener placeholderCommitScreenOpener();

// Pushes `page` on the navigator of `context` and completes when it is gone.
QCoro::Task<> pushAndWait(QWidget* context, QWidget* page);

}  // namespace zandel
