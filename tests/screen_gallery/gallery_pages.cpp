/*
 * Builds the application's screens in fixed states from made-up data, so that each can be shown
 * without a real scan or trash. pageNames() lists the pages, and showPage() turns a name into a
 * widget and pushes it on the window's navigator, unless the page is the home screen already
 * there. The helpers feed the screens photos, groups, callbacks that do nothing and a fake trash.
 * Scan pages get their progress through a feed whose port is shared by the whole process.
 * prepareSettings() stores appearance and language and returns once they are saved, so it belongs
 * before the pages that load stored settings.
 */
#include "screen_gallery/gallery_pages.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QScrollArea>
#include <QTimer>

#include "bench/scan_screen/scan_event_feed.h"
#include "l10n/app_localizations_ext.h"
#include "screens/about/about_screen.h"
#include "screens/about/notices_page.h"
#include "screens/commit/commit_review_screen.h"
#include "screens/review/review_screen.h"
#include "screens/scan/scan_progress_dialog.h"
#include "screens/scan/scan_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/summary/scan_summary_screen.h"
#include "screens/swipe/swipe_review_screen.h"
#include "screens/trash/trash_screen.h"
#include "services/core/async.h"
#include "services/settings/app_settings.h"
#include "services/trash/trash_api.h"
#include "shell/app_navigator.h"
#include "zandel_app.h"

