// One visit of the commit screen from the review: push the page with the
// queue, remember what every commit of the visit did, and once the page has
// gone explain where the photos went (else offer the share prompt).
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

#include "screens/commit/commit_review_screen.h"
#include "services/deletion/off_drive_commit.h"
#include "wire/photo_dto.h"

namespace zandel {

class ReviewCommitter;

struct CommitVisitOptions {
  std::function<QString(const PhotoDto&)> categoryLabel;
  // The app-wide message area of the review's window when absent.
  ShowCommitMessage showMessage;
  std::function<QCoro::Task<>(std::exception_ptr)> offerDiagnosticsReport;
  // The share prompt after a commit that explained nothing; answers whether
  // a banner showed. Absent: no prompt.
  std::function<QCoro::Task<bool>(qint64 freedBytes, int count)> maybeShowSharePrompt;
};

// Shows commit messages in the message area of `context`'s window.
ShowCommitMessage showInMessageArea(QWidget* context);

// The no-room consent asked over `review` while it is still there.
ConfirmPermanentDelete offDriveConfirmOver(QWidget* review);

// Completes when the follow-up after the commit screen is done. Nothing
// happens for an empty queue.
QCoro::Task<> openCommitScreen(QWidget* review, QList<PhotoDto> pending, std::shared_ptr<ReviewCommitter> committer,
                               CommitVisitOptions options);

}  // namespace zandel
