/*
 * Runs one visit to the commit page, from opening it to the dialogs that may follow on the review.
 * The page gets callbacks that forward to a shared committer, and the commit callback also records
 * its results in a Visit. Once the page is gone, that record decides whether the space-freed
 * dialog and then the share prompt appear. Widgets may be destroyed during any wait, so the review
 * is held through a QPointer and tested again before each dialog.
 */
#include "screens/commit/commit_visit.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

#include <memory>

#include "screens/commit/off_drive_dialogs.h"
#include "screens/commit/review_committer.h"
#include "screens/commit/space_freed_dialog.h"
#include "services/core/signal_wait.h"
#include "services/diagnostics/diagnostics_log.h"
#include "shell/app_navigator.h"
#include "shell/message_area.h"

namespace zandel {
namespace {

// What the commits of one visit did, in order.
struct Visit {
  // Each kind once, in the order first seen, while entries keeps every photo.
  QList<DeleteKind> kinds;
  CommittedDeletes entries;
};

// The QPointer turns null when its widget is destroyed, so a review that is gone counts as not
// shown.
bool shown(const QPointer<QWidget>& widget) { return widget && widget->isVisible(); }

}  // namespace

ShowCommitMessage showInMessageArea(QWidget* context) {
  const QPointer<QWidget> guard(context);
  return [guard](CommitMessage message) -> QCoro::Task<CommitMessageClosed> {
    // The inner lambda is the coroutine and takes its values as parameters, which are copied into
    // the coroutine frame. Captures would stay in the closure, which may be destroyed while the
    // message is still showing.
    return [](QPointer<QWidget> guard, CommitMessage message) -> QCoro::Task<CommitMessageClosed> {
      MessageArea* area = MessageArea::of(guard);
      // Without an area the task completes at once, so a caller waiting for the close is not left
      // hanging.
      if (!area) co_return CommitMessageClosed::dismissed;
      MessageSetup setup;
      setup.text = message.text;
      setup.actionLabel = message.actionLabel;
      setup.onAction = message.onAction;
      setup.durationMs = message.durationMs;
      setup.objectName = message.objectName;
      auto showing = area->show(std::move(setup));
      switch (co_await std::move(showing)) {
        case MessageClosed::Timeout:
          co_return CommitMessageClosed::timeout;
        case MessageClosed::Action:
          co_return CommitMessageClosed::action;
        case MessageClosed::Dismissed:
          co_return CommitMessageClosed::dismissed;
        case MessageClosed::Hidden:
        case MessageClosed::Cleared:
          co_return CommitMessageClosed::replaced;
      }
      co_return CommitMessageClosed::replaced;
    }(guard, std::move(message));
  };
}

ConfirmPermanentDelete offDriveConfirmOver(QWidget* review) {
  const QPointer<QWidget> guard(review);
  return [guard](OffDriveSpacePlan space) -> QCoro::Task<ConsentPtr> {
    // A null consent is returned without asking when there is no visible review to put the dialog
    // over.
    if (!shown(guard)) return []() -> QCoro::Task<ConsentPtr> { co_return ConsentPtr(); }();
    return confirmPermanentDeleteOffDrive(guard, std::move(space));
  };
}

QCoro::Task<> openCommitScreen(QWidget* review, QList<PhotoDto> pending, std::shared_ptr<ReviewCommitter> committer,
                               CommitVisitOptions options) {
  if (pending.isEmpty()) co_return;
  const QPointer<QWidget> reviewGuard(review);
  // Shared by this coroutine and the commit callback: filled while the page is open, read after it
  // has closed.
  auto visit = std::make_shared<Visit>();

  CommitScreenCallbacks callbacks;
  callbacks.categoryLabel = options.categoryLabel;
  callbacks.showMessage = options.showMessage ? options.showMessage : showInMessageArea(review);
  callbacks.offerDiagnosticsReport = options.offerDiagnosticsReport;
  callbacks.removeFromQueue = [committer](PhotoDto photo) { return committer->clearPendingDelete(std::move(photo)); };
  callbacks.commit = [committer, visit](QList<PhotoDto> photos, ConsentPtr consent) -> QCoro::Task<CommitResult> {
    return [](std::shared_ptr<ReviewCommitter> committer, std::shared_ptr<Visit> visit, QList<PhotoDto> photos,
              ConsentPtr consent) -> QCoro::Task<CommitResult> {
      auto committing = committer->commit(std::move(photos), std::move(consent));
      CommitResult result = co_await std::move(committing);
      for (const CommittedDeletePtr& entry : result.committedEntries) {
        // Two commits sending 3 and then 2 photos to the same destination leave one kind and five
        // entries.
        if (!visit->kinds.contains(entry->kind)) visit->kinds << entry->kind;
        visit->entries << entry;
      }
      co_return result;
    }(committer, visit, std::move(photos), std::move(consent));
  };
  // Holding the committer by shared pointer keeps it alive for an undo or finalize that runs after
  // the page has gone.
  callbacks.undo = [committer](CommittedDeletes entries) { return committer->undo(std::move(entries)); };
  callbacks.finalize = [committer](CommittedDeletes entries) { return committer->finalize(std::move(entries)); };

  auto* page = new CommitReviewScreen(std::move(pending), std::move(callbacks));
  if (AppNavigator* navigator = AppNavigator::of(review)) {
    auto showing = navigator->pushPage(page);
    co_await std::move(showing);
  } else {
    // No page stack (a review shown alone): the page is a window of its own.
    page->setAttribute(Qt::WA_DeleteOnClose);
    // Closing deletes the page through the attribute above, and that ends the wait below; without
    // the attribute, close would only hide it and this coroutine would never resume.
    QObject::connect(page, &CommitReviewScreen::leaveRequested, page, &QWidget::close);
    page->show();
    co_await waitUntilDestroyed(page);
  }

  bool explained = false;
  if (!visit->kinds.isEmpty() && shown(reviewGuard)) {
    // The commit is done whatever happens here: a failure is only logged.
    try {
      auto explaining = showSpaceFreedDialogOnce(reviewGuard, visit->kinds);
      // If this throws, explained stays false and the share prompt can still follow.
      explained = co_await std::move(explaining);
    } catch (...) {
      DiagnosticsLog::instance().error(QStringLiteral("space_freed_dialog"), std::current_exception(), std::nullopt, {},
                                       QStringLiteral("warn"));
    }
  }
  CommittedDeletes kept;
  qint64 bytes = 0;
  for (const CommittedDeletePtr& entry : visit->entries) {
    // Checked only now, so undos made up to this point count. Of photos with 2, 3 and 5 bytes,
    // undoing the second leaves 7 bytes and a count of 2.
    if (entry->undone) continue;
    kept << entry;
    bytes += entry->photo.sizeBytes;
  }
  // At most one of the two follows a visit: an explanation that was shown rules out the share
  // prompt.
  if (!explained && !kept.isEmpty() && shown(reviewGuard) && options.maybeShowSharePrompt) {
    auto prompting = options.maybeShowSharePrompt(bytes, static_cast<int>(kept.size()));
    co_await std::move(prompting);
  }
}

}  // namespace zandel
