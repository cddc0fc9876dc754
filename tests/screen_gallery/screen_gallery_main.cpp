// Shows one page of the application with made-up contents, for looking at it
// (screenshots under Xvfb). Not shipped.
//
//   zandel_screen_gallery PAGE [light|dark]
//   PAGE: trash-empty, trash-mixed, settings, about, notices, commit-changed
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include "l10n/app_localizations.h"
#include "l10n/app_localizations_ext.h"
#include "screens/about/about_screen.h"
#include "screens/about/notices_page.h"
#include "screens/commit/commit_review_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/trash/trash_screen.h"
#include "services/app_info/license_registry.h"
#include "services/app_info/third_party_licenses.h"
#include "services/core/async.h"
#include "services/settings/app_settings.h"
#include "services/storage/app_paths.h"
#include "services/trash/trash_api.h"
#include "shell/app_navigator.h"
#include "zandel_app.h"

namespace zandel {
namespace {

// A trash with a few photos of the fixture set, some in the desktop trash.
class GalleryTrash : public TrashApi {
 public:
  explicit GalleryTrash(bool empty) : empty_(empty) {}
  QCoro::Task<std::vector<TrashEntryDto>> list(Hold) const override {
    if (empty_) co_return std::vector<TrashEntryDto>();
    const QDir fixtures(qEnvironmentVariable("ZANDEL_PHOTO_FIXTURES", QStringLiteral("/work/shared/fixtures/photos")));
    const char* files[] = {"jpeg/kphotoalbum/demo/snow.jpg", "jpeg/kphotoalbum/demo/donna_2.jpg",
                           "jpeg/kphotoalbum/demo/spring.jpg", "no/such/photo.jpg"};
    // Two of one name from different folders, and a name the font could draw with other characters.
    const char* originals[] = {
        "/home/ana/Pictures/Holiday 2026/snow.jpg", "/home/ana/Pictures/Holiday 2026/donna_2.jpg",
        "/home/ana/Pictures/Wallpapers/spring 3840x2160.jpg", "/media/ana/SD card/DCIM/snow.jpg"};
    std::vector<TrashEntryDto> entries;
    qint64 at = 1791460800;
    int n = 0;
    for (const char* file : files) {
      TrashEntryDto e;
      e.entryId = "e" + std::to_string(n);
      e.originalPath = originals[n];
      e.trashPath = fixtures.filePath(QString::fromLatin1(file)).toStdString();
      e.trashedAt = at - n * 86400 * 3 - n * 3700;
      e.systemTrash = n % 2 == 1;
      entries.push_back(e);
      ++n;
    }
    co_return entries;
  }

 private:
  bool empty_;
};

// The commit screen after a commit that left one photo in place because it
// changed since the scan.
CommitReviewScreen* commitWithAChangedPhoto() {
  const QDir fixtures(qEnvironmentVariable("ZANDEL_PHOTO_FIXTURES", QStringLiteral("/work/shared/fixtures/photos")));
  QList<PhotoDto> photos;
  std::int64_t id = 0;
  for (const char* file :
       {"jpeg/kphotoalbum/demo/snow.jpg", "jpeg/kphotoalbum/demo/donna_2.jpg", "jpeg/kphotoalbum/demo/spring.jpg"}) {
    photos << PhotoDto{.id = ++id, .path = fixtures.filePath(QString::fromLatin1(file)).toStdString()};
  }
  CommitScreenCallbacks callbacks;
  callbacks.categoryLabel = [](const PhotoDto& photo) {
    return photo.id == 1 ? QStringLiteral("Similar group") : QStringLiteral("Exact duplicates / everything else");
  };
  callbacks.commit = [](QList<PhotoDto> photos, ConsentPtr) -> QCoro::Task<CommitResult> {
    co_return CommitResult{{makeCommittedDelete(QStringLiteral("e1"), photos[2], DeleteKind::systemTrash)},
                           {photos[0], photos[1]}};
  };
  auto* screen = new CommitReviewScreen(photos, callbacks);
  QTimer::singleShot(200, screen, [screen] { spawnDetached(screen->commit()); });
  return screen;
}

}  // namespace
}  // namespace zandel