namespace zandel::gallery {
namespace {

// Other code picks photos by their index here, so the order matters: 0 to 2, 3 and 4, 5 and 6, and
// 7 and 8 form the groups of gallerySummary(), while 9 to 11 stand alone.
const char* const kPhotoFiles[] = {
    "jpeg/kphotoalbum/demo/grand_canyon_1.jpg", "jpeg/kphotoalbum/demo/grand_canyon_2.jpg",
    "jpeg/kphotoalbum/demo/grand_canyon_3.jpg", "jpeg/kphotoalbum/demo/skagen.jpg",
    "jpeg/kphotoalbum/demo/skagen_2.jpg",       "jpeg/kphotoalbum/demo/donna.jpg",
    "jpeg/kphotoalbum/demo/donna_2.jpg",        "jpeg/kphotoalbum/demo/pool.jpg",
    "jpeg/kphotoalbum/demo/pool_2.jpg",         "jpeg/kphotoalbum/demo/snow.jpg",
    "jpeg/kphotoalbum/demo/sunset.jpg",         "jpeg/kphotoalbum/demo/spiff.jpg",
};
constexpr int kPhotoCount = static_cast<int>(std::size(kPhotoFiles));

QString fixturesFolder() {
  return qEnvironmentVariable("ZANDEL_PHOTO_FIXTURES", QStringLiteral("/work/shared/fixtures/photos"));
}

// Photo n gets the id n + 1, so code that compares ids is one ahead of the photo numbers: photo 9
// has id 10. Beyond the last file the pictures repeat while the ids stay distinct. Without
// fixtures the path keeps the file's name but leads to a folder that is not meant to exist.
PhotoDto galleryPhoto(int n, Photos photos) {
  PhotoDto p;
  p.id = n + 1;
  const QString file = QString::fromLatin1(kPhotoFiles[n % kPhotoCount]);
  p.path = (photos == Photos::fixtures ? QDir(fixturesFolder()).filePath(file)
                                       : QStringLiteral("/nowhere/Holiday 2026/") + QFileInfo(file).fileName())
               .toStdString();
  p.sizeBytes = 2'400'000 + n * 310'000;
  p.blurVariance = 400 + n * 20;
  p.takenAt = 1'780'000'000 + n * 2;
  return p;
}

// members and keeper are photo numbers as galleryPhoto() takes them, not ids or positions. A
// keeper outside members leaves the group without a suggested photo.
GroupDto galleryGroup(qint64 id, const std::string& kind, bool burst, std::initializer_list<int> members, Photos photos,
                      int keeper) {
  std::vector<PhotoDto> list;
  for (int n : members) {
    PhotoDto p = galleryPhoto(n, photos);
    p.suggestedKeep = n == keeper;
    list.push_back(p);
  }
  // Similarity is given for the kind "similar", bursts included, and left empty for exact
  // duplicates.
  return GroupDto{id, kind, burst, makeWireList(std::move(list)),
                  kind == "similar" ? std::optional(0.91) : std::nullopt};
}

// Each of the twelve photos lands in exactly one place: nine in groups, then one screenshot, one
// unusable and one ungrouped. The total of 212 is a display figure and is not derived from these
// lists.
ScanSummaryDto gallerySummary(Photos photos) {
  ScanSummaryDto s;
  s.totalPhotos = 212;
  s.groups = makeWireList<GroupDto>({
      galleryGroup(1, "exact_duplicate", false, {3, 4}, photos, 3),
      galleryGroup(2, "similar", false, {0, 1, 2}, photos, 0),
      galleryGroup(3, "similar", true, {5, 6}, photos, 6),
      galleryGroup(4, "similar", false, {7, 8}, photos, 7),
  });
  PhotoDto shot = galleryPhoto(9, photos);
  shot.isScreenshot = true;
  PhotoDto blurred = galleryPhoto(10, photos);
  blurred.unusable = true;
  // Replaces the 600 that galleryPhoto() computes for photo 10 (400 + 10 * 20).
  blurred.blurVariance = 20;
  s.screenshots = makeWireList<PhotoDto>({shot});
  s.unusable = makeWireList<PhotoDto>({blurred});
  s.ungrouped = makeWireList<PhotoDto>({galleryPhoto(11, photos)});
  s.elapsedSeconds = 41;
  return s;
}

AppSettings gallerySettings() {
  AppSettings settings;
  // showPage() takes the first entry for the running scan, so this list must not be empty.
  settings.recentLibraries = {QStringLiteral("/home/ana/Pictures"), QStringLiteral("/media/ana/CARD/DCIM")};
  return settings;
}

// A trash with a few photos of the fixture set, some in the desktop trash.
class GalleryTrash : public TrashApi {
 public:
  GalleryTrash(bool empty, Photos photos) : empty_(empty), photos_(photos) {}
  // Nothing is awaited here and a QCoro task starts at once, so the result is ready when the call
  // returns. A screen can therefore have its list before its constructor ends, which showPage()
  // allows for.
  QCoro::Task<std::vector<TrashEntryDto>> list(Hold) const override {
    if (empty_) co_return std::vector<TrashEntryDto>();
    // Two of one name from different folders, and a name the font could draw with other characters.
    const char* const originals[] = {
        "/home/ana/Pictures/Holiday 2026/snow.jpg", "/home/ana/Pictures/Holiday 2026/donna_2.jpg",
        "/home/ana/Pictures/Wallpapers/spring 3840x2160.jpg", "/media/ana/SD card/DCIM/snow.jpg"};
    std::vector<TrashEntryDto> entries;
    const qint64 at = 1791460800;
    for (int n = 0; n < 4; ++n) {
      const PhotoDto photo = galleryPhoto(n == 3 ? 9 : n * 3, photos_);
      TrashEntryDto e;
      e.entryId = "e" + std::to_string(n);
      e.originalPath = originals[n];
      // The last entry points to a missing file, so the page also shows an entry whose picture
      // cannot be read.
      e.trashPath = n == 3 ? std::string("/no/such/photo.jpg") : photo.path;
      // Each entry is three days and 3700 seconds older than the one before, so the list runs from
      // newest to oldest.
      e.trashedAt = at - n * 86400 * 3 - n * 3700;
      // Entries 1 and 3 count as lying in the desktop trash, 0 and 2 in the application's own.
      e.systemTrash = n % 2 == 1;
      entries.push_back(e);
    }
    co_return entries;
  }

