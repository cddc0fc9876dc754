/*
 * Supplies the defaults through which a scan summary reaches the pages, dialogs and services
 * around it. completed() works on a copy and fills just the empty entries, so a replacement set by
 * a caller stays in place beside the defaults. The defaults that move between pages look up the
 * navigator from a widget at the moment of the call.
 */
#include "screens/summary/scan_summary_routes.h"

#include <QDialog>

#include "screens/review/review_screen.h"
#include "screens/scan/scan_progress_dialog.h"
#include "screens/settings/settings_screen.h"
#include "screens/trash/trash_screen.h"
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

// Starts the rescan and follows it under the progress dialog.
QCoro::Task<RescanOutcome> rescanUnderProgressDialog(QWidget* context, QString statusText,
                                                     std::vector<ScanRootDto> roots, ScanOptionsDto options) {
  ScanEventStream stream;
  try {
    stream = scanLibrary(roots, options);
  } catch (...) {
    // A start that throws becomes an outcome with `error` set, so the caller gets it as a result
    // and not as an exception.
    co_return RescanOutcome{std::nullopt, std::current_exception(), false};
  }
  auto following = showScanProgressDialog(context, std::move(statusText), std::move(stream));
  RescanOutcome outcome = co_await std::move(following);
  co_return outcome;
}

QCoro::Task<> pushAndWait(QWidget* context, QWidget* page) {
  AppNavigator* navigator = AppNavigator::of(context);
  if (!navigator) {
    // Without a navigator nobody takes the page over, so it is freed here and the wait ends at
    // once.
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
  // The task goes in as a parameter because a parameter lives in the coroutine's frame; a capture
  // would die with this temporary lambda.
  spawnDetached([](QCoro::Task<AppNavigator::PageResult> task) -> QCoro::Task<> { co_await std::move(task); }(
                                                                   std::move(replaced)),
                QStringLiteral("summary_replace"));
}

void popFromNavigator(QWidget* page, ScanSummaryFollowUp followUp) {
  // Without a navigator the follow-up is dropped and the page stays.
  if (AppNavigator* navigator = AppNavigator::of(page)) navigator->popPage(page, QVariant::fromValue(followUp));
}

}  // namespace

ScanSummaryRoutes ScanSummaryRoutes::completed() const {
  // Filled entries are kept, so completing an already complete set changes nothing.
  ScanSummaryRoutes routes = *this;
  if (!routes.reviewPage) routes.reviewPage = makeReviewPage;
  if (!routes.trashButton) routes.trashButton = [] { return new TrashIconButton(&TrashScreen::openOver); };
  if (!routes.settingsPage) routes.settingsPage = [] { return new SettingsScreen; };
  if (!routes.runRescan) routes.runRescan = rescanUnderProgressDialog;
  if (!routes.freeSpace) routes.freeSpace = [](QStringList paths) { return FreeDiskSpace::forPaths(std::move(paths)); };
  if (!routes.showDialog) routes.showDialog = [](QDialog* dialog) { return zandel::showDialog(dialog); };
  if (!routes.pushPage) routes.pushPage = pushAndWait;
  if (!routes.replacePage) routes.replacePage = replaceInNavigator;
  if (!routes.usageNoticeDue) routes.usageNoticeDue = [] { return Usage::shouldShowNotice(); };
  if (!routes.popWithFollowUp) routes.popWithFollowUp = popFromNavigator;
  return routes;
}

}  // namespace zandel
