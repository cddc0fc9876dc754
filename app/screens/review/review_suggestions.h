// The targets of the bulk actions: accept-all, a group's suggestion and
// keep-only-this, and the text shown after a batch delete.
#pragma once

#include <QSet>
#include <QString>

#include "l10n/app_localizations.h"
#include "screens/review/review_decisions.h"
#include "screens/review/review_tabs.h"

namespace zandel {

// What accept-all would write: every group of the summary (or of the tab in
// scope), then the visible screenshots and low-quality photos. A photo marked
// keep is never a target; the everything-else tab has no proposals.
DecisionTargets suggestionTargets(const ScanSummaryDto& summary, const ReviewTabs& tabs,
                                  const OrderedDecisions& decisions, const QSet<qint64>& removed,
                                  const TabDescriptor* scope = nullptr);

int countOf(const DecisionTargets& targets, PhotoAction action);

// A group's suggestion: its keepers keep, every other visible photo delete.
DecisionTargets groupSuggestionTargets(const GroupDto& group, const std::vector<PhotoDto>& keepers,
                                       const QSet<qint64>& removed);

struct KeeperPlan {
  DecisionTargets targets;
  int leftAlone = 0;  // other photos already marked keep
};
// Keep only this: the keeper keep, the others delete, except those marked keep.
KeeperPlan keepOnlyThisPlan(const GroupDto& group, const PhotoDto& keeper, const OrderedDecisions& decisions,
                            const QSet<qint64>& removed);

QString batchMarkSummary(const AppLocalizations& l10n, qint64 marked, qint64 skippedKept);

}  // namespace zandel
