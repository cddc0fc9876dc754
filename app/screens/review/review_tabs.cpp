/*
 * Splits a scan summary into the review's tabs and keeps them current as photos are committed or
 * brought back. ReviewTabs::build sorts the groups, fills three GroupTabs and derives the flat
 * lists, keeping the unfiltered sources beside the visible results. applyMembership then uses
 * those sources and a lazily made index from photo id to group to redo just what changed. The
 * accessors and descriptors read the visible results, while the free functions map a tab kind to
 * its names and texts.
 */
#include "screens/review/review_tabs.h"

#include <algorithm>

#include "screens/review/review_sort.h"

namespace zandel {
namespace {

// Filters before sorting, so the review order is worked out among the visible photos alone.
std::vector<PhotoDto> visibleSorted(const std::vector<PhotoDto>& photos, const QSet<qint64>& removed) {
  std::vector<PhotoDto> out;
  out.reserve(photos.size());
  for (const PhotoDto& p : photos) {
    if (!removed.contains(p.id)) out.push_back(p);
  }
  sortForReview(out);
  return out;
}

// Keeps the order of the source, unlike visibleSorted; an absent list gives an empty result.
std::vector<PhotoDto> visibleInOrder(const WireList<PhotoDto>& photos, const QSet<qint64>& removed) {
  std::vector<PhotoDto> out;
  if (!photos) return out;
  out.reserve(photos->size());
  for (const PhotoDto& p : *photos) {
    if (!removed.contains(p.id)) out.push_back(p);
  }
  return out;
}

// Photos that left are taken out of a flat tab (a subsequence of a stably
// sorted list stays sorted); one that came back means working it out again.
template <typename Again>
void updateFlat(std::vector<PhotoDto>& shown, const std::vector<PhotoDto>& source, const QSet<qint64>& gone,
                const QSet<qint64>& back, Again again) {
  // A returning photo matters just to the flat tab whose source holds it, hence the scan. After a
  // rebuild the gone photos need no erasing, since again() filters by the full removed set.
  if (!back.isEmpty() &&
      std::any_of(source.begin(), source.end(), [&](const PhotoDto& p) { return back.contains(p.id); })) {
    shown = again();
    return;
  }
  if (!gone.isEmpty()) std::erase_if(shown, [&](const PhotoDto& p) { return gone.contains(p.id); });
}

bool isLiveUnusable(const PhotoDto& photo, double blurThreshold) {
  // The comparison is strict: a photo whose variance equals the threshold stays usable.
  return photo.unusable || photo.blurVariance < blurThreshold;
}

}  // namespace

// Must name the same kinds for which groupTabOf gives a tab, because descriptors and
// initialTabIndex choose between groups and flat photos by it.
bool isGroupTab(SwipeTabKind kind) {
  return kind == SwipeTabKind::exactDuplicates || kind == SwipeTabKind::similar || kind == SwipeTabKind::bursts;
}

QString tabViewName(SwipeTabKind kind) {
  // There is no default branch, so a compiler that checks enum switches can point at a kind added
  // later; the empty string after the switch covers values outside the enum.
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

// Expects a fresh GroupTab, since listed and listedAt are appended to without being cleared.
// Groups with 3, 1 and 2 visible photos give visibleCounts {3, 1, 2}, photos 6 and listedAt {0,
// 2}.
void ReviewTabs::GroupTab::fill(std::vector<GroupDto> groups, const QSet<qint64>& removed) {
  sorted = std::move(groups);
  visibleCounts.assign(sorted.size(), 0);
  photos = 0;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const GroupDto& group = sorted[i];
    std::vector<PhotoDto> shown = visibleSorted(group.photos ? *group.photos : std::vector<PhotoDto>{}, removed);
    visibleCounts[i] = static_cast<int>(shown.size());
    // Counted before the size check, so a group too small to be listed still adds its visible
    // photo to the total.
    photos += static_cast<qint64>(shown.size());
    if (shown.size() < 2) continue;
    GroupDto copy{group.id, group.kind, group.isBurst, makeWireList(std::move(shown)), std::nullopt};
    listed.push_back(VisibleGroup{std::move(copy), group});
    listedAt.push_back(i);
  }
}

// Recomputes one group after its visible photos changed. The group's rank never moves here,
// because sorted was ordered with removed photos included; it can just enter or leave listed.
void ReviewTabs::GroupTab::refresh(std::size_t at, const QSet<qint64>& removed) {
  const GroupDto& group = sorted[at];
  std::vector<PhotoDto> shown = visibleSorted(group.photos ? *group.photos : std::vector<PhotoDto>{}, removed);
  const int count = static_cast<int>(shown.size());
  // The difference must be taken before the old count is overwritten: going from 3 visible photos
  // to 1 lowers the total by 2.
  photos += count - visibleCounts[at];
  visibleCounts[at] = count;
  // listedAt is ascending, so this finds the group's own entry or the spot where it belongs. With
  // listedAt {0, 2} and at 1 the spot is index 1, and inserting there gives {0, 1, 2}. The same
  // offset serves listed, so both vectors must be changed together.
  const auto place = std::lower_bound(listedAt.begin(), listedAt.end(), at);
  const auto row = listed.begin() + (place - listedAt.begin());
  const bool isListed = place != listedAt.end() && *place == at;
  if (count < 2) {
    if (isListed) {
      listed.erase(row);
      listedAt.erase(place);
    }
    return;
  }
  GroupDto copy{group.id, group.kind, group.isBurst, makeWireList(std::move(shown)), std::nullopt};
  if (isListed) {
    // source stays as it is, since the summary's group does not change with membership.
    row->group = std::move(copy);
  } else {
    listed.insert(row, VisibleGroup{std::move(copy), group});
    listedAt.insert(place, at);
  }
}

// The order in which kinds_ is filled is the order of the tabs, and optional tabs shift the index
// of those after them; use tabIndexOf rather than fixed numbers.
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
      // A similar group that is a burst leaves this tab only if there is a bursts tab to show it;
      // otherwise it would appear nowhere.
      if (g.kind == "similar" && !(burstsTab && g.isBurst)) similar.push_back(g);
      // Independent of the tests above, so an exact-duplicate burst lands in both lists. A photo
      // can therefore have places in more than one group tab.
      if (g.isBurst) bursts.push_back(g);
    }
  }
  const ReviewSortMode mode = settings.reviewSortMode;
  const bool ascending = settings.reviewSortAscending;
  sortGroups(exact, exactSortMode(mode), ascending);
  sortGroups(similar, mode, ascending);
  sortGroups(bursts, mode, ascending);
  // The groups were sorted with all their photos, before removed is applied, so a commit does not
  // reorder them.
  tabs.exact_.fill(std::move(exact), removed);
  tabs.similar_.fill(std::move(similar), removed);
  tabs.bursts_.fill(std::move(bursts), removed);

  tabs.allScreenshots_ = summary.screenshots;
  tabs.screenshots_ = visibleInOrder(summary.screenshots, removed);
  const double threshold = settings.blurVarianceThreshold();
  if (summary.unusable) tabs.liveUnusable_ = *summary.unusable;
  if (summary.ungrouped) {
    for (const PhotoDto& p : *summary.ungrouped) {
      // Each ungrouped photo goes to exactly one of the two lists. Both keep removed photos too,
      // so applyMembership can bring one back without the summary.
      if (isLiveUnusable(p, threshold)) {
        tabs.liveUnusable_.push_back(p);
      } else {
        tabs.liveUngrouped_.push_back(p);
      }
    }
  }
  tabs.lowQuality_ = visibleSorted(tabs.liveUnusable_, removed);
  tabs.everythingElse_ = visibleSorted(tabs.liveUngrouped_, removed);
  return tabs;
}

