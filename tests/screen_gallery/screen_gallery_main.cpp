// Shows one page of the application with made-up contents, for looking at it
// (screenshots under Xvfb). Not shipped.
//
//   zandel_screen_gallery PAGE [THEME] [scroll]
//   PAGE: see gallery::pageNames() (scan-idle, review, settings, ...)
//   THEME: light, dark, or light>dark / dark>light: started in the first and
//   switched live to the second 600 ms after the page shows.
//   scroll: shows the end two thirds down the page.
#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "l10n/app_localizations.h"
#include "l10n/app_localizations_ext.h"
#include "screen_gallery/gallery_pages.h"
#include "services/app_info/license_registry.h"
#include "services/app_info/third_party_licenses.h"
#include "services/settings/locale_controller.h"
#include "services/settings/theme_controller.h"
#include "services/storage/app_paths.h"
#include "zandel_app.h"

int main(int argc, char** argv) {
  using namespace zandel;
  QApplication app(argc, argv);
  const QString page = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("settings");
  const QString theme = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("light");
  if (!gallery::pageNames().contains(page)) {
    std::fprintf(stderr, "pages: %s\n", qPrintable(gallery::pageNames().join(QStringLiteral(", "))));
    return 2;
  }
  const bool startDark = theme.startsWith(QLatin1String("dark"));
  const qsizetype arrow = theme.indexOf(QLatin1Char('>'));
  const std::optional<bool> switchToDark =
      arrow < 0 ? std::nullopt : std::optional<bool>(theme.mid(arrow + 1) == QLatin1String("dark"));

  QTemporaryDir support;
  AppPaths::overrideSupportRootForTesting(support.path());
  gallery::prepareSettings(startDark);
  LicenseRegistry::addProducer([] { return engineLicenseEntries(); });

  // The texts the screens were written with, whatever the machine's languages.
  if (qEnvironmentVariableIsEmpty("ZANDEL_GALLERY_SYSTEM_LANGUAGE")) {
    appLocale().setValue(LocaleTag::parse(u"en"));
  }
  appThemeMode().setValue(startDark ? ThemeMode::dark : ThemeMode::light);

  auto* window = new ZandelApp;
  window->setAttribute(Qt::WA_DeleteOnClose);
  const QSize screenSize = window->screen() ? window->screen()->availableSize() : QSize(1344, 728);
  window->setGeometry(QRect(QPoint(0, 0), screenSize));
  window->show();
  QWidget* shown = gallery::showPage(page, window, gallery::Photos::fixtures);

  if (argc > 3 && QString::fromLocal8Bit(argv[3]) == QLatin1String("scroll")) {
    QTimer::singleShot(350, shown, [shown] {
      for (auto* scroll : shown->findChildren<QScrollArea*>()) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() * 2 / 3);
      }
    });
  }
  if (switchToDark) {
    QTimer::singleShot(600,
                       [dark = *switchToDark] { appThemeMode().setValue(dark ? ThemeMode::dark : ThemeMode::light); });
  }
  return app.exec();
}
