#include "screens/summary/scan_summary_routes.h"

#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "screens/settings/settings_screen.h"
#include "services/storage/free_disk_space.h"
#include "shell/app_navigator.h"
#include "src/engine/engine_calls.h"

namespace zandel {

namespace {

QWidget* placeholderReviewPage(const ReviewPageArgs&) {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("review.placeholder"));
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel(QStringLiteral("Review"), page), 0, Qt::AlignCenter);
  return page;
}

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

QCoro::Task<int> showModal(QDialog* dialog) {
  QPointer<QDialog> guard(dialog);
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  dialog->open();
  const std::optional<int> result = co_await qCoro(dialog, &QDialog::finished);
  if (guard) guard->deleteLater();
  co_return result.value_or(QDialog::Rejected);
}

QCoro::Task<> pushAndWait(QWidget* context, QWidget* page) {
  AppNavigator* navigator = AppNavigator::of(context);
  if (!navigator) {
    delete page;
    co_return;
  }
  navigator->push(page);
  co_await qCoro(page, &QObject::destroyed);
}

void replaceInNavigator(QWidget* old, QWidget* page) {
  AppNavigator* navigator = AppNavigator::of(old);
  if (!navigator) {
    delete page;
    return;
  }
  navigator->push(page);
  navigator->removeWidget(old);
  old->deleteLater();
}

void popFromNavigator(QWidget* page, ScanSummaryFollowUp) {
  if (AppNavigator* navigator = AppNavigator::of(page); navigator && navigator->currentWidget() == page)
    navigator->pop();
}

}  // namespace

ScanSummaryRoutes& ScanSummaryRoutes::defaults() {
  static ScanSummaryRoutes routes;
  return routes;
}

ScanSummaryRoutes ScanSummaryRoutes::completed() const {
  ScanSummaryRoutes routes = *this;
  if (!routes.reviewPage) routes.reviewPage = placeholderReviewPage;
  if (!routes.settingsPage) routes.settingsPage = [] { return new SettingsScreen; };
  if (!routes.runRescan) routes.runRescan = followScan;
  if (!routes.freeSpace) routes.freeSpace = [](QStringList paths) { return FreeDiskSpace::forPaths(std::move(paths)); };
  if (!routes.showDialog) routes.showDialog = showModal;
  if (!routes.pushPage) routes.pushPage = pushAndWait;
  if (!routes.replacePage) routes.replacePage = replaceInNavigator;
  if (!routes.popWithFollowUp) routes.popWithFollowUp = popFromNavigator;
  return routes;
}

}  // namespace zandel
