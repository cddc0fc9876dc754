#include "screens/summary/scan_summary_routes.h"

#include <QDialog>

#include "screens/review/review_screen.h"
#include "screens/settings/settings_screen.h"
#include "services/core/async.h"
#include "services/storage/free_disk_space.h"
#include "shell/app_navigator.h"
#include "shell/dialogs.h"
#include "src/engine/engine_calls.h"
#include "usage_counters/src/usage.h"
#include "widgets/trash_icon_button.h"

namespace zandel {

namespace {

QWidget* makeReviewPage(const ReviewPageArgs& args) { return reviewScreenFactory()(args); }

// Follows the scan to its end without a dialog of its own; the scan
// screen's progress dialog takes this place when it is wired in.
QCoro::Task<RescanOutcome> followScan(QWidget*, QString, std::vector<ScanRootDto> roots, ScanOptionsDto options) {
  RescanOutcome outcome;
  try {
    ScanEventStream stream = scanLibrary(roots, options);
    while (true) {
      std::optional<ScanEventDto> event = co_await stream.next();
      if (!event) break;
      if (event->isDone()) outcome.summary = event->asDone().summary;
    }
  } catch (...) {
    outcome.summary.reset();
    outcome.error = std::current_exception();
  }
  co_return outcome;
}

QCoro::Task<> pushAndWait(QWidget* context, QWidget* page) {
  AppNavigator* navigator = AppNavigator::of(context);
  if (!navigator) {
    delete page;
    co_return;
  }
  QCoro::Task<AppNavigator::PageResult> shown = navigator->pushPage(page);
  co_await std::move(shown);
}

void replaceInNavigator(QWidget* old, QWidget* page) {
  AppNavigator* navigator = AppNavigator::of(old);
  if (!navigator) {
    delete page;
    return;
  }
  // The page that pushed `old` now waits for `page`; nobody here does.
  QCoro::Task<AppNavigator::PageResult> replaced = navigator->replacePage(old, page);
  spawnDetached([](QCoro::Task<AppNavigator::PageResult> task) -> QCoro::Task<> { co_await std::move(task); }(
                                                                   std::move(replaced)),
                QStringLiteral("summary_replace"));
}

void popFromNavigator(QWidget* page, ScanSummaryFollowUp followUp) {
  if (AppNavigator* navigator = AppNavigator::of(page)) navigator->popPage(page, QVariant::fromValue(followUp));
}

}  // namespace

ScanSummaryRoutes& ScanSummaryRoutes::defaults() {
  static ScanSummaryRoutes routes;
  return routes;
}

ScanSummaryRoutes ScanSummaryRoutes::completed() const {
  ScanSummaryRoutes routes = *this;
  if (!routes.reviewPage) routes.reviewPage = makeReviewPage;
  if (!routes.trashButton) routes.trashButton = [] { return new TrashIconButton; };
  if (!routes.settingsPage) routes.settingsPage = [] { return new SettingsScreen; };
  if (!routes.runRescan) routes.runRescan = followScan;
  if (!routes.freeSpace) routes.freeSpace = [](QStringList paths) { return FreeDiskSpace::forPaths(std::move(paths)); };
  if (!routes.showDialog) routes.showDialog = [](QDialog* dialog) { return zandel::showDialog(dialog); };
  if (!routes.pushPage) routes.pushPage = pushAndWait;
  if (!routes.replacePage) routes.replacePage = replaceInNavigator;
  if (!routes.usageNoticeDue) routes.usageNoticeDue = [] { return Usage::shouldShowNotice(); };
  if (!routes.popWithFollowUp) routes.popWithFollowUp = popFromNavigator;
  return routes;
}

}  // namespace zandel