 private:
  bool empty_;
  Photos photos_;
};

// The input for swiping through the similar photos. The filter leaves groups 2 and 4, as group 1
// holds exact duplicates and group 3 is a burst.
SwipeReviewInput swipeInput(Photos photos) {
  const ScanSummaryDto summary = gallerySummary(photos);
  QList<GroupDto> groups;
  for (const GroupDto& g : *summary.groups) {
    if (g.kind == "similar" && !g.isBurst) groups << g;
  }
  SwipeReviewInput in;
  in.tabName = QStringLiteral("Similar");
  in.groups = groups;
  // Opens on the middle photo of the first group, id 2, which is undecided between the kept id 1
  // and the marked id 3. The code relies on that group having three photos.
  in.initialPhotoId = groups.first().photos->at(1).id;
  // The first photo kept, the third marked for deletion.
  const qint64 kept = groups.first().photos->at(0).id;
  const qint64 deleted = groups.first().photos->at(2).id;
  // The ids are captured by value because the function is used after the local summary and groups
  // are gone.
  in.decisionOf = [kept, deleted](const PhotoDto& p) -> std::optional<PhotoAction> {
    if (p.id == kept) return PhotoAction::keep;
    if (p.id == deleted) return PhotoAction::remove;
    return std::nullopt;
  };
  in.onDecide = [](PhotoDto, PhotoAction) -> QCoro::Task<> { co_return; };
  in.onKeepOnlyThis = [](GroupDto, PhotoDto) -> QCoro::Task<int> { co_return 0; };
  in.captureDecisions = [](QList<PhotoDto>) { return DecisionsSnapshot(); };
  in.restoreDecisions = [](DecisionsSnapshot) -> QCoro::Task<> { co_return; };
  in.nextTabName = QStringLiteral("Bursts");
  in.nextTabIndex = 2;
  return in;
}

QWidget* commitPage(Photos photos) {
  QList<PhotoDto> pending;
  // These photos have the ids 3, 9, 10 and 11. The label function below goes by id, so photo 10 is
  // low quality, photo 9 a screenshot and the other two similar photos.
  for (int n : {2, 8, 9, 10}) pending << galleryPhoto(n, photos);
  CommitScreenCallbacks callbacks;
  callbacks.categoryLabel = [](const PhotoDto& p) {
    const AppLocalizations& l10n = AppLocalizationsX::l10n();
    return p.id == 11 ? l10n.commonLowQuality() : p.id == 10 ? l10n.commonScreenshots() : l10n.commonSimilarPhotos();
  };
  callbacks.removeFromQueue = [](PhotoDto) -> QCoro::Task<> { co_return; };
  // Reports an empty result: nothing deleted and nothing left behind.
  callbacks.commit = [](QList<PhotoDto>, ConsentPtr) -> QCoro::Task<CommitResult> { co_return CommitResult{}; };
  callbacks.undo = [](CommittedDeletes) -> QCoro::Task<> { co_return; };
  callbacks.finalize = [](CommittedDeletes) -> QCoro::Task<> { co_return; };
  callbacks.showMessage = [](CommitMessage) -> QCoro::Task<CommitMessageClosed> {
    co_return CommitMessageClosed::dismissed;
  };
  return new CommitReviewScreen(pending, callbacks);
}

// The commit screen after a commit that left two photos in place because they changed since the scan.
QWidget* commitChangedPage(Photos photos) {
  QList<PhotoDto> pending;
  for (int n : {2, 8, 9}) pending << galleryPhoto(n, photos);
  CommitScreenCallbacks callbacks;
  callbacks.categoryLabel = [](const PhotoDto& p) {
    const AppLocalizations& l10n = AppLocalizationsX::l10n();
    return p.id == 3 ? l10n.commonSimilarPhotos() : l10n.commonScreenshots();
  };
  callbacks.removeFromQueue = [](PhotoDto) -> QCoro::Task<> { co_return; };
  // Indexes three photos, so it relies on the screen handing over the whole queue. The third is
  // reported as moved to the desktop trash, the first two as left in place.
  callbacks.commit = [](QList<PhotoDto> photos, ConsentPtr) -> QCoro::Task<CommitResult> {
    co_return CommitResult{{makeCommittedDelete(QStringLiteral("e1"), photos[2], DeleteKind::systemTrash)},
                           {photos[0], photos[1]}};
  };
  callbacks.undo = [](CommittedDeletes) -> QCoro::Task<> { co_return; };
  callbacks.finalize = [](CommittedDeletes) -> QCoro::Task<> { co_return; };
  callbacks.showMessage = [](CommitMessage) -> QCoro::Task<CommitMessageClosed> {
    co_return CommitMessageClosed::dismissed;
  };
  auto* screen = new CommitReviewScreen(pending, callbacks);
  // Runs from the event loop, after showPage() has pushed the screen. With the screen as context
  // the call is dropped if the screen is destroyed first.
  QTimer::singleShot(0, screen, [screen] { spawnDetached(screen->commit()); });
  return screen;
}

ReviewServices reviewServices() {
  ReviewServices services;
  services.loadSettings = []() -> QCoro::Task<AppSettings> { co_return gallerySettings(); };
  services.saveSettings = [](AppSettings) -> QCoro::Task<> { co_return; };
  services.regroup = [](std::vector<std::int64_t>, std::vector<ScanRootDto>,
                        ScanOptionsDto) -> QCoro::Task<RegroupResultDto> { co_return RegroupResultDto{}; };
  return services;
}

// The port of the current event feed. It is static because the scan starter keeps using its
// address after showPage() has returned.
std::int64_t& scanPort() {
  static std::int64_t port = 0;
  return port;
}

}  // namespace

// Each name except "settings" has its own comparison in showPage(), so a page added here needs a
// branch there too.
QStringList pageNames() {
  return {QStringLiteral("scan-idle"),   QStringLiteral("scan-running"),  QStringLiteral("scan-dialog"),
          QStringLiteral("summary"),     QStringLiteral("review"),        QStringLiteral("review-similar"),
          QStringLiteral("swipe"),       QStringLiteral("commit"),        QStringLiteral("commit-changed"),
          QStringLiteral("trash-empty"), QStringLiteral("trash-mixed"),   QStringLiteral("trash-dialog"),
          QStringLiteral("settings"),    QStringLiteral("settings-open"), QStringLiteral("about"),
          QStringLiteral("notices")};
}

// Starts from the gallery's recent libraries and blocks until the save has finished, so a page
// opened next finds the new values.
void prepareSettings(bool dark, std::optional<QString> language) {
  AppSettings settings = gallerySettings();
  settings.appearanceMode = dark ? AppearanceMode::dark : AppearanceMode::light;
  settings.language = std::move(language);
  QCoro::waitFor(settings.save());
}

QWidget* showPage(const QString& name, ZandelApp* window, Photos photos) {
  AppNavigator* navigator = window->navigator();
  // The navigator's first widget must be the ScanScreen. The scan pages use this pointer without a
  // null check.
  auto* home = qobject_cast<ScanScreen*>(navigator->widget(0));
  QWidget* shown = nullptr;
  if (name == QLatin1String("scan-idle")) {
    shown = home;
  } else if (name == QLatin1String("scan-running")) {
    home->toggleRecent(gallerySettings().recentLibraries.at(0));
    // The replacement must be set before requestScan(), which would otherwise start a scan with
    // the usual starter. The starter also has to have opened the feed by the time the port is read
    // for post().
    home->session()->setScanStarter(
        [](const std::vector<ScanRootDto>&, const ScanOptionsDto&) { return bench::ScanEventFeed::open(&scanPort()); });
    spawnDetached(home->requestScan());
    bench::ScanEventFeed::post(scanPort(), ScanEventDto::progress("analyzing", 1234, 5000));
    shown = home;
  } else if (name == QLatin1String("scan-dialog")) {
    ScanEventStream stream = bench::ScanEventFeed::open(&scanPort());
    // The widget and the stream are parameters, not captures: a coroutine keeps its parameters in
    // its own frame, while captures would vanish with this temporary lambda at the end of the
    // statement.
    spawnDetached([](QWidget* context, ScanEventStream events) -> QCoro::Task<> {
      auto running = showScanProgressDialog(context, QStringLiteral("Rescanning your library"), std::move(events));
      co_await std::move(running);
    }(home, std::move(stream)));
    bench::ScanEventFeed::post(scanPort(), ScanEventDto::progress("analyzing", 312, 1250));
    shown = home;
  } else if (name == QLatin1String("summary")) {
    shown = new ScanSummaryScreen(gallerySettings().recentLibraries, gallerySummary(photos), gallerySettings(),
                                  ScanSource::folders, {}, std::nullopt);
  } else if (name == QLatin1String("review") || name == QLatin1String("review-similar")) {
    ReviewScreenParts parts;
    parts.services = reviewServices();
    auto* review = new ReviewScreen(
        ReviewScreenArgs{gallerySettings().recentLibraries, gallerySummary(photos), gallerySettings(), {}, {}, {}},
        parts);
    if (name == QLatin1String("review-similar")) {
      // The tab is found by its object name and clicked as a person would. Without such a button
      // the page stays on its first tab.
      if (auto* tab = review->findChild<QAbstractButton*>(tabObjectName(SwipeTabKind::similar))) tab->click();
    }
    shown = review;
  } else if (name == QLatin1String("swipe")) {
    shown = new SwipeReviewScreen(swipeInput(photos));
  } else if (name == QLatin1String("commit")) {
    shown = commitPage(photos);
  } else if (name == QLatin1String("commit-changed")) {
    shown = commitChangedPage(photos);
  } else if (name == QLatin1String("trash-empty")) {
    shown = new TrashScreen(std::make_shared<GalleryTrash>(true, photos));
  } else if (name == QLatin1String("trash-mixed") || name == QLatin1String("trash-dialog")) {
    auto* trash = new TrashScreen(std::make_shared<GalleryTrash>(false, photos));
    if (name == QLatin1String("trash-dialog")) {
      // The list may be there already: its load can finish within the constructor.
      if (trash->busy()) {
        // The dialog waits for the list, so that it opens over a filled page.
        QObject::connect(trash, &TrashScreen::loaded, trash, [trash] { spawnDetached(trash->confirmEmptyTrash()); });
      } else {
        // Put off to the event loop so that the page is pushed before its dialog opens.
        QTimer::singleShot(0, trash, [trash] { spawnDetached(trash->confirmEmptyTrash()); });
      }
    }
    shown = trash;
  } else if (name == QLatin1String("about")) {
    shown = new AboutScreen;
  } else if (name == QLatin1String("notices")) {
    shown = new NoticesPage;
  } else {
    // Also reached by a name that no branch above compares, which then shows the plain settings
    // page.
    auto* settings = new SettingsScreen;
    if (name == QLatin1String("settings-open")) {
      // The collapsed groups opened once the stored settings are shown.
      const auto openAll = [settings] {
        for (const char* header :
             {"settings.section.diagnostics.header", "settings.section.reset.header", "settings.keepCount.toggle"}) {
          // A header that is not found is skipped and the others are still clicked.
          if (auto* button = settings->findChild<QAbstractButton*>(QString::fromLatin1(header))) button->click();
        }
      };
      // The stored settings may already be shown.
      if (settings->loaded()) {
        openAll();
      } else {
        // Clicking has to wait for ready when the settings are still loading, as the groups are to
        // be opened on the filled page.
        QObject::connect(settings, &SettingsScreen::ready, settings, openAll);
      }
    }
    shown = settings;
  }
  // The home screen is already the navigator's first widget, so pushing it again is left out.
  if (shown != home) navigator->push(shown);
  return shown;
}

}  // namespace zandel::gallery
