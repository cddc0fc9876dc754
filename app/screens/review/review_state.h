// The state of one grid review without its widgets: the summary under review,
// the settings in force, the live decisions, the tabs worked out from them,
// the bulk actions, the regrouping and the pending-delete queue. The review
// screen draws it and hands the person's actions to it.
#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "screens/commit/commit_categories.h"
#include "screens/review/review_decisions.h"
#include "screens/review/review_tabs.h"
#include "services/photos/scan_source.h"
#include "services/settings/app_settings.h"
#include "wire/regroup_result_dto.h"
#include "wire/scan_root_dto.h"

namespace zandel {

// What the scan summary hands the review.
struct ReviewScreenArgs {
  QStringList roots;
  ScanSummaryDto summary;
  AppSettings settings;
  QStringList lowerPriorityRoots;
  ScanSource source = ScanSource::folders;
  std::optional<QString> titleSuffix;
};

enum class AcceptAllScope { currentTab, everywhere };

struct AcceptAllCounts {
  std::optional<QString> tabName;
  int tabKeepCount = 0;
  int tabDeleteCount = 0;
  int allKeepCount = 0;
  int allDeleteCount = 0;
};

// The services the state reaches; tests and benchmarks put scripted ones in.
struct ReviewServices {
  std::function<QCoro::Task<AppSettings>()> loadSettings;
  std::function<QCoro::Task<>(AppSettings)> saveSettings;
  std::function<QCoro::Task<RegroupResultDto>(std::vector<std::int64_t>, std::vector<ScanRootDto>, ScanOptionsDto)>
      regroup;
  static ReviewServices engine();
};

class ReviewState : public QObject {
  Q_OBJECT

 public:
  static constexpr int kRegroupDebounceMs = 300;

  ReviewState(ReviewScreenArgs args, ReviewHost* host, ReviewServices services = ReviewServices::engine(),
              QObject* parent = nullptr);
  ~ReviewState() override;

  ReviewDecisions& decisions() { return *decisions_; }
  const ReviewDecisions& decisions() const { return *decisions_; }
  const ScanSummaryDto& summary() const { return summary_; }
  const AppSettings& settings() const { return settings_; }
  const ReviewScreenArgs& args() const { return args_; }
  bool burstsTabEnabled() const { return burstsTab_; }
  bool everythingElseTabEnabled() const { return everythingElseTab_; }
  // The tabs, built again only after the summary, the sort, the blur
  // threshold or the tab set changed; a commit or its undo updates them.
  const ReviewTabs& tabs() const;
  int tabsBuildCount() const { return tabsBuilds_; }

  int currentTab() const { return currentTab_; }
  void setCurrentTab(int index);
  std::optional<SwipeTabKind> currentTabKind() const { return tabs().kindAt(currentTab_); }
  std::vector<TabDescriptor> tabDescriptors() const;

  QString titleSuffix() const;

  // Sorting.
  void onSortModeChanged(ReviewSortMode mode);
  void onSortDirectionToggled();

  // Bulk actions. The screen answers the scope dialog.
  std::function<QCoro::Task<std::optional<AcceptAllScope>>(AcceptAllCounts)> askAcceptAllScope;
  std::function<QCoro::Task<std::optional<bool>>(int count)> confirmClearAll;
  QCoro::Task<> acceptAllSuggestions();
  QCoro::Task<> acceptGroupSuggestion(GroupDto group, std::vector<PhotoDto> keepers);
  QCoro::Task<int> applyGroupKeeper(GroupDto group, PhotoDto keeper, DecisionSource source = DecisionSource::grid);
  QCoro::Task<> applyToSelection(PhotoAction action);
  // The mutators that write many decisions at once (accept-all, a group's
  // suggestion, keep-only-this, clear-all, a commit) are running.
  bool bulkBusy() const { return bulkRuns_ > 0 || decisions_->busy(); }

  // Regrouping.
  QString groupingLevelLabel() const;
  bool reclustering() const { return reclustering_; }
  bool regroupDebounceActive() const { return debounce_.isActive(); }
  void onDuplicateSensitivityChanged(double value);
  void onDuplicateSensitivityPicked(double value);
  QCoro::Task<> recluster(AppSettings settings);
  std::vector<ScanRootDto> scanRootDtos() const;
  int regroupsStarted() const { return regroupsStarted_; }

  // Settings coming back from the settings screen.
  void applySettings(const AppSettings& settings);

  // Swipe chaining: the first descriptor after `index` with an undecided
  // photo, and the first undecided photo of a descriptor.
  std::optional<TabDescriptor> nextTabWithUndecided(const std::vector<TabDescriptor>& list, int index) const;
  std::optional<PhotoDto> firstUndecided(const TabDescriptor& tab) const;

  // The pending-delete queue.
  std::vector<PhotoDto> pendingDeletePhotos() const;
  int pendingDeleteCount() const { return decisions_->pendingDeleteCount(); }
  QCoro::Task<> clearAllPendingDeletes();
  // The photo's section on the commit screen and the tab its commit counts in.
  QString categoryLabel(const PhotoDto& photo) const;
  UsageTab usageTabOf(const PhotoDto& photo) const;
  QDateTime openedAt() const { return openedAt_; }
  std::chrono::steady_clock::time_point openedAtSteady() const { return openedAtSteady_; }

 signals:
  // The content of the tabs changed (membership, order, groups).
  void contentChanged();
  // The set of tabs changed; the current index was reset.
  void tabSetChanged();
  void currentTabChanged(int index);
  void settingsChanged();
  void reclusteringChanged(bool running);
  void busyChanged();

 private:
  void invalidateTabs();
  const CommitCategories& categories() const;
  void saveField(std::function<void(AppSettings&)> change);
  QCoro::Task<> saveFieldTask(std::function<void(AppSettings&)> change);
  std::vector<const PhotoDto*> allPhotos() const;
  const PhotoDto* photoById(qint64 id) const;
  void setReclustering(bool running);

  ReviewScreenArgs args_;
  ReviewHost* host_;
  ReviewServices services_;
  ReviewDecisions* decisions_;
  ScanSummaryDto summary_;
  AppSettings settings_;
  bool burstsTab_;
  bool everythingElseTab_;
  int currentTab_ = 0;
  mutable std::optional<ReviewTabs> tabs_;
  mutable int tabsBuilds_ = 0;
  // Follows the tabs: built from the summary and the live low-quality list.
  mutable std::optional<CommitCategories> categories_;
  mutable std::optional<QHash<qint64, const PhotoDto*>> photosById_;
  bool reclustering_ = false;
  int reclusterGeneration_ = 0;
  int regroupsStarted_ = 0;
  int bulkRuns_ = 0;
  QTimer debounce_;
  std::optional<AppSettings> debounced_;
  QDateTime openedAt_;
  std::chrono::steady_clock::time_point openedAtSteady_ = std::chrono::steady_clock::now();
};

}  // namespace zandel
