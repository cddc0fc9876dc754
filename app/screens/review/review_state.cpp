/*
 * Holds the data side of a review: a summary and settings from which the tabs and commit
 * categories are worked out on demand and dropped together when either changes. Decisions live in
 * ReviewDecisions, whose change signal patches the built tabs and is passed on as this object's
 * own signals. The accept and keeper actions work out targets, capture a snapshot, write, then
 * offer the undo, in that order. Regrouping saves the sensitivity, asks the service for new groups
 * and swaps in a new summary unless a later run has begun. Those coroutines check a QPointer after
 * suspending, since the object may be gone by then.
 */
#include "screens/review/review_state.h"

#include <QCoro/QCoroTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <cmath>

#include "l10n/app_localizations_ext.h"
#include "screens/review/review_sort.h"
#include "screens/review/review_suggestions.h"
#include "services/core/async.h"
#include "services/diagnostics/diagnostics_log.h"
#include "services/scan/scan_session.h"
#include "src/engine/engine_calls.h"
#include "usage_counters/src/usage.h"

namespace zandel {
namespace {

bool isExact(const GroupDto& g) { return g.kind == "exact_duplicate"; }

// Runs while a bulk mutator is in flight, so the bars can stay disabled.
class BulkRun {
 public:
  // A count and not a flag, because runs may overlap: with two in flight it goes 1, 2, 1, 0, and
  // bulkBusy() turns false on this account only at 0. The signal follows the change of the count,
  // so a listener that asks bulkBusy() reads the new value.
  BulkRun(int& runs, ReviewState* state) : runs_(runs), state_(state) {
    ++runs_;
    emit state_->busyChanged();
  }
  ~BulkRun() {
    --runs_;
    if (state_) emit state_->busyChanged();
  }
  // A copy would lower the count a second time for one run.
  BulkRun(const BulkRun&) = delete;
  BulkRun& operator=(const BulkRun&) = delete;