// The numbers must match those stored in GroupPlace::tab and the loop in indexGroupPlaces.
ReviewTabs::GroupTab& ReviewTabs::groupTab(int tab) { return tab == 0 ? exact_ : tab == 1 ? similar_ : bursts_; }

const ReviewTabs::GroupTab* ReviewTabs::groupTabOf(SwipeTabKind kind) const {
  switch (kind) {
    case SwipeTabKind::exactDuplicates:
      return &exact_;
    case SwipeTabKind::similar:
      return &similar_;
    case SwipeTabKind::bursts:
      return &bursts_;
    default:
      return nullptr;
  }
}

// Indexes all photos, removed ones included, so that a returning photo can be found. The positions
// stay valid because refresh never reorders or resizes sorted.
void ReviewTabs::indexGroupPlaces() {
  places_.clear();
  for (int tab = 0; tab < 3; ++tab) {
    const GroupTab& groups = groupTab(tab);
    for (std::size_t at = 0; at < groups.sorted.size(); ++at) {
      const WireList<PhotoDto>& photos = groups.sorted[at].photos;
      if (!photos) continue;
      for (const PhotoDto& p : *photos) places_.push_back(GroupPlace{p.id, tab, at});
    }
  }
  // Orders by photo id, then tab, then position, which puts the places of one photo side by side:
  // photo 7 in exact group 2 and burst group 0 gives (7, 0, 2), (7, 2, 0). unique drops the repeat
  // when a group lists a photo twice.
  std::sort(places_.begin(), places_.end());
  places_.erase(std::unique(places_.begin(), places_.end()), places_.end());
  placesIndexed_ = true;
}

