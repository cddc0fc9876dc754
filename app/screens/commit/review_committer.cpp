/*
 * Carries a batch of photos through commitDeletes and reports each step to the review through the
 * callbacks in owner_. The entries a commit returns are shared objects that later serve as input
 * to undo and finalize. undo restores them and rewrites the stored decisions, while finalize
 * removes the remaining library copies from the trash. The flags undone and irreversible on the
 * entries carry state between the two, so finalize passes over whatever an undo brought back.
 * Since the review can close during any co_await, mounted() is asked again after each wait before
 * a callback runs.
 */
#include "screens/commit/review_committer.h"

#include <QStringList>

#include "services/deletion/delete_commit.h"
#include "services/diagnostics/diagnostics_log.h"
#include "services/trash/trash_api.h"
#include "src/engine/engine_calls.h"
#include "usage_counters/src/usage.h"

namespace zandel {

ReviewCommitter::ReviewCommitter(CommitDecisionsOwner owner, ConfirmPermanentDelete confirm,
                                 std::function<UsageTab(const PhotoDto&)> usageTabOf, Clock::time_point reviewOpenedAt)
    : owner_(std::move(owner)),
      confirm_(std::move(confirm)),
      usageTabOf_(std::move(usageTabOf)),
      reviewOpenedAt_(reviewOpenedAt) {}

bool ReviewCommitter::mounted() const { return owner_.mounted && owner_.mounted(); }

QCoro::Task<CommitResult> ReviewCommitter::commit(QList<PhotoDto> photos, ConsentPtr consent) {
  // Once the review is gone nobody can be asked: that counts as a refusal.
  ConfirmPermanentDelete confirm = [this](OffDriveSpacePlan space) -> QCoro::Task<ConsentPtr> {
    if (!mounted() || !confirm_) co_return ConsentPtr();
    co_return co_await confirm_(std::move(space));
  };
  bool busySet = false;
  CommitHooks hooks;
  // The overlay goes up only when the deletion reports a start, and busySet remembers that it did.
  // The reference stays valid because the hook runs while commit() is suspended with its frame
  // alive.
  hooks.started = [this, &busySet] {
    if (!mounted()) return;
    busySet = true;
    owner_.setBusy(true);
  };
  hooks.committed = [this](const CommittedDeletePtr& entry) {
    if (mounted()) owner_.committed(entry->photo.id);
  };

  std::exception_ptr failure;
  CommitResult result;
  try {
    auto committing = commitDeletes(std::move(photos), std::move(consent), std::move(confirm), std::move(hooks));
    result = co_await std::move(committing);
  } catch (...) {
    // The exception is kept rather than passed straight on, so that the busy overlay comes down on
    // the failing path too.
    failure = std::current_exception();
  }
  if (busySet && mounted()) owner_.setBusy(false);
  if (failure) std::rethrow_exception(failure);
  // A rethrow above skips this, so a commit that ended in a failure is not counted, even if some
  // of its photos were deleted.
  countCommit(result.committedEntries);
  co_return result;
}

void ReviewCommitter::countCommit(const CommittedDeletes& entries) const {
  if (entries.isEmpty()) return;
  Usage::count(UsageCounter::commitCompleted);
  Usage::range(UsageBucket::deletedPerCommit, entries.size());
  QList<UsageTab> tabs;
  QList<qint64> counts;
  qint64 bytes = 0;
  for (const CommittedDeletePtr& entry : entries) {
    const UsageTab tab = usageTabOf_ ? usageTabOf_(entry->photo) : UsageTab::other;
    // tabs and counts are parallel lists: entries under tabs A, B, A give tabs {A, B} and counts
    // {2, 1}, hence one range call per distinct tab below.
    const qsizetype at = tabs.indexOf(tab);
    if (at < 0) {
      tabs << tab;
      counts << 1;
    } else {
      ++counts[at];
    }
    bytes += entry->photo.sizeBytes;
  }
  for (qsizetype i = 0; i < tabs.size(); ++i) Usage::range(deletedBucket(tabs[i]), counts[i]);
  Usage::range(UsageBucket::freedSize, bytes);
  Usage::duration(UsageBucket::reviewToCommit,
                  std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - reviewOpenedAt_));
}

QCoro::Task<> ReviewCommitter::undo(CommittedDeletes entries) {
  const bool busySet = mounted();
  if (busySet) owner_.setBusy(true);
  std::exception_ptr failure;
  try {
    const TrashApi api;
    auto restoring = undoCommittedDeletes(
        entries, [](const CommittedDelete&) { return std::optional<std::int64_t>(); },
        [api](QString entryId) { return api.restore(std::move(entryId)); },
        [](CommittedDeletePtr) -> QCoro::Task<> { co_return; });
    co_await std::move(restoring);
    for (const CommittedDeletePtr& entry : entries) {
      // An entry that was not restored keeps its decision as it is, and one that is restored but
      // irreversible loses its decision instead of being queued again.
      if (!entry->undone) continue;
      if (entry->irreversible) {
        co_await setDecision(entry->photo.id, std::nullopt);
        continue;
      }
      co_await setDecision(entry->photo.id, QStringLiteral("delete"));
      if (mounted()) owner_.queuedAgain(entry->photo.id);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && mounted() && owner_.showError) owner_.showError(failure);
  if (busySet && mounted()) owner_.setBusy(false);
}

QCoro::Task<> ReviewCommitter::finalize(CommittedDeletes entries) {
  QStringList libraryCopies;
  CommittedDeletes libraryEntries;
  for (const CommittedDeletePtr& entry : entries) {
    // The hold is released for every entry, including those that the filter below leaves out.
    heldLibraryCopyIds().remove(entry->entryId);
    if (entry->kind == DeleteKind::androidLibrary && !entry->irreversible && !entry->undone) {
      libraryCopies << entry->entryId;
      libraryEntries << entry;
    }
  }
  if (libraryCopies.isEmpty()) co_return;
  try {
    co_await TrashApi().remove(libraryCopies);
    // Reached only when the removal did not throw; after a failure the entries keep irreversible
    // as false.
    for (const CommittedDeletePtr& entry : libraryEntries) entry->irreversible = true;
  } catch (...) {
    DiagnosticsLog::instance().error(QStringLiteral("commit_finalize"), std::current_exception(), std::nullopt, {},
                                     QStringLiteral("warn"));
  }
}

QCoro::Task<> ReviewCommitter::clearPendingDelete(PhotoDto photo) {
  co_await setDecision(photo.id, std::nullopt);
  if (mounted()) owner_.cleared(photo.id);
}

}  // namespace zandel
