#include "screens/review/review_tabs.h"

#include "screens/review/review_sort.h"

namespace zandel {
namespace {

std::vector<PhotoDto> visibleSorted(const std::vector<PhotoDto>& photos, const QSet<qint64>& removed) {
  std::vector<PhotoDto> out;
  out.reserve(photos.size());
  for (const PhotoDto& p : photos) {
    if (!removed.contains(p.id)) out.push_back(p);
  }
  sortForReview(out);
  return out;
}

void visibleGroupsOf(const std::vector<GroupDto>& groups, const QSet<qint64>& removed,
                     std::vector<VisibleGroup>& listed, qint64& photoCount) {
  photoCount = 0;
  for (const GroupDto& group : groups) {
    std::vector<PhotoDto> photos = visibleSorted(group.photos ? *group.photos : std::vector<PhotoDto>{}, removed);
    photoCount += static_cast<qint64>(photos.size());
    if (photos.size() < 2) continue;
    GroupDto copy{group.id, group.kind, group.isBurst, makeWireList(std::move(photos)), std::nullopt};
    listed.push_back(VisibleGroup{std::move(copy), group});
  }
}

bool isLiveUnusable(const PhotoDto& photo, double blurThreshold) {
  return photo.unusable || photo.blurVariance < blurThreshold;
}

}  // namespace

bool isGroupTab(SwipeTabKind kind) {
  return kind == SwipeTabKind::exactDuplicates || kind == SwipeTabKind::similar || kind == SwipeTabKind::bursts;
}

QString tabViewName(SwipeTabKind kind) {
  switch (kind) {
    case SwipeTabKind::exactDuplicates:
      return QStringLiteral("exact");
    case SwipeTabKind::similar:
      return QStringLiteral("similar");
    case SwipeTabKind::bursts:
      return QStringLiteral("bursts");
    case SwipeTabKind::screenshots:
      return QStringLiteral("screenshots");
    case SwipeTabKind::lowQuality:
      return QStringLiteral("lowQuality");
    case SwipeTabKind::everythingElse:
      return QStringLiteral("everythingElse");
  }
  return {};
}

QString tabObjectName(SwipeTabKind kind) { return QStringLiteral("review.tab.") + tabViewName(kind); }

QString tabDescriptorName(SwipeTabKind kind, const AppLocalizations& l10n) {
  switch (kind) {
    case SwipeTabKind::exactDuplicates:
      return l10n.swipeReviewTabNameExactDuplicates();
    case SwipeTabKind::similar:
      return l10n.swipeReviewTabNameSimilar();
    case SwipeTabKind::bursts:
      return l10n.swipeReviewTabNameBursts();
    case SwipeTabKind::screenshots:
      return l10n.commonScreenshots();
    case SwipeTabKind::lowQuality:
      return l10n.commonLowQuality();
    case SwipeTabKind::everythingElse:
      return l10n.swipeReviewTabNameEverythingElse();
  }
  return {};
}

QString tabLabel(SwipeTabKind kind, qint64 count, const AppLocalizations& l10n) {
  switch (kind) {
    case SwipeTabKind::exactDuplicates:
      return l10n.reviewScreenTabExactDuplicates(count);
    case SwipeTabKind::similar:
      return l10n.reviewScreenTabSimilar(count);
    case SwipeTabKind::bursts:
      return l10n.reviewScreenTabBursts(count);
    case SwipeTabKind::screenshots:
      return l10n.reviewScreenTabScreenshots(count);
    case SwipeTabKind::lowQuality:
      return l10n.reviewScreenTabLowQuality(count);
    case SwipeTabKind::everythingElse:
      return l10n.reviewScreenTabEverythingElse(count);
  }
  return {};
}

QString tabEmptyText(SwipeTabKind kind, const AppLocalizations& l10n) {
  switch (kind) {
    case SwipeTabKind::exactDuplicates:
      return l10n.reviewScreenEmptyExactDuplicates();
    case SwipeTabKind::similar:
      return l10n.reviewScreenEmptySimilar();
    case SwipeTabKind::bursts:
      return l10n.reviewScreenEmptyBursts();
    case SwipeTabKind::screenshots:
      return l10n.reviewScreenEmptyScreenshots();
    case SwipeTabKind::lowQuality:
      return l10n.reviewScreenEmptyLowQuality();
    case SwipeTabKind::everythingElse:
      return l10n.reviewScreenEmptyEverythingElse();
  }
  return {};
}

ReviewTabs ReviewTabs::build(const ScanSummaryDto& summary, const AppSettings& settings, bool burstsTab,
                             bool everythingElseTab, const QSet<qint64>& removed) {
  ReviewTabs tabs;
  tabs.kinds_ = {SwipeTabKind::exactDuplicates, SwipeTabKind::similar};
  if (burstsTab) tabs.kinds_.push_back(SwipeTabKind::bursts);
  tabs.kinds_.push_back(SwipeTabKind::screenshots);
  tabs.kinds_.push_back(SwipeTabKind::lowQuality);
  if (everythingElseTab) tabs.kinds_.push_back(SwipeTabKind::everythingElse);

  std::vector<GroupDto> exact, similar, bursts;
  if (summary.groups) {
    for (const GroupDto& g : *summary.groups) {
      if (g.kind == "exact_duplicate") exact.push_back(g);
      if (g.kind == "similar" && !(burstsTab && g.isBurst)) similar.push_back(g);
      if (g.isBurst) bursts.push_back(g);
    }
  }
  const ReviewSortMode mode = settings.reviewSortMode;
  const bool ascending = settings.reviewSortAscending;
  sortGroups(exact, exactSortMode(mode), ascending);
  sortGroups(similar, mode, ascending);
  sortGroups(bursts, mode, ascending);
  visibleGroupsOf(exact, removed, tabs.visibleExact_, tabs.exactPhotos_);
  visibleGroupsOf(similar, removed, tabs.visibleSimilar_, tabs.similarPhotos_);
  visibleGroupsOf(bursts, removed, tabs.visibleBursts_, tabs.burstPhotos_);

  if (summary.screenshots) {
    for (const PhotoDto& p : *summary.screenshots) {
      if (!removed.contains(p.id)) tabs.screenshots_.push_back(p);
    }
  }
  const double threshold = settings.blurVarianceThreshold();
  std::vector<PhotoDto> ungrouped;
  if (summary.unusable) tabs.liveUnusable_ = *summary.unusable;
  if (summary.ungrouped) {
    for (const PhotoDto& p : *summary.ungrouped) {
      if (isLiveUnusable(p, threshold)) {
        tabs.liveUnusable_.push_back(p);
      } else {
        ungrouped.push_back(p);
      }
    }
  }
  tabs.lowQuality_ = visibleSorted(tabs.liveUnusable_, removed);
  tabs.everythingElse_ = visibleSorted(ungrouped, removed);
  return tabs;
}

int ReviewTabs::tabIndexOf(SwipeTabKind kind) const {
  for (std::size_t i = 0; i < kinds_.size(); ++i) {
    if (kinds_[i] == kind) return static_cast<int>(i);
  }
  return -1;
}

std::optional<SwipeTabKind> ReviewTabs::kindAt(int index) const {
  if (index < 0 || index >= tabCount()) return std::nullopt;
  return kinds_[static_cast<std::size_t>(index)];
}

const std::vector<VisibleGroup>& ReviewTabs::visibleGroups(SwipeTabKind kind) const {
  static const std::vector<VisibleGroup> none;
  switch (kind) {
    case SwipeTabKind::exactDuplicates:
      return visibleExact_;
    case SwipeTabKind::similar:
      return visibleSimilar_;
    case SwipeTabKind::bursts:
      return visibleBursts_;
    default:
      return none;
  }
}

const std::vector<PhotoDto>& ReviewTabs::flatPhotos(SwipeTabKind kind) const {
  static const std::vector<PhotoDto> none;
  switch (kind) {
    case SwipeTabKind::screenshots:
      return screenshots_;
    case SwipeTabKind::lowQuality:
      return lowQuality_;
    case SwipeTabKind::everythingElse:
      return everythingElse_;
    default:
      return none;
  }
}

int ReviewTabs::visibleGroupCount(SwipeTabKind kind) const { return static_cast<int>(visibleGroups(kind).size()); }

qint64 ReviewTabs::visiblePhotoCount(SwipeTabKind kind) const {
  switch (kind) {
    case SwipeTabKind::exactDuplicates:
      return exactPhotos_;
    case SwipeTabKind::similar:
      return similarPhotos_;
    case SwipeTabKind::bursts:
      return burstPhotos_;
    default:
      return static_cast<qint64>(flatPhotos(kind).size());
  }
}

qint64 ReviewTabs::labelCount(SwipeTabKind kind) const { return visiblePhotoCount(kind); }

int ReviewTabs::initialTabIndex() const {
  for (int i = 0; i < tabCount(); ++i) {
    const SwipeTabKind kind = kinds_[static_cast<std::size_t>(i)];
    const qint64 count = isGroupTab(kind) ? visibleGroupCount(kind) : static_cast<qint64>(flatPhotos(kind).size());
    if (count > 0) return i;
  }
  return 0;
}

std::vector<TabDescriptor> ReviewTabs::descriptors(const AppLocalizations& l10n) const {
  std::vector<TabDescriptor> out;
  for (int i = 0; i < tabCount(); ++i) {
    const SwipeTabKind kind = kinds_[static_cast<std::size_t>(i)];
    TabDescriptor d;
    d.kind = kind;
    d.name = tabDescriptorName(kind, l10n);
    d.tabIndex = i;
    if (isGroupTab(kind)) {
      std::vector<GroupDto> groups;
      for (const VisibleGroup& v : visibleGroups(kind)) groups.push_back(v.group);
      d.groups = std::move(groups);
    } else {
      d.flatPhotos = flatPhotos(kind);
    }
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace zandel
