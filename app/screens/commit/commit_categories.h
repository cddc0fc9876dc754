// Where each queued photo came from in the scan summary: the section it is
// listed under on the commit screen and the review tab a commit counts it in.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

#include "usage_counters/src/names.h"
#include "wire/photo_dto.h"
#include "wire/scan_summary_dto.h"

namespace zandel {

class AppLocalizations;

class CommitCategories {
 public:
  static inline const QString kSimilar = QStringLiteral("similar.cleanup");
  static inline const QString kScreenshots = QStringLiteral("screenshots.cleanup");
  static inline const QString kQuality = QStringLiteral("quality.cleanup");

  // `liveUnusable`: the ids of the review's live low-quality list;
  // `burstsTabEnabled`: bursts have a tab of their own.
  CommitCategories(const ScanSummaryDto& summary, QSet<std::int64_t> liveUnusable, bool burstsTabEnabled);

  // "similar.cleanup", "screenshots.cleanup", "quality.cleanup" or none
  // (exact copies and everything else).
  std::optional<QString> categoryFor(std::int64_t photoId) const;
  // The section title of the photo on the commit screen.
  QString categoryLabel(const PhotoDto& photo, const AppLocalizations& texts) const;
  QString categoryLabel(const PhotoDto& photo) const;
  // The tab a committed photo is counted under.
  UsageTab usageTabOf(const PhotoDto& photo) const;

 private:
  QSet<std::int64_t> exact_;
  // The first non-exact group of each photo in summary order: whether it is a burst.
  QHash<std::int64_t, bool> firstOtherGroupIsBurst_;
  QSet<std::int64_t> screenshots_;
  QSet<std::int64_t> liveUnusable_;
  bool burstsTabEnabled_;
};

}  // namespace zandel
