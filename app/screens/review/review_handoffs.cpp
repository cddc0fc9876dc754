/*
 * Two coroutine openers that take the review to another page and finish when that page is done.
 * One pushes the swipe review and reduces whatever it closed with to a typed result or nothing.
 * The other turns the review's request into a committer, options and a photo list, then awaits the
 * commit visit.
 */
#include "screens/review/review_handoffs.h"

#include <QPointer>

#include "screens/commit/commit_visit.h"
#include "shell/app_navigator.h"
#include "widgets/diagnostics_prompt.h"
#include "widgets/share_prompt.h"

namespace zandel {
namespace {

QCoro::Task<std::optional<SwipeReviewResult>> pushSwipeReview(QWidget* context, SwipeReviewInput input) {
  AppNavigator* nav = AppNavigator::of(context);
  if (nav == nullptr) co_return std::nullopt;
  auto shown = nav->pushPage(new SwipeReviewScreen(std::move(input)));
  const AppNavigator::PageResult result = co_await std::move(shown);
  // A page closed with no result, or with a value of another type, counts as nothing chosen, the
  // same answer as when no navigator is found.
  if (!result || !result->canConvert<SwipeReviewResult>()) co_return std::nullopt;
  co_return result->value<SwipeReviewResult>();
}

QCoro::Task<> visitCommitScreen(QWidget* context, CommitScreenRequest request) {
  auto committer = std::make_shared<ReviewCommitter>(request.owner, offDriveConfirmOver(context), request.usageTabOf,
                                                     request.reviewOpenedAt);
  CommitVisitOptions options;
  options.categoryLabel = request.categoryLabel;
  // The callbacks may run after the review widget is destroyed; a QPointer turns null then, where
  // the raw pointer would dangle.
  const QPointer<QWidget> review(context);
  options.offerDiagnosticsReport = [review](std::exception_ptr failure) -> QCoro::Task<> {
    if (!review) return []() -> QCoro::Task<> { co_return; }();
    return offerDiagnosticsReport(review, DiagnosticsReportReason::commitFailed, std::move(failure));
  };
  options.maybeShowSharePrompt = [review](qint64 freedBytes, int count) -> QCoro::Task<bool> {
    if (!review) return []() -> QCoro::Task<bool> { co_return false; }();
    return maybeShowSharePrompt(review, freedBytes, count);
  };
  QList<PhotoDto> pending(request.pending.begin(), request.pending.end());
  auto visit = openCommitScreen(context, std::move(pending), std::move(committer), std::move(options));
  co_await std::move(visit);
}

}  // namespace

SwipeReviewOpener swipeReviewPageOpener() { return pushSwipeReview; }

CommitScreenOpener commitScreenPageOpener() { return visitCommitScreen; }

}  // namespace zandel
