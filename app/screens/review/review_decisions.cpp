/*
 * Keeps a review's decisions, selection and committed photos in memory, and sends user decisions
 * to the engine through writer_ before the map follows. State changes go through noteChange, which
 * merges them into pending_ and raises the revision; flushChanges later hands the merged batch to
 * the views. The methods that await the writer may resume after this object is gone, so they hold
 * a QPointer to it and test it before touching members again. Failures passed to showError reach
 * the host's message bar while the review is shown and the error report otherwise.
 */
#include "screens/review/review_decisions.h"

#include <QPointer>
#include <algorithm>
#include <unordered_map>

#include "l10n/app_localizations_ext.h"
#include "services/core/async.h"
#include "src/engine/engine_calls.h"
#include "usage_counters/src/usage.h"
#include "utils/friendly_error.h"

namespace zandel {
namespace {

DecisionKind kindOf(PhotoAction action) {
  return action == PhotoAction::keep ? DecisionKind::keep : DecisionKind::delete_;
}

void forEachPhoto(const ScanSummaryDto& summary, const std::function<void(const PhotoDto&)>& visit) {
  if (summary.groups) {
    for (const GroupDto& group : *summary.groups) {
      if (!group.photos) continue;
      for (const PhotoDto& photo : *group.photos) visit(photo);
    }
  }
  // The braced list copies the three optionals, so the photos passed to visit live only for the
  // length of this loop; a visitor must copy what it wants to keep.
  for (const auto& list : {summary.screenshots, summary.unusable, summary.ungrouped}) {
    if (!list) continue;
    for (const PhotoDto& photo : *list) visit(photo);
  }
}

}  // namespace

// The engine call is qualified with zandel:: because the plain name would find the member
// setDecision here. Registering ReviewChange lets the signal carry it through queued connections
// as well.
ReviewDecisions::ReviewDecisions(ReviewHost* host, QObject* parent)
    : QObject(parent),
      host_(host),
      writer_([](std::int64_t id, std::optional<QString> decision) { return zandel::setDecision(id, decision); }) {
  qRegisterMetaType<ReviewChange>();
  batchTimer_.setSingleShot(true);
  batchTimer_.setInterval(kChangeBatchMs);
  connect(&batchTimer_, &QTimer::timeout, this, &ReviewDecisions::flushChanges);
}

int ReviewDecisions::pendingDeleteCount() const {
  int count = 0;
  for (const auto& [id, action] : decisions_) count += action == PhotoAction::remove ? 1 : 0;
  return count;
}

// An empty result is how the writer is told to clear a stored decision, so undecided passes
// through as no text instead of becoming a name.
std::optional<QString> ReviewDecisions::engineText(std::optional<PhotoAction> action) {
  if (!action) return std::nullopt;
  return engineName(*action);
}

// Adds to the map without clearing it first and without calling the writer, since these decisions
// came from stored data. The whole load is noted as one change.
void ReviewDecisions::hydrate(const ScanSummaryDto& summary) {
  forEachPhoto(summary, [this](const PhotoDto& photo) {
    if (!photo.decision) return;
    if (const auto action = photoActionFromEngineName(QString::fromStdString(*photo.decision))) {
      decisions_.set(photo.id, *action);
    }
  });
  noteChange([](ReviewChange& c) { c.membership = true; });
}

// The timer is started but not restarted by later changes, so a long run of writes still delivers
// a batch about every 16 ms instead of being put off until the run ends. The revision counts
// changes, not batches: three changes in one batch take it from 7 to 10, and revisionChanged fires
// once with 10.
void ReviewDecisions::noteChange(const std::function<void(ReviewChange&)>& what) {
  what(pending_);
  ++revision_;
  if (!batchTimer_.isActive()) batchTimer_.start();
}

void ReviewDecisions::flushChanges() {
  batchTimer_.stop();
  // pending_ is emptied before the signals go out, so a change made by a slot lands in a new batch
  // and is not lost or delivered twice.
  const ReviewChange change = std::exchange(pending_, ReviewChange{});
  emit changed(change);
  emit revisionChanged(revision_);
}

void ReviewDecisions::touch() {
  noteChange([](ReviewChange& c) { c.membership = true; });
}

void ReviewDecisions::setBusy(bool busy) {
  busy_ = busy;
  noteChange([](ReviewChange& c) { c.busy = true; });
}

// Without a host the review counts as shown, so code that goes on to use host_ must test it for
// null as well.
bool ReviewDecisions::shown() const { return host_ == nullptr || host_->isShown(); }

QCoro::Task<> ReviewDecisions::setDecision(PhotoDto photo, PhotoAction action, DecisionSource source) {
  // A kept photo has to be cleared before it can be marked for deletion. The other direction is
  // open: keep replaces a delete mark.
  if (action == PhotoAction::remove && decisions_.value(photo.id) == PhotoAction::keep) co_return;
  auto write = writeOne(photo.id, action, source);
  co_await std::move(write);
}

QCoro::Task<> ReviewDecisions::performAction(PhotoDto photo, PhotoAction action, DecisionSource source) {
  if (decisions_.value(photo.id) != action) {
    auto write = setDecision(std::move(photo), action, source);
    co_await std::move(write);
    co_return;
  }
  auto clear = writeOne(photo.id, std::nullopt, source);
  co_await std::move(clear);
}

// Writes first and changes the map after, so a failed write leaves map and selection as they were.
// The failure is held in a variable because the object may have gone during the wait, and then it
// can only be reported, not shown.
QCoro::Task<> ReviewDecisions::writeOne(qint64 id, std::optional<PhotoAction> action, DecisionSource source) {
  QPointer<ReviewDecisions> self(this);
  setBusy(true);
  std::exception_ptr failure;
  try {
    auto write = writer_(id, engineText(action));
    co_await std::move(write);
    // Counted before self is tested, because the engine has taken the decision even if the review
    // has closed. Clearing a decision is not counted.
    if (action) Usage::count(decisionCounter(source, kindOf(*action)));
    if (self) apply(id, action);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) {
    if (failure) reportUnshownError(failure, QStringLiteral("review"));
    co_return;
  }
  // Busy is cleared first so a failure while showing the error cannot leave it set.
  if (shown()) setBusy(false);
  if (failure) showError(failure);
}

void ReviewDecisions::apply(qint64 id, std::optional<PhotoAction> action) {
  if (action) {
    decisions_.set(id, *action);
  } else {
    decisions_.remove(id);
  }
  selected_.remove(id);
  // The selection flag is set even if the photo was not selected. Dropping the last selected photo
  // ends selection mode, which cards of other photos show too.
  noteChange([id](ReviewChange& c) {
    c.photos.insert(id);
    c.selection = true;
  });
}

void ReviewDecisions::toggleSelected(const PhotoDto& photo, bool selected) {
  const bool changedNow = selected ? selected_.set(photo.id, true) : selected_.remove(photo.id);
  if (!changedNow) return;
  noteChange([&](ReviewChange& c) {
    c.photos.insert(photo.id);
    c.selection = true;
  });
}

void ReviewDecisions::clearSelection() {
  // The ids are copied before the clear, as the views need them to know which cards to repaint.
  const std::vector<qint64> ids = selected_.keys();
  selected_.clear();
  noteChange([&](ReviewChange& c) {
    for (qint64 id : ids) c.photos.insert(id);
    c.selection = true;
  });
}

DecisionsSnapshot ReviewDecisions::capture(const QList<PhotoDto>& photos) const {
  return capture(std::vector<PhotoDto>(photos.begin(), photos.end()));
}

// The multimap leads from a photo id to its places in entries, so a photo is compared with records
// of the same id and not with the whole snapshot. For A, B, A the result is A, B; two records that
// share an id but differ elsewhere are both captured.
DecisionsSnapshot ReviewDecisions::capture(const std::vector<PhotoDto>& photos) const {
  DecisionsSnapshot snapshot;
  snapshot.entries.reserve(static_cast<qsizetype>(photos.size()));
  // A photo listed twice is captured once (compared as a whole record).
  std::unordered_multimap<std::int64_t, std::size_t> seen;
  seen.reserve(photos.size());
  for (const PhotoDto& photo : photos) {
    const auto [first, last] = seen.equal_range(photo.id);
    if (std::any_of(first, last, [&](const auto& entry) {
          return snapshot.entries[static_cast<qsizetype>(entry.second)].photo == photo;
        }))
      continue;
    seen.emplace(photo.id, static_cast<std::size_t>(snapshot.entries.size()));
    // An undecided photo is captured with an empty decision, which restore later writes back as a
    // clear.
    snapshot.entries.append(CapturedDecision{photo, decisions_.value(photo.id)});
  }
  return snapshot;
}

QCoro::Task<> ReviewDecisions::restore(DecisionsSnapshot snapshot) {
  if (!shown()) co_return;
  QPointer<ReviewDecisions> self(this);
  setBusy(true);
  std::exception_ptr failure;
  try {
    for (const CapturedDecision& entry : snapshot.entries) {
      const PhotoDto& photo = entry.photo;
      const std::optional<PhotoAction>& action = entry.decision;
      auto write = writer_(photo.id, engineText(action));
      co_await std::move(write);
      // Tested after each wait, since the next turn calls writer_, a member of this object.
      if (!self || !shown()) co_return;
      apply(photo.id, action);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (shown()) setBusy(false);
  if (failure) showError(failure);
}

QCoro::Task<bool> ReviewDecisions::writeBulk(DecisionTargets targets, std::optional<DecisionSource> countAs) {
  QPointer<ReviewDecisions> self(this);
  setBusy(true);
  std::exception_ptr failure;
  try {
    for (const auto& [photo, action] : targets) {
      auto write = writer_(photo.id, engineName(action));
      co_await std::move(write);
      if (countAs) Usage::count(decisionCounter(*countAs, kindOf(action)));
      if (!self) co_return false;
    }
    // Reached once the last write has gone through. The loop then changes the map without waiting
    // in between, so the views cannot see half of a bulk change.
    ReviewChange change;
    for (const auto& [photo, action] : targets) {
      decisions_.set(photo.id, action);
      selected_.remove(photo.id);
      change.photos.insert(photo.id);
    }
    noteChange([&](ReviewChange& c) {
      c.photos.unite(change.photos);
      c.selection = true;
    });
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return false;
  if (shown()) setBusy(false);
  if (failure) showError(failure);
  co_return !failure;
}

QCoro::Task<> ReviewDecisions::clearPendingDelete(PhotoDto photo) {
  QPointer<ReviewDecisions> self(this);
  // There is no try block here: a throwing write leaves the coroutine before the map is touched,
  // and the caller handles it. The busy flag is not used either.
  auto clear = writer_(photo.id, std::nullopt);
  co_await std::move(clear);
  if (!self || !shown()) co_return;
  decisions_.remove(photo.id);
  noteChange([&](ReviewChange& c) { c.photos.insert(photo.id); });
}

QCoro::Task<> ReviewDecisions::clearPendingDeletes(std::vector<PhotoDto> photos) {
  QPointer<ReviewDecisions> self(this);
  setBusy(true);
  std::exception_ptr failure;
  try {
    for (const PhotoDto& photo : photos) {
      auto clear = writer_(photo.id, std::nullopt);
      co_await std::move(clear);
      if (!self) co_return;
      // The engine calls go on for a review that is not shown, while its map is left as it is.
      if (!shown()) continue;
      decisions_.remove(photo.id);
      const qint64 id = photo.id;
      noteChange([id](ReviewChange& c) { c.photos.insert(id); });
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) showError(failure);
  if (shown()) setBusy(false);
}

// Changes memory only and makes no engine call. The id goes into removedIds_, and the moved and
// membership flags tell the views that the tabs must be read again. markRestored is the way back
// and puts the delete mark in place again, but not the selection.
void ReviewDecisions::markCommitted(qint64 id) {
  removedIds_.insert(id);
  decisions_.remove(id);
  selected_.remove(id);
  noteChange([&](ReviewChange& c) {
    c.photos.insert(id);
    c.membership = true;
    c.moved.insert(id);
  });
}

void ReviewDecisions::forget(qint64 id) {
  // With no entry there is nothing to repaint, so the revision stays where it is.
  if (!decisions_.remove(id)) return;
  noteChange([&](ReviewChange& c) { c.photos.insert(id); });
}

void ReviewDecisions::markRestored(qint64 id) {
  removedIds_.remove(id);
  decisions_.set(id, PhotoAction::remove);
  noteChange([&](ReviewChange& c) {
    c.photos.insert(id);
    c.membership = true;
    c.moved.insert(id);
  });
}

void ReviewDecisions::showUndo(const QString& message, DecisionsSnapshot snapshot) {
  if (!shown() || host_ == nullptr) return;
  host_->clearMessages();
  QPointer<ReviewDecisions> self(this);
  ReviewMessage bar;
  bar.text = message;
  bar.actionLabel = AppLocalizationsX::l10n().commonUndo();
  bar.durationMs = kUndoDurationMs;
  bar.objectName = QStringLiteral("review.undoSnackbar");
  bar.onAction = [self, snapshot = std::move(snapshot)] {
    Usage::count(UsageCounter::undo);
    // The bar can outlive the review, so the action holds a weak pointer and its own snapshot. The
    // tap is counted even when nothing is left to restore.
    if (self) spawnDetached(self->restore(snapshot), QStringLiteral("review_undo"));
  };
  host_->showMessage(bar);
}

void ReviewDecisions::showError(std::exception_ptr error) {
  if (!shown() || host_ == nullptr) {
    reportUnshownError(error, QStringLiteral("review"));
    return;
  }
  ReviewMessage bar;
  bar.text = friendlyError(error, QStringLiteral("review"));
  bar.objectName = QStringLiteral("review.errorSnackbar");
  host_->showMessage(bar);
}

void ReviewDecisions::showMessage(const ReviewMessage& message) {
  if (shown() && host_ != nullptr) host_->showMessage(message);
}

}  // namespace zandel