// changed must hold the ids whose membership differs from the last call or from build; the groups
// of an id left out keep their old content.
void ReviewTabs::applyMembership(const QSet<qint64>& changed, const QSet<qint64>& removed) {
  if (changed.isEmpty()) return;
  if (!placesIndexed_) indexGroupPlaces();
  std::vector<std::pair<int, std::size_t>> touched;
  QSet<qint64> gone;
  QSet<qint64> back;
  for (const qint64 id : changed) {
    (removed.contains(id) ? gone : back).insert(id);
    const auto first =
        std::lower_bound(places_.begin(), places_.end(), id,
                         [](const GroupPlace& place, qint64 photoId) { return place.photoId < photoId; });
    for (auto place = first; place != places_.end() && place->photoId == id; ++place) {
      touched.emplace_back(place->tab, place->at);
    }
  }
  // Several changed photos may share a group; without this the group would be sorted again for
  // each of them.
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  for (const auto& [tab, at] : touched) groupTab(tab).refresh(at, removed);

  const std::vector<PhotoDto> noScreenshots;
  updateFlat(screenshots_, allScreenshots_ ? *allScreenshots_ : noScreenshots, gone, back,
             [&] { return visibleInOrder(allScreenshots_, removed); });
  updateFlat(lowQuality_, liveUnusable_, gone, back, [&] { return visibleSorted(liveUnusable_, removed); });
  updateFlat(everythingElse_, liveUngrouped_, gone, back, [&] { return visibleSorted(liveUngrouped_, removed); });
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
  // Static so that the returned reference stays valid for kinds without groups.
  static const std::vector<VisibleGroup> none;
  const GroupTab* groups = groupTabOf(kind);
  return groups ? groups->listed : none;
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

// For a group tab this includes visible photos of groups too small to be listed, so it can be
// above 0 while visibleGroupCount is 0.
qint64 ReviewTabs::visiblePhotoCount(SwipeTabKind kind) const {
  const GroupTab* groups = groupTabOf(kind);
  return groups ? groups->photos : static_cast<qint64>(flatPhotos(kind).size());
}

qint64 ReviewTabs::labelCount(SwipeTabKind kind) const { return visiblePhotoCount(kind); }

int ReviewTabs::initialTabIndex() const {
  for (int i = 0; i < tabCount(); ++i) {
    const SwipeTabKind kind = kinds_[static_cast<std::size_t>(i)];
    // Group tabs are judged by listed groups, not photos, so a tab whose groups are down to one
    // visible photo counts as empty. If all tabs are empty the first is chosen.
    const qint64 count = isGroupTab(kind) ? visibleGroupCount(kind) : static_cast<qint64>(flatPhotos(kind).size());
    if (count > 0) return i;
  }
  return 0;
}

// Sets either groups or flatPhotos, never both, even when the list is empty. The lists are copies,
// so a later applyMembership does not reach a descriptor already handed out.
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