 private:
  int& runs_;
  QPointer<ReviewState> state_;
};

// Lets the event loop turn between the steps of a long preparation, so a
// library of tens of thousands of photos does not freeze the window.
QCoro::Task<> nextTurn() {
  // A zero timer fires only once control is back in the event loop, so waiting events get their
  // turn. Anything may happen in that gap, even the end of the caller's object, which is why
  // acceptAllSuggestions() checks its QPointer after each such wait.
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(0);
  co_await timer;
}

}  // namespace

ReviewServices ReviewServices::engine() {
  ReviewServices s;
  s.loadSettings = [] { return AppSettings::load(); };
  // The settings are a by-value parameter, so they live in the coroutine's frame until the save
  // has finished.
  s.saveSettings = [](AppSettings settings) -> QCoro::Task<> {
    auto save = settings.save();
    co_await std::move(save);
  };
  s.regroup = [](std::vector<std::int64_t> ids, std::vector<ScanRootDto> roots, ScanOptionsDto options) {
    return zandel::reclusterPhotos(ids, roots, options);
  };
  return s;
}

// The initialisers read args_ and not args, which has already been moved from; this relies on
// args_ being declared before the members that copy out of it.
ReviewState::ReviewState(ReviewScreenArgs args, ReviewHost* host, ReviewServices services, QObject* parent)
    : QObject(parent),
      args_(std::move(args)),
      host_(host),
      services_(std::move(services)),
      decisions_(new ReviewDecisions(host, this)),
      summary_(args_.summary),
      settings_(args_.settings),
      burstsTab_(args_.settings.splitBurstsTab),
      everythingElseTab_(!args_.settings.hideEverythingElseTab),
      openedAt_(QDateTime::currentDateTime()) {
  // Comes before the first tabs() call, because building the tabs reads the removed ids from the
  // decisions. The starting index in turn needs the built tabs.
  decisions_->hydrate(summary_);
  currentTab_ = tabs().initialTabIndex();
  debounce_.setSingleShot(true);
  debounce_.setInterval(kRegroupDebounceMs);
  connect(&debounce_, &QTimer::timeout, this, [this] {
    if (!debounced_) return;
    // The exchange empties the waiting value as it is taken, so one change starts one regroup.
    const AppSettings settings = *std::exchange(debounced_, std::nullopt);
    spawnDetached(recluster(settings), QStringLiteral("review_regroup"));
  });
  connect(decisions_, &ReviewDecisions::changed, this, [this](const ReviewChange& change) {
    if (change.membership) {
      // Only a commit or its undo changes which photos the tabs hold (every
      // other change of them drops the tabs itself); it touches few groups.
      if (tabs_) tabs_->applyMembership(change.moved, decisions_->removedIds());
      emit contentChanged();
    }
    if (change.busy) emit busyChanged();
  });
}

// A sensitivity change still waiting in the debounce is dropped here, neither saved nor regrouped.
ReviewState::~ReviewState() { debounce_.stop(); }

// Builds on first use after invalidateTabs() and hands out the same object until the next one.
// Don't keep the reference, or pointers into it, across an invalidation or a co_await, since a
// regroup may drop the tabs meanwhile.
const ReviewTabs& ReviewState::tabs() const {
  if (!tabs_) {
    tabs_ = ReviewTabs::build(summary_, settings_, burstsTab_, everythingElseTab_, decisions_->removedIds());
    ++tabsBuilds_;
  }
  return *tabs_;
}

void ReviewState::invalidateTabs() {
  // Both go together because the categories are computed from the tabs' live unusable list.
  tabs_.reset();
  categories_.reset();
}

const CommitCategories& ReviewState::categories() const {
  if (!categories_) {
    QSet<std::int64_t> liveUnusable;
    // Calling tabs() here may itself build the tabs, so the categories match the tab set now in
    // force.
    for (const PhotoDto& p : tabs().liveUnusable()) liveUnusable.insert(p.id);
    categories_.emplace(summary_, std::move(liveUnusable), burstsTab_);
  }
  return *categories_;
}

void ReviewState::setCurrentTab(int index) {
  // An index outside the current tabs is ignored, and choosing the current tab again emits
  // nothing.
  if (index == currentTab_ || index < 0 || index >= tabs().tabCount()) return;
  currentTab_ = index;
  emit currentTabChanged(index);
}

std::vector<TabDescriptor> ReviewState::tabDescriptors() const { return tabs().descriptors(AppLocalizationsX::l10n()); }

QString ReviewState::titleSuffix() const {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  // A photo library source wins over a suffix that was passed in, and that wins over the folder
  // names.
  if (args_.source == ScanSource::applePhotos || args_.source == ScanSource::androidLibrary) {
    return l10n.reviewScreenPhotoLibrary();
  }
  if (args_.titleSuffix) return *args_.titleSuffix;
  if (args_.roots.size() == 1) {
    // Splits on both slash directions, whatever the platform, and skips empty parts, so
    // "/data/trip/" gives "trip" despite the closing slash.
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    const QStringList parts = args_.roots.front().split(separators, Qt::SkipEmptyParts);
    // A root of separators only has no segment: show it as it is.
    return parts.isEmpty() ? args_.roots.front() : parts.back();
  }
  return l10n.reviewScreenFoldersCount(args_.roots.size());
}

// --- Sorting ------------------------------------------------------------------

void ReviewState::onSortModeChanged(ReviewSortMode mode) {
  // Choosing a mode also resets the direction to that mode's default: going from date to group
  // size turns ascending off, even if the person had just switched it on.
  const bool ascending = defaultAscending(mode);
  settings_ = settings_.copyWith({.reviewSortMode = mode, .reviewSortAscending = ascending});
  Usage::count(UsageCounter::sortChanged);
  // The settings are replaced first and the tabs dropped next, so a listener that calls tabs()
  // during the signals below gets the new order.
  invalidateTabs();
  decisions_->touch();
  emit settingsChanged();
  emit contentChanged();
  saveField([mode, ascending](AppSettings& s) {
    s.reviewSortMode = mode;
    s.reviewSortAscending = ascending;
  });
}

void ReviewState::onSortDirectionToggled() {
  const bool ascending = !settings_.reviewSortAscending;
  settings_ = settings_.copyWith({.reviewSortAscending = ascending});
  Usage::count(UsageCounter::sortChanged);
  invalidateTabs();
  decisions_->touch();
  emit settingsChanged();
  emit contentChanged();
  // Saves the direction worked out above instead of flipping the loaded record, so the stored
  // value ends up equal to the one on screen even if the two had differed.
  saveField([ascending](AppSettings& s) { s.reviewSortAscending = ascending; });
}

// Returns at once. The save runs detached, so the new order shows without waiting for storage;
// recluster() awaits the task itself because it has to handle a failure.
void ReviewState::saveField(std::function<void(AppSettings&)> change) {
  spawnDetached(saveFieldTask(std::move(change)), QStringLiteral("review_settings_save"));
}

// The record is loaded afresh so a field another screen saved meanwhile is
// not written back with an old value.
QCoro::Task<> ReviewState::saveFieldTask(std::function<void(AppSettings&)> change) {
  auto load = services_.loadSettings();
  AppSettings fresh = co_await std::move(load);
  change(fresh);
  auto save = services_.saveSettings(fresh);
  co_await std::move(save);
}

// --- Bulk actions -------------------------------------------------------------

QCoro::Task<> ReviewState::acceptAllSuggestions() {
  // A second press while decisions are being written does nothing, so two accept-all runs can't
  // write over each other's targets.
  if (bulkBusy()) co_return;
  QPointer<ReviewState> self(this);
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  // The null descriptor asks for targets across the whole review; the call further down passes the
  // current tab to get its share.
  DecisionTargets everywhere =
      suggestionTargets(summary_, tabs(), decisions_->decisions(), decisions_->removedIds(), nullptr);
  if (everywhere.empty()) {
    decisions_->showMessage(ReviewMessage{.text = l10n.reviewScreenNothingNewToMark(),
                                          .objectName = QStringLiteral("review.nothingNewSnackbar")});
    co_return;
  }
  auto turn = nextTurn();
  co_await std::move(turn);
  if (!self) co_return;
  const std::vector<TabDescriptor> descriptors = tabDescriptors();
  std::optional<TabDescriptor> current;
  for (const TabDescriptor& d : descriptors) {
    // Matched by the descriptor's own tab index, not by its place in the list. If none matches,
    // the tab counts stay 0 and the tab has no name.
    if (d.tabIndex == currentTab_) current = d;
  }
  DecisionTargets tabTargets;
  if (current) {
    tabTargets = suggestionTargets(summary_, tabs(), decisions_->decisions(), decisions_->removedIds(), &*current);
  }
  AcceptAllCounts counts;
  if (current) counts.tabName = current->name;
  counts.tabKeepCount = countOf(tabTargets, PhotoAction::keep);
  counts.tabDeleteCount = countOf(tabTargets, PhotoAction::remove);
  counts.allKeepCount = countOf(everywhere, PhotoAction::keep);
  counts.allDeleteCount = countOf(everywhere, PhotoAction::remove);
  // Without a dialog handler nobody can choose a scope, so nothing is written; calling an empty
  // std::function would throw.
  if (!askAcceptAllScope) co_return;
  auto ask = askAcceptAllScope(counts);
  const std::optional<AcceptAllScope> scope = co_await std::move(ask);
  // An empty scope means the question was left unanswered. The decisions must also still be shown,
  // since the page may have closed while the dialog was open.
  if (!self || !scope || !decisions_->shown()) co_return;
  DecisionTargets chosen = *scope == AcceptAllScope::currentTab ? std::move(tabTargets) : std::move(everywhere);
  // The chosen tab can have no targets even though the review as a whole has some; then there is
  // nothing to write or undo.
  if (chosen.empty()) co_return;
  Usage::count(UsageCounter::acceptAllUsed);
  Usage::range(UsageBucket::decisionAcceptAll, static_cast<qint64>(chosen.size()));
  std::vector<PhotoDto> photos;
  photos.reserve(chosen.size());
  for (const auto& [photo, action] : chosen) photos.push_back(photo);
  auto beforeCapture = nextTurn();
  co_await std::move(beforeCapture);
  if (!self) co_return;
  // Must be taken before the write, or the undo would bring back the new decisions instead of the
  // earlier ones.
  DecisionsSnapshot snapshot = decisions_->capture(photos);
  // Counted now because the targets are moved into the write below, while the message needs the
  // numbers after it.
  const int keeps = countOf(chosen, PhotoAction::keep);
  const int deletes = countOf(chosen, PhotoAction::remove);
  {
    // The inner scope ends the run before the undo is offered, so the bars are no longer held back
    // by it when the message appears.
    BulkRun run(bulkRuns_, this);
    auto write = decisions_->writeBulk(std::move(chosen));
    co_await std::move(write);
    if (!self) co_return;
  }
  decisions_->showUndo(l10n.reviewScreenAcceptAllUndoMessage(l10n.reviewScreenKeepCount(keeps),
                                                             l10n.reviewScreenPendingDeleteCount(deletes)),
                       std::move(snapshot));
}

// The group and keepers are taken by value so they stay alive in the frame while the write is
// suspended; the keeper count is read again after it. The message gives the number of keepers, not
// the number of decisions written.
QCoro::Task<> ReviewState::acceptGroupSuggestion(GroupDto group, std::vector<PhotoDto> keepers) {
  DecisionTargets targets = groupSuggestionTargets(group, keepers, decisions_->removedIds());
  std::vector<PhotoDto> photos;
  for (const auto& [photo, action] : targets) photos.push_back(photo);
  DecisionsSnapshot snapshot = decisions_->capture(photos);
  QPointer<ReviewState> self(this);
  {
    BulkRun run(bulkRuns_, this);
    auto write = decisions_->writeBulk(std::move(targets), DecisionSource::grid);
    co_await std::move(write);
    if (!self) co_return;
  }
  decisions_->showUndo(AppLocalizationsX::l10n().reviewScreenGroupKeeperMarked(static_cast<qint64>(keepers.size())),
                       std::move(snapshot));
}

// Marks one photo as the group's keeper by the plan from keepOnlyThisPlan() and returns how many
// photos that plan left alone, so the caller gets the number even if this object ends during the
// write.
QCoro::Task<int> ReviewState::applyGroupKeeper(GroupDto group, PhotoDto keeper, DecisionSource source) {
  KeeperPlan plan = keepOnlyThisPlan(group, keeper, decisions_->decisions(), decisions_->removedIds());
  const int leftAlone = plan.leftAlone;
  std::vector<PhotoDto> photos;
  for (const auto& [photo, action] : plan.targets) photos.push_back(photo);
  DecisionsSnapshot snapshot = decisions_->capture(photos);
  QPointer<ReviewState> self(this);
  {
    BulkRun run(bulkRuns_, this);
    auto write = decisions_->writeBulk(std::move(plan.targets), source);
    co_await std::move(write);
    if (!self) co_return leftAlone;
  }
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  // With 2 photos left alone the message says so; with 0 it reports one keeper marked, as this
  // action has a single keeper.
  decisions_->showUndo(
      leftAlone > 0 ? l10n.reviewScreenKeepOnlyThisLeftKept(leftAlone) : l10n.reviewScreenGroupKeeperMarked(1),
      std::move(snapshot));
  co_return leftAlone;
}

QCoro::Task<> ReviewState::applyToSelection(PhotoAction action) {
  // Copied out in full before the first wait, because the selection and the summary may both
  // change while a write is suspended. Ids without a photo in the summary are passed over.
  std::vector<PhotoDto> photos;
  for (const auto& [id, on] : decisions_->selected()) {
    if (const PhotoDto* photo = photoById(id)) photos.push_back(*photo);
  }
  QPointer<ReviewState> self(this);
  qint64 marked = 0;
  qint64 skipped = 0;
  for (const PhotoDto& photo : photos) {
    // Has to be read before the write, which may change the decision. Only a delete over an
    // existing keep counts as skipped.
    if (action == PhotoAction::remove && decisions_->decisionOf(photo.id) == PhotoAction::keep) ++skipped;
    auto write = decisions_->setDecision(photo, action, DecisionSource::grid);
    co_await std::move(write);
    if (!self) co_return;
    // Read back after the write, so a photo whose decision did not become remove is not reported
    // as marked.
    if (action == PhotoAction::remove && decisions_->decisionOf(photo.id) == PhotoAction::remove) ++marked;
  }
  // Only marking for deletion gets a summary message; other actions finish silently.
  if (action != PhotoAction::remove || !decisions_->shown()) co_return;
  decisions_->showMessage(ReviewMessage{.text = batchMarkSummary(AppLocalizationsX::l10n(), marked, skipped),
                                        .objectName = QStringLiteral("review.batchSnackbar")});
}

// --- Regrouping ---------------------------------------------------------------

QString ReviewState::groupingLevelLabel() const {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  // A sensitivity that matches no preset gives no name, fails the three comparisons and gets the
  // custom label.
  const std::optional<QString> preset = AppSettings::matchingPreset(settings_.duplicateSensitivity);
  if (preset == QStringLiteral("low")) return l10n.settingsConservativeLabel();
  if (preset == QStringLiteral("balanced")) return l10n.commonBalanced();
  if (preset == QStringLiteral("high")) return l10n.settingsAggressiveLabel();
  return l10n.sensitivityTileCustomLabel();
}

void ReviewState::onDuplicateSensitivityChanged(double value) {
  settings_ = settings_.copyWith({.duplicateSensitivity = value});
  decisions_->touch();
  emit settingsChanged();
  // Each change replaces the waiting settings and starts the 300 ms again: changes at 0, 100 and
  // 200 ms lead to a single regroup at about 500 ms, with the last value. The label can follow at
  // once because the settings in force are already updated.
  debounced_ = settings_;
  debounce_.start();
}

void ReviewState::onDuplicateSensitivityPicked(double value) {
  // A value still waiting from onDuplicateSensitivityChanged() is cancelled first; otherwise its
  // later regroup would become the latest and replace the picked value.
  debounce_.stop();
  debounced_.reset();
  settings_ = settings_.copyWith({.duplicateSensitivity = AppSettings::snapToPreset(value)});
  Usage::count(UsageCounter::filterChanged);
  decisions_->touch();
  emit settingsChanged();
  spawnDetached(recluster(settings_), QStringLiteral("review_regroup"));
}

void ReviewState::setReclustering(bool running) {
  // Overlapping regroups set the same value repeatedly; listeners hear only real changes.
  if (reclustering_ == running) return;
  reclustering_ = running;
  decisions_->touch();
  emit reclusteringChanged(running);
}

std::vector<ScanRootDto> ReviewState::scanRootDtos() const {
  const QSet<QString> lower(args_.lowerPriorityRoots.begin(), args_.lowerPriorityRoots.end());
  return zandel::scanRootDtos(args_.roots, lower);
}

// Runs may overlap, and each takes the next generation number. If run 2 is still waiting when run
// 3 starts, the result of run 2 is thrown away and run 3 is the one that ends the progress state.
// Nothing cancels the older service call; only its outcome is ignored.
QCoro::Task<> ReviewState::recluster(AppSettings settings) {
  const int generation = ++reclusterGeneration_;
  ++regroupsStarted_;
  QPointer<ReviewState> self(this);
  auto latest = [&] { return self && generation == reclusterGeneration_; };
  // The strip shows from the request on; every way out clears it.
  setReclustering(true);
  try {
    const double sensitivity = settings.duplicateSensitivity;
    auto save = saveFieldTask([sensitivity](AppSettings& s) { s.duplicateSensitivity = sensitivity; });
    // Saved before the regroup is requested, so a failed save ends the run with the groups
    // unchanged.
    co_await std::move(save);
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    if (!self) co_return;
    DiagnosticsLog::instance().error(QStringLiteral("review_regroup_settings_save"), failure);
    // If a newer run has started, the progress state now belongs to it and stays on; the error is
    // still reported.
    if (latest() && decisions_->shown()) setReclustering(false);
    decisions_->showError(failure);
    co_return;
  }
  if (!self) co_return;
  std::exception_ptr failure;
  try {
    QSet<qint64> exactIds;
    std::vector<GroupDto> exactGroups;
    if (summary_.groups) {
      for (const GroupDto& g : *summary_.groups) {
        // Exact groups do not go through the service again. They are set aside here, and their
        // photo ids are kept so that the loop below leaves them out of the request.
        if (!isExact(g)) continue;
        exactGroups.push_back(g);
        if (g.photos) {
          for (const PhotoDto& p : *g.photos) exactIds.insert(p.id);
        }
      }
    }
    std::vector<std::int64_t> ids;
    QSet<qint64> seen;
    for (const PhotoDto* p : allPhotos()) {
      // Sends each remaining photo once. With 1 and 2 in an exact group, 3 removed, and 4 both in
      // a similar group and among the screenshots, the request holds only 4.
      if (exactIds.contains(p->id) || decisions_->isRemoved(p->id) || seen.contains(p->id)) continue;
      seen.insert(p->id);
      ids.push_back(p->id);
    }
    auto call = services_.regroup(std::move(ids), scanRootDtos(), settings.toScanOptions());
    RegroupResultDto result = co_await std::move(call);
    // Checked after the wait and before any member is touched, so an outdated result cannot
    // replace the summary of a newer run.
    if (latest() && decisions_->shown()) {
      ScanSummaryDto next = summary_;
      // The exact groups stay as they were, and their screenshots with them.
      std::vector<PhotoDto> screenshots;
      for (const GroupDto& g : exactGroups) {
        if (!g.photos) continue;
        // The exact photos were not in the request, so their screenshots have to be added by hand:
        // one here and three from the result make four.
        for (const PhotoDto& p : *g.photos) {
          if (p.isScreenshot) screenshots.push_back(p);
        }
      }
      if (result.screenshots)
        screenshots.insert(screenshots.end(), result.screenshots->begin(), result.screenshots->end());
      std::vector<GroupDto> groups = std::move(exactGroups);
      // Exact groups come first and the new ones after them: 2 kept and 5 returned give 7.
      if (result.groups) groups.insert(groups.end(), result.groups->begin(), result.groups->end());
      next.groups = makeWireList(std::move(groups));
      next.screenshots = makeWireList(std::move(screenshots));
      // A list the result lacks becomes an empty one. Keeping the old list would leave photos
      // there that may now sit in a new group.
      next.unusable = result.unusable ? result.unusable : makeWireList<PhotoDto>();
      next.ungrouped = result.ungrouped ? result.ungrouped : makeWireList<PhotoDto>();
      summary_ = std::move(next);
      // The index holds pointers to photos of the summary just replaced, so it has to go before
      // the next photoById().
      photosById_.reset();
      invalidateTabs();
      decisions_->touch();
      emit contentChanged();
    }
  } catch (...) {
    // Kept until the QPointer has been checked below, since reporting the error needs the
    // decisions.
    failure = std::current_exception();
  }
  if (!self) co_return;
  // A failure is shown even for an outdated run, but only the latest run may end the progress
  // state.
  if (failure && decisions_->shown()) decisions_->showError(failure);
  if (latest() && decisions_->shown()) setReclustering(false);
}

// --- Settings from the settings screen -----------------------------------------

void ReviewState::applySettings(const AppSettings& settings) {
  const double before = settings_.duplicateSensitivity;
  const double after = settings.duplicateSensitivity;
  // A NaN on either side counts as a change and so leads to a regroup.
  const bool sensitivityChanged = std::isnan(before) || std::isnan(after) || before != after;
  // The second comparison uses == because the setting says hide while the member says show: equal
  // values mean that they disagree.
  const bool tabSetChanged =
      settings.splitBurstsTab != burstsTab_ || settings.hideEverythingElseTab == everythingElseTab_;
  settings_ = settings;
  invalidateTabs();
  if (tabSetChanged) {
    burstsTab_ = settings.splitBurstsTab;
    everythingElseTab_ = !settings.hideEverythingElseTab;
    // The old index may point to another tab, or to none, in the new set. Both flags must be
    // updated first, because this call rebuilds the tabs from them.
    currentTab_ = tabs().initialTabIndex();
  }
  decisions_->touch();
  emit settingsChanged();
  if (tabSetChanged) emit this->tabSetChanged();
  emit contentChanged();
  // Started last, after listeners have heard of the new settings and tabs.
  if (sensitivityChanged) spawnDetached(recluster(settings_), QStringLiteral("review_regroup"));
}

// --- Swipe chaining -------------------------------------------------------------

std::optional<PhotoDto> ReviewState::firstUndecided(const TabDescriptor& tab) const {
  if (tab.groups) {
    for (const GroupDto& g : *tab.groups) {
      if (!g.photos) continue;
      for (const PhotoDto& p : *g.photos) {
        // Undecided means no entry at all in the decisions; a keep counts as decided. Groups are
        // searched before the flat photos, in the order the tab shows them.
        if (!decisions_->decisions().contains(p.id)) return p;
      }
    }
  }
  if (tab.flatPhotos) {
    for (const PhotoDto& p : *tab.flatPhotos) {
      if (!decisions_->decisions().contains(p.id)) return p;
    }
  }
  return std::nullopt;
}

std::optional<TabDescriptor> ReviewState::nextTabWithUndecided(const std::vector<TabDescriptor>& list,
                                                               int index) const {
  for (const TabDescriptor& d : list) {
    // Looks forward only and never wraps: from index 1, with undecided photos in tabs 0 and 3, it
    // gives tab 3.
    if (d.tabIndex > index && firstUndecided(d)) return d;
  }
  return std::nullopt;
}

// --- Pending-delete queue ---------------------------------------------------------

std::vector<const PhotoDto*> ReviewState::allPhotos() const {
  std::vector<const PhotoDto*> out;
  if (summary_.groups) {
    for (const GroupDto& g : *summary_.groups) {
      if (!g.photos) continue;
      for (const PhotoDto& p : *g.photos) out.push_back(&p);
    }
  }
  for (const auto& list : {summary_.screenshots, summary_.unusable, summary_.ungrouped}) {
    if (!list) continue;
    for (const PhotoDto& p : *list) out.push_back(&p);
  }
  return out;
}

const PhotoDto* ReviewState::photoById(qint64 id) const {
  if (!photosById_) {
    QHash<qint64, const PhotoDto*> index;
    for (const PhotoDto* p : allPhotos()) index.insert(p->id, p);  // a later occurrence wins
    photosById_ = std::move(index);
  }
  // Null for an id that the summary does not hold, so callers have to test it.
  return photosById_->value(id, nullptr);
}

// Returns copies, so the queue stays usable while clearAllPendingDeletes() waits for its answer,
// even if a regroup swaps the summary meanwhile.
std::vector<PhotoDto> ReviewState::pendingDeletePhotos() const {
  std::vector<PhotoDto> out;
  for (const auto& [id, action] : decisions_->decisions()) {
    if (action != PhotoAction::remove) continue;
    if (const PhotoDto* p = photoById(id)) out.push_back(*p);
  }
  return out;
}

QCoro::Task<> ReviewState::clearAllPendingDeletes() {
  std::vector<PhotoDto> queue = pendingDeletePhotos();
  if (queue.empty() || !confirmClearAll) co_return;
  QPointer<ReviewState> self(this);
  // The queue is fixed before the question, so the number shown in the dialog is the number of
  // photos handed to the clearing afterwards.
  auto ask = confirmClearAll(static_cast<int>(queue.size()));
  const std::optional<bool> answer = co_await std::move(ask);
  // Only an explicit yes goes on; a dialog closed without an answer counts as no.
  if (!self || answer != true || !decisions_->shown()) co_return;
  BulkRun run(bulkRuns_, this);
  auto clear = decisions_->clearPendingDeletes(std::move(queue));
  co_await std::move(clear);
}

QString ReviewState::categoryLabel(const PhotoDto& photo) const { return categories().categoryLabel(photo); }

UsageTab ReviewState::usageTabOf(const PhotoDto& photo) const { return categories().usageTabOf(photo); }

}  // namespace zandel
