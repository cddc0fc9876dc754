// Opens the real window in one state of the scan screen, for screenshots:
//   zandel_scan_preview idle|tips|scanning|dialog [light|dark]
// idle: two folders picked and recent folders; tips: the same with the recent
// folders opened and the tips shown; scanning: a scan at 1,234 of
// 5,000 photos; dialog: the progress dialog over the picker. The events come
// from this program, not from the engine.
#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QTimer>

#include "app/screens/scan/scan_progress_dialog.h"
#include "app/screens/scan/scan_screen.h"
#include "scan_event_feed.h"
#include "services/app_info/package_info.h"
#include "services/core/async.h"
#include "services/settings/app_settings.h"
#include "services/settings/locale_controller.h"
#include "services/settings/theme_controller.h"
#include "shell/app_navigator.h"
#include "zandel_app.h"
#include "zandel_ui_kit/zandel_theme.h"

using namespace zandel;

namespace {

QCoro::Task<> run(QString state) {
  AppSettings settings;
  settings.recentLibraries = {QStringLiteral("/home/ada/Pictures/Holidays 2024"),
                              QStringLiteral("/home/ada/Dropbox/Camera Uploads"),
                              QStringLiteral("/media/ada/Backup/Photos/2019 - 2023 everything from the old phone")};
  auto save = settings.save();
  co_await std::move(save);

  auto* window = new ZandelApp();
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->resize(QGuiApplication::primaryScreen()->availableGeometry().size());
  window->show();
  auto* screen = qobject_cast<ScanScreen*>(window->navigator()->widget(0));
  screen->toggleRecent(settings.recentLibraries.at(0));
  screen->toggleRecent(settings.recentLibraries.at(1));
  screen->setRedundant(settings.recentLibraries.at(1), true);

  static std::int64_t port = 0;
  if (state == QLatin1String("tips")) {
    // The recent folders opened and the tips shown.
    QTimer::singleShot(200, screen, [screen] {
      if (auto* recent = screen->findChild<QAbstractButton*>(QStringLiteral("home.recent"))) recent->click();
      if (auto* tips = screen->findChild<QAbstractButton*>(QStringLiteral("home.tipsToggle"))) tips->click();
    });
  } else if (state == QLatin1String("scanning")) {
    screen->session()->setScanStarter(
        [](const std::vector<ScanRootDto>&, const ScanOptionsDto&) { return bench::ScanEventFeed::open(&port); });
    spawnDetached(screen->requestScan());
    QTimer::singleShot(300, [] { bench::ScanEventFeed::post(port, ScanEventDto::progress("analyzing", 1234, 5000)); });
  } else if (state == QLatin1String("dialog")) {
    ScanEventStream stream = bench::ScanEventFeed::open(&port);
    spawnDetached([](QWidget* context, ScanEventStream events) -> QCoro::Task<> {
      auto shown = showScanProgressDialog(context, QStringLiteral("Rescanning your library"), std::move(events));
      co_await std::move(shown);
    }(screen, std::move(stream)));
    QTimer::singleShot(300, [] { bench::ScanEventFeed::post(port, ScanEventDto::progress("analyzing", 312, 1250)); });
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(kAppName);
  QApplication::setApplicationName(kAppName);
  loadKitFonts();
  const QStringList args = QApplication::arguments();
  const QString state = args.value(1, QStringLiteral("idle"));
  appThemeMode().setValue(args.value(2) == QLatin1String("dark") ? ThemeMode::dark : ThemeMode::light);
  appLocale().setValue(LocaleTag::parse(u"en"));
  spawnDetached(run(state));
  return QApplication::exec();
}
