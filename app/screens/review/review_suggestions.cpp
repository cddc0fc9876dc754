/*
 * Works out which photos a bulk review action would mark, and with what, leaving the writing of
 * decisions to the caller. Accept-all goes through groupRule and flatRule, which read the present
 * decisions; the two functions for a single group walk its photos directly. All of them collect
 * into a TargetList, which merges repeated photos and is emptied by take() at the end.
 */
#include "screens/review/review_suggestions.h"

#include <unordered_map>

namespace zandel {
namespace {

// Insertion-ordered by photo record: a photo met again keeps its place.
// Looked up by id first (hashing whole records costs a stall at 50,000
// photos); records that share an id but differ stay apart.
class TargetList {
 public:
  // Walks all entries with this id and compares whole records, so a match changes the action in
  // place and the last put wins. The index holds positions, not pointers, because targets_ may
  // reallocate as it grows.
  void put(const PhotoDto& photo, PhotoAction action) {
    const auto [first, last] = index_.equal_range(photo.id);
    for (auto it = first; it != last; ++it) {
      if (targets_[it->second].first == photo) {
        targets_[it->second].second = action;
        return;
      }
    }
    index_.emplace(photo.id, targets_.size());
    targets_.emplace_back(photo, action);
  }
  // Must be the last call on the list: index_ still holds the old positions after the move.
  DecisionTargets take() { return std::move(targets_); }

 private:
  DecisionTargets targets_;
  std::unordered_multimap<std::int64_t, std::size_t> index_;
};

void groupRule(TargetList& out, const std::vector<PhotoDto>& photos, const OrderedDecisions& decisions) {
  // A photo without a companion gives nothing to choose between, so callers must pass the visible
  // photos, not the full group.
  if (photos.size() < 2) return;
  for (const PhotoDto& photo : photos) {
    const auto current = decisions.value(photo.id);
    const PhotoAction proposed = photo.suggestedKeep ? PhotoAction::keep : PhotoAction::remove;
    // A remove mark can still turn into keep when the photo is the suggested one; a mark equal to
    // the proposal is left out as nothing would change.
    if (current != PhotoAction::keep && current != proposed) out.put(photo, proposed);
  }
}

void flatRule(TargetList& out, const std::vector<PhotoDto>& photos, const OrderedDecisions& decisions) {
  for (const PhotoDto& photo : photos) {
    // Stricter than groupRule: a photo with a decision of either kind is left alone.
    if (!decisions.contains(photo.id)) out.put(photo, PhotoAction::remove);
  }
}

}  // namespace

DecisionTargets suggestionTargets(const ScanSummaryDto& summary, const ReviewTabs& tabs,
                                  const OrderedDecisions& decisions, const QSet<qint64>& removed,
                                  const TabDescriptor* scope) {
  TargetList out;
  // The lists of a scope are taken as they are; removed is not consulted on this path, so they
  // must already hold visible photos, as those from ReviewTabs::descriptors do.
  if (scope != nullptr) {
    if (scope->kind == SwipeTabKind::everythingElse) return {};
    if (scope->flatPhotos) flatRule(out, *scope->flatPhotos, decisions);
    if (scope->groups) {
      for (const GroupDto& group : *scope->groups) {
        if (group.photos) groupRule(out, *group.photos, decisions);
      }
    }
    return out.take();
  }
  if (summary.groups) {
    for (const GroupDto& group : *summary.groups) {
      if (!group.photos) continue;
      // Filtered before groupRule so that its minimum of two counts visible photos: a group of
      // three with two removed proposes nothing.
      std::vector<PhotoDto> visible;
      for (const PhotoDto& p : *group.photos) {
        if (!removed.contains(p.id)) visible.push_back(p);
      }
      groupRule(out, visible, decisions);
    }
  }
  // Runs after the groups, so an undecided photo also found in a group keeps its place there but
  // ends as remove.
  flatRule(out, tabs.flatPhotos(SwipeTabKind::screenshots), decisions);
  flatRule(out, tabs.flatPhotos(SwipeTabKind::lowQuality), decisions);
  return out.take();
}

int countOf(const DecisionTargets& targets, PhotoAction action) {
  int n = 0;
  for (const auto& [photo, a] : targets) n += a == action ? 1 : 0;
  return n;
}

// Takes no decisions, so earlier marks do not hold a photo back, and a group with one visible
// photo still yields a target. Keepers are matched by id alone.
DecisionTargets groupSuggestionTargets(const GroupDto& group, const std::vector<PhotoDto>& keepers,
                                       const QSet<qint64>& removed) {
  QSet<qint64> keeperIds;
  for (const PhotoDto& k : keepers) keeperIds.insert(k.id);
  TargetList out;
  if (group.photos) {
    for (const PhotoDto& p : *group.photos) {
      if (removed.contains(p.id)) continue;
      out.put(p, keeperIds.contains(p.id) ? PhotoAction::keep : PhotoAction::remove);
    }
  }
  return out.take();
}

KeeperPlan keepOnlyThisPlan(const GroupDto& group, const PhotoDto& keeper, const OrderedDecisions& decisions,
                            const QSet<qint64>& removed) {
  KeeperPlan plan;
  TargetList out;
  if (group.photos) {
    for (const PhotoDto& p : *group.photos) {
      if (removed.contains(p.id)) continue;
      const bool kept = decisions.value(p.id) == PhotoAction::keep;
      // Tested before kept, so a keeper already marked keep is still a target and is not counted
      // in leftAlone. With keeper A, B marked keep and C undecided, the targets are A keep and C
      // remove, and leftAlone is 1.
      if (p.id == keeper.id) {
        out.put(p, PhotoAction::keep);
      } else if (kept) {
        ++plan.leftAlone;
      } else {
        out.put(p, PhotoAction::remove);
      }
    }
  }
  plan.targets = out.take();
  return plan;
}

QString batchMarkSummary(const AppLocalizations& l10n, qint64 marked, qint64 skippedKept) {
  QString text = l10n.reviewBatchMarked(marked);
  if (skippedKept > 0) text += QLatin1Char(' ') + l10n.reviewBatchSkippedKept(skippedKept);
  return text;
}

}  // namespace zandel
