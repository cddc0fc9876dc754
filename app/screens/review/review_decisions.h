// The live decisions of one review: photo id → keep or delete, in the order
// each entry was first added, with the selection, the photos committed while
// the review is open, the busy flag and the revision counter. Every change
// reaches the engine before it reaches the map.
//
// Views follow `changed`, which is coalesced: a run of writes (a restore of
// thousands of decisions) reaches them as a few batches, each naming the
// photos whose card must repaint.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "screens/review/insertion_ordered_map.h"
#include "screens/review/review_host.h"
#include "services/photos/decisions_snapshot.h"
#include "services/photos/photo_action.h"
#include "usage_counters/src/names.h"
#include "wire/scan_summary_dto.h"

namespace zandel {

using OrderedDecisions = InsertionOrderedMap<PhotoAction>;
using OrderedIdSet = InsertionOrderedMap<bool>;

using DecisionTargets = std::vector<std::pair<PhotoDto, PhotoAction>>;

// What changed since views last heard: the photos whose decision or
// selection changed, whether what the tabs show must be read again
// (membership) and the photos that were committed or brought back among it,
// and whether the busy flag changed.
struct ReviewChange {
  QSet<qint64> photos;
  bool selection = false;
  bool membership = false;
  QSet<qint64> moved;
  bool busy = false;
  bool settled() const { return photos.isEmpty() && !selection && !membership && moved.isEmpty() && !busy; }
};

class ReviewDecisions : public QObject {
  Q_OBJECT

 public:
  using DecisionWriter = std::function<QCoro::Task<>(std::int64_t, std::optional<QString>)>;
  // At most one batch of changes per this many milliseconds.
  static constexpr int kChangeBatchMs = 16;
  static constexpr int kUndoDurationMs = 5000;

  explicit ReviewDecisions(ReviewHost* host, QObject* parent = nullptr);

  // Tests and benchmarks put a scripted writer in place of the engine call.
  void setWriterForTesting(DecisionWriter writer) { writer_ = std::move(writer); }

  const OrderedDecisions& decisions() const { return decisions_; }
  std::optional<PhotoAction> decisionOf(qint64 id) const { return decisions_.value(id); }
  const OrderedIdSet& selected() const { return selected_; }
  bool isSelected(qint64 id) const { return selected_.contains(id); }
  const QSet<qint64>& removedIds() const { return removedIds_; }
  bool isRemoved(qint64 id) const { return removedIds_.contains(id); }
  bool busy() const { return busy_; }
  qint64 revision() const { return revision_; }
  int pendingDeleteCount() const;

  // Fills the map from the photos' stored decisions ("keep"/"delete"); other
  // texts leave the photo undecided.
  void hydrate(const ScanSummaryDto& summary);

  QCoro::Task<> setDecision(PhotoDto photo, PhotoAction action, DecisionSource source = DecisionSource::grid);
  // The same decision again clears it; delete on a kept photo does nothing.
  QCoro::Task<> performAction(PhotoDto photo, PhotoAction action, DecisionSource source = DecisionSource::grid);
  void toggleSelected(const PhotoDto& photo, bool selected);
  void clearSelection();

  DecisionsSnapshot capture(const std::vector<PhotoDto>& photos) const;
  DecisionsSnapshot capture(const QList<PhotoDto>& photos) const;
  // Writes a snapshot back, entry by entry; stops at the first failure.
  QCoro::Task<> restore(DecisionsSnapshot snapshot);
  // A bulk change: engine calls one after another in target order, then one
  // change of the map; with `countAs`, each call that went through counts as
  // a decision of that source. True when every call went through.
  QCoro::Task<bool> writeBulk(DecisionTargets targets, std::optional<DecisionSource> countAs = std::nullopt);

  // The pending-delete queue: clearing one lets the failure propagate.
  QCoro::Task<> clearPendingDelete(PhotoDto photo);
  // Clears the given photos' delete marks in order; the first failure stops
  // and is shown.
  QCoro::Task<> clearPendingDeletes(std::vector<PhotoDto> photos);

  // The commit's side of the state.
  void markCommitted(qint64 id);
  void markRestored(qint64 id);
  // The engine already forgot the photo's decision: drop it from the map.
  void forget(qint64 id);
  void setBusy(bool busy);

  void showUndo(const QString& message, DecisionsSnapshot snapshot);
  void showError(std::exception_ptr error);
  void showMessage(const ReviewMessage& message);
  bool shown() const;

  // An empty state change: bumps the revision (a page above changed what the
  // views show).
  void touch();
  // Delivers the pending batch of changes now.
  void flushChanges();

 signals:
  void changed(const zandel::ReviewChange& change);
  void revisionChanged(qint64 revision);

 private:
  // One engine write (none: undecided), then the map; `source` counts a decision.
  QCoro::Task<> writeOne(qint64 id, std::optional<PhotoAction> action, DecisionSource source);
  // Puts one photo's decision into the map and drops it from the selection.
  void apply(qint64 id, std::optional<PhotoAction> action);
  void noteChange(const std::function<void(ReviewChange&)>& what);
  static std::optional<QString> engineText(std::optional<PhotoAction> action);

  ReviewHost* host_;
  DecisionWriter writer_;
  OrderedDecisions decisions_;
  OrderedIdSet selected_;
  QSet<qint64> removedIds_;
  bool busy_ = false;
  qint64 revision_ = 0;
  ReviewChange pending_;
  QTimer batchTimer_;
};

}  // namespace zandel

Q_DECLARE_METATYPE(zandel::ReviewChange)
