/*
 * Indexes a scan summary by photo id once, so that later questions about a photo are plain
 * lookups. The section and the usage tab are decided in the same order of precedence: exact copy,
 * other group, screenshot, low quality. Both must keep that order, or a photo would be listed in
 * one place and counted in another.
 */
#include "screens/commit/commit_categories.h"

#include "l10n/app_localizations_ext.h"

namespace zandel {
namespace {

template <typename T>
const std::vector<T>& listOf(const WireList<T>& list) {
  // The shared empty list outlives the call, so an absent wire list can be returned by reference
  // too.
  static const std::vector<T> none;
  return list ? *list : none;
}

}  // namespace

CommitCategories::CommitCategories(const ScanSummaryDto& summary, QSet<std::int64_t> liveUnusable,
                                   bool burstsTabEnabled)
    : liveUnusable_(std::move(liveUnusable)), burstsTabEnabled_(burstsTabEnabled) {
  for (const GroupDto& group : listOf(summary.groups)) {
    const bool exact = group.kind == "exact_duplicate";
    for (const PhotoDto& photo : listOf(group.photos)) {
      if (exact) {
        exact_.insert(photo.id);
      } else if (!firstOtherGroupIsBurst_.contains(photo.id)) {
        firstOtherGroupIsBurst_.insert(photo.id, group.isBurst);
      }
    }
  }
  for (const PhotoDto& photo : listOf(summary.screenshots)) screenshots_.insert(photo.id);
}

std::optional<QString> CommitCategories::categoryFor(std::int64_t photoId) const {
  // Checked first, so an exact copy that is also in a burst gets no category.
  if (exact_.contains(photoId)) return std::nullopt;
  if (firstOtherGroupIsBurst_.contains(photoId)) return kSimilar;
  if (screenshots_.contains(photoId)) return kScreenshots;
  if (liveUnusable_.contains(photoId)) return kQuality;
  return std::nullopt;
}

QString CommitCategories::categoryLabel(const PhotoDto& photo, const AppLocalizations& texts) const {
  const std::optional<QString> category = categoryFor(photo.id);
  if (category == kSimilar) return texts.reviewScreenCategorySimilarGroup();
  if (category == kScreenshots) return texts.commonScreenshots();
  if (category == kQuality) return texts.commonLowQuality();
  // Reached when there is no category, for exact copies and unsorted photos alike.
  return texts.reviewScreenCategoryExactOrEverythingElse();
}

QString CommitCategories::categoryLabel(const PhotoDto& photo) const {
  return categoryLabel(photo, AppLocalizationsX::l10n());
}

UsageTab CommitCategories::usageTabOf(const PhotoDto& photo) const {
  if (exact_.contains(photo.id)) return UsageTab::exact;
  if (const auto burst = firstOtherGroupIsBurst_.constFind(photo.id); burst != firstOtherGroupIsBurst_.cend()) {
    // Without a tab of their own, bursts count as similar.
    return burstsTabEnabled_ && *burst ? UsageTab::bursts : UsageTab::similar;
  }
  if (screenshots_.contains(photo.id)) return UsageTab::screenshots;
  if (liveUnusable_.contains(photo.id)) return UsageTab::quality;
  return UsageTab::other;
}

}  // namespace zandel
