// Which tabs the review shows and what each holds, worked out from the
// summary, the settings, the tab switches and the committed photos. Built
// afresh when one of the first three changes; a commit or its undo updates
// only the groups and lists its photos are in. A decision never moves a photo
// between tabs, so decisions play no part.
#pragma once

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

#include "l10n/app_localizations.h"
#include "services/settings/app_settings.h"
#include "wire/scan_summary_dto.h"

namespace zandel {

enum class SwipeTabKind { exactDuplicates, similar, bursts, screenshots, lowQuality, everythingElse };

// One review tab as the swipe review, the accept-all dialog and the tab
// chaining see it.
struct TabDescriptor {
  std::optional<std::vector<PhotoDto>> flatPhotos;
  std::optional<std::vector<GroupDto>> groups;
  SwipeTabKind kind = SwipeTabKind::exactDuplicates;
  QString name;
  int tabIndex = 0;
};

// A group as a group view lists it: its photos still shown, in review order,
// and the group of the summary it came from (with all its photos).
struct VisibleGroup {
  GroupDto group;  // visible photos, sorted; no similarity
  GroupDto source;
};

// The view name ("exact", "similar", ...) and automation identifier
// ("review.tab.exact") of a tab.
QString tabViewName(SwipeTabKind kind);
QString tabObjectName(SwipeTabKind kind);
QString tabDescriptorName(SwipeTabKind kind, const AppLocalizations& l10n);
QString tabLabel(SwipeTabKind kind, qint64 count, const AppLocalizations& l10n);
QString tabEmptyText(SwipeTabKind kind, const AppLocalizations& l10n);
bool isGroupTab(SwipeTabKind kind);

class ReviewTabs {
 public:
  static ReviewTabs build(const ScanSummaryDto& summary, const AppSettings& settings, bool burstsTab,
                          bool everythingElseTab, const QSet<qint64>& removed);

  // The photos of `changed` were committed or brought back; `removed` is the
  // set of committed photos now. Gives what `build` gives with `removed`,
  // working out again only the groups and lists that hold one of them.
  void applyMembership(const QSet<qint64>& changed, const QSet<qint64>& removed);

  int tabCount() const { return static_cast<int>(kinds_.size()); }
  // -1 when the tab is not shown.
  int tabIndexOf(SwipeTabKind kind) const;
  std::optional<SwipeTabKind> kindAt(int index) const;

  // The listed groups: at least 2 visible photos.
  const std::vector<VisibleGroup>& visibleGroups(SwipeTabKind kind) const;
  // The photos of a flat tab.
  const std::vector<PhotoDto>& flatPhotos(SwipeTabKind kind) const;
  // The summary's unusable photos and the ungrouped ones below the blur
  // threshold, removed ones included.
  const std::vector<PhotoDto>& liveUnusable() const { return liveUnusable_; }

  int visibleGroupCount(SwipeTabKind kind) const;
  qint64 visiblePhotoCount(SwipeTabKind kind) const;
  // The count in the tab's label.
  qint64 labelCount(SwipeTabKind kind) const;
  int initialTabIndex() const;

  std::vector<TabDescriptor> descriptors(const AppLocalizations& l10n) const;

 private:
  // The groups of one group tab: all of them in tab order (removed photos
  // included, as the sort keys are), how many photos of each are visible,
  // and the listed ones with their place among all.
  struct GroupTab {
    std::vector<GroupDto> sorted;
    std::vector<int> visibleCounts;
    std::vector<VisibleGroup> listed;
    std::vector<std::size_t> listedAt;
    qint64 photos = 0;
    void fill(std::vector<GroupDto> groups, const QSet<qint64>& removed);
    void refresh(std::size_t at, const QSet<qint64>& removed);
  };
  // Where a photo sits in the group tabs.
  struct GroupPlace {
    qint64 photoId;
    int tab;  // 0 exact, 1 similar, 2 bursts
    std::size_t at;
    auto operator<=>(const GroupPlace&) const = default;
  };
  GroupTab& groupTab(int tab);
  const GroupTab* groupTabOf(SwipeTabKind kind) const;
  void indexGroupPlaces();

  std::vector<SwipeTabKind> kinds_;
  GroupTab exact_, similar_, bursts_;
  std::vector<GroupPlace> places_;  // sorted; made on the first membership change
  bool placesIndexed_ = false;
  // The sources of the flat tabs, and the tabs themselves.
  WireList<PhotoDto> allScreenshots_;
  std::vector<PhotoDto> liveUnusable_, liveUngrouped_;
  std::vector<PhotoDto> screenshots_, lowQuality_, everythingElse_;
};

}  // namespace zandel
