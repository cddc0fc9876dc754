// The commit half of the grid review: commits the queued photos through the
// deletion road, keeps the review's decisions in step photo by photo, counts
// a finished commit, and undoes or makes final what a commit did.
//
// The review owns the decisions; it lends them through `CommitDecisionsOwner`.
// Its callbacks are only called while `mounted()` answers true, so they may
// capture a guarded pointer to the review. The committer itself lives in a
// shared pointer: the result message of a commit outlives the commit screen
// and may still undo or finalize after the review has gone, and then only the
// engine calls run.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

#include "services/deletion/commit_result.h"
#include "services/deletion/off_drive_commit.h"
#include "services/deletion/permanent_delete_consent.h"
#include "usage_counters/src/names.h"
#include "wire/photo_dto.h"

namespace zandel {

struct CommitDecisionsOwner {
  // The review screen is still shown.
  std::function<bool()> mounted;
  // The review's busy overlay.
  std::function<void(bool busy)> setBusy;
  // The photo left its place: into the committed set, out of the decisions.
  std::function<void(std::int64_t photoId)> committed;
  // An undo brought the photo back: out of the committed set, queued again.
  std::function<void(std::int64_t photoId)> queuedAgain;
  // The photo was taken out of the queue: its decision is gone.
  std::function<void(std::int64_t photoId)> cleared;
  // Shows a failure on the review screen.
  std::function<void(std::exception_ptr failure)> showError;
};

class ReviewCommitter {
 public:
  using Clock = std::chrono::steady_clock;

  // `confirm` asks for the no-room consent (the off-drive dialogs over the
  // review); `usageTabOf` names the tab a committed photo is counted under;
  // `reviewOpenedAt` is when the review screen opened.
  ReviewCommitter(CommitDecisionsOwner owner, ConfirmPermanentDelete confirm,
                  std::function<UsageTab(const PhotoDto&)> usageTabOf, Clock::time_point reviewOpenedAt);

  // Commits `photos` in their order. `consent` is the delete-without-copy
  // consent the person gave on the commit screen, if any. A held commit
  // gives no entries. A failure after some photos is PartialCommitException;
  // a failure before any is raised as it is.
  QCoro::Task<CommitResult> commit(QList<PhotoDto> photos, ConsentPtr consent);

  // Brings back the trashed entries (never the permanent ones) in list
  // order and queues each restored photo again. Never raises: a failure is
  // shown on the review.
  QCoro::Task<> undo(CommittedDeletes entries);

  // Makes a commit's deletions final once its result message has closed.
  // Never raises.
  QCoro::Task<> finalize(CommittedDeletes entries);

  // Takes one photo out of the queue: its stored decision first, then the
  // review's. A failure of the engine call is raised and changes nothing.
  QCoro::Task<> clearPendingDelete(PhotoDto photo);

  // Usage counts of a finished commit; nothing for no entries.
  void countCommit(const CommittedDeletes& entries) const;

 private:
  bool mounted() const;

  CommitDecisionsOwner owner_;
  ConfirmPermanentDelete confirm_;
  std::function<UsageTab(const PhotoDto&)> usageTabOf_;
  Clock::time_point reviewOpenedAt_;
};

}  // namespace zandel