int main(int argc, char** argv) {
  using namespace zandel;
  QApplication app(argc, argv);
  const QString page = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("settings");
  const bool dark = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("dark");

  QTemporaryDir support;
  AppPaths::overrideSupportRootForTesting(support.path());
  AppSettings settings;
  settings.recentLibraries = {QStringLiteral("/home/ana/Pictures"), QStringLiteral("/media/ana/CARD/DCIM")};
  settings.appearanceMode = dark ? AppearanceMode::dark : AppearanceMode::light;
  QCoro::waitFor(settings.save());
  LicenseRegistry::addProducer([] { return engineLicenseEntries(); });

  // The texts the screens were written with, whatever the machine's languages.
  if (qEnvironmentVariableIsEmpty("ZANDEL_GALLERY_SYSTEM_LANGUAGE")) {
    AppLocalizationsX::install(AppLocalizations::lookup(LocaleTag::parse(u"en")));
  }
  const ZandelTheme& theme = dark ? ZandelApp::appDarkTheme() : ZandelApp::appTheme();
  QApplication::setPalette(theme.palette());
  QApplication::setFont(theme.font);

  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Zandel"));
  auto* navigator = new AppNavigator(&window);
  navigator->setHome(new QWidget);
  window.setCentralWidget(navigator);
  QWidget* shown = nullptr;
  if (page == QLatin1String("trash-empty")) {
    shown = new TrashScreen(std::make_shared<GalleryTrash>(true));
  } else if (page == QLatin1String("trash-mixed") || page == QLatin1String("trash-dialog")) {
    auto* trash = new TrashScreen(std::make_shared<GalleryTrash>(false));
    if (page == QLatin1String("trash-dialog")) {
      QObject::connect(trash, &TrashScreen::loaded, trash, [trash] {
        QTimer::singleShot(100, trash, [trash] { spawnDetached(trash->confirmEmptyTrash()); });
      });
    }
    shown = trash;
  } else if (page == QLatin1String("about")) {
    shown = new AboutScreen;
  } else if (page == QLatin1String("notices")) {
    shown = new NoticesPage;
  } else if (page == QLatin1String("commit-changed")) {
    shown = commitWithAChangedPhoto();
  } else {
    shown = new SettingsScreen;
  }
  navigator->push(shown);
  const QSize screenSize = window.screen() ? window.screen()->availableSize() : QSize(1344, 728);
  window.setGeometry(QRect(QPoint(0, 0), screenSize));
  window.show();
  // "scroll": opens the collapsed cards and shows the end of the page.
  if (argc > 3 && QString::fromLocal8Bit(argv[3]) == QLatin1String("scroll")) {
    QTimer::singleShot(250, [shown] {
      for (const char* header :
           {"settings.section.diagnostics.header", "settings.section.reset.header", "settings.keepCount.toggle"}) {
        if (auto* button = shown->findChild<QAbstractButton*>(QString::fromLatin1(header))) button->click();
      }
      QTimer::singleShot(100, [shown] {
        for (auto* scroll : shown->findChildren<QScrollArea*>()) {
          scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() * 2 / 3);
        }
      });
    });
  }
  if (qEnvironmentVariableIsSet("ZANDEL_GALLERY_PROBE")) {
    QTimer::singleShot(1500, [shown] {
      for (QWidget* w : shown->findChildren<QWidget*>()) {
        if (w->minimumSizeHint().width() > 500 && w->objectName().size())
          qWarning("%s %d", qPrintable(w->objectName()), w->minimumSizeHint().width());
      }
      QApplication::quit();
    });
  }
  return app.exec();
}
