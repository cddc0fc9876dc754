// A window of the photo views on their own, for looking at them (screenshots
// under Xvfb); never part of the application.
//   photo_views_gallery cards|fullview|details|coachmark [light|dark]
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "l10n/app_localizations_ext.h"
#include "services/settings/coach_marks.h"
#include "shell/app_navigator.h"
#include "widgets/photo_card/photo_card.h"
#include "widgets/photo_card/photo_card_image_area.h"
#include "widgets/photo_view/photo_details_sheet.h"
#include "widgets/photo_view/raw_aware_photo_image.h"
#include "zandel_app.h"

using namespace zandel;

namespace {

// Without the environment variable the path is relative, so the pictures are found only when the
// program is started from a directory for which "../shared/fixtures/photos" exists.
QString fixture(const char* relative) {
  return QDir(qEnvironmentVariable("ZANDEL_PHOTO_FIXTURES", QStringLiteral("../shared/fixtures/photos")))
      .filePath(QString::fromLatin1(relative));
}

// Size and date are fixed figures and not read from the file, so the captions look alike whatever
// picture is used. Fields not named here keep their defaults, and the scenes set flags on the copy
// they get back.
PhotoDto photo(qint64 id, const char* relative) {
  return PhotoDto{.id = id, .path = fixture(relative).toStdString(), .sizeBytes = 187'000, .takenAt = 1'136'000'000};
}

// Makes a card whose buttons do nothing. It has no parent yet; the layout it is added to hands it
// to a widget, which then deletes it. The 270 high card leaves 60 below its 210 high image.
PhotoCard* card(const PhotoDto& p, std::optional<PhotoAction> decision, bool selected = false) {
  PhotoCardCallbacks callbacks;
  callbacks.onOpen = []() -> QCoro::Task<> { co_return; };
  callbacks.onAction = [](PhotoAction) -> QCoro::Task<> { co_return; };
  callbacks.onKeepOnlyThis = [] {};
  auto* c = new PhotoCard(p, decision, selected, false, callbacks, {.imageHeight = 210});
  c->setFixedSize(210, 270);
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString scene = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("cards");
  const bool dark = argc > 2 && QString::fromLatin1(argv[2]) == u"dark";
  // The fonts are registered before the theme's font is applied to the application.
  loadKitFonts();
  const ZandelTheme& theme = dark ? ZandelApp::appDarkTheme() : ZandelApp::appTheme();
  QApplication::setPalette(theme.palette());
  QApplication::setFont(theme.font);
  AppLocalizationsX::install(AppLocalizations::lookup(LocaleTag::parse(QStringLiteral("en"))));

  // Created after the application object, so it is destroyed before it, together with the child
  // widgets it owns.
  QWidget window;
  window.setWindowTitle(QStringLiteral("Photo views"));
  window.setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(&window);

  // A scene name that matches none of the branches opens an empty window.
  if (scene == u"cards") {
    auto* row = new QHBoxLayout;
    // Each card in the row shows another state: suggested to keep, marked to keep, hovered,
    // unusable and marked for removal, a selected screenshot, and a file that does not exist.
    PhotoDto keeper = photo(1, "jpeg/kphotoalbum/demo/donna.jpg");
    keeper.suggestedKeep = true;
    PhotoDto blurred = photo(2, "jpeg/kphotoalbum/demo/cold_water.jpg");
    blurred.unusable = true;
    PhotoDto shot =
        photo(3, "png/debian-edu-doc-en/debian-edu-bookworm-manual-images/01d-Installer_64bit_boot_menu_uefi.png");
    shot.isScreenshot = true;
    PhotoCard* hovered = card(photo(4, "jpeg/kphotoalbum/demo/jesper.jpg"), std::nullopt);
    row->addWidget(card(keeper, std::nullopt));
    row->addWidget(card(photo(5, "jpeg/kphotoalbum/demo/bar55.jpg"), PhotoAction::keep));
    row->addWidget(hovered);
    row->addWidget(card(blurred, PhotoAction::remove));
    row->addWidget(card(shot, std::nullopt, true));
    row->addWidget(card(photo(6, "jpeg/missing.jpg"), std::nullopt));
    layout->addLayout(row);
    layout->addStretch();
    // Under Xvfb no pointer rests on the card, so the hover is played by an enter event sent by
    // hand once the window has had time to appear. The card is also the timer's context: if it
    // were deleted first, the call would not happen.
    QTimer::singleShot(300, hovered, [hovered] {
      QWidget* area = hovered->findChild<PhotoCardImageArea*>();
      QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
      QApplication::sendEvent(area, &enter);
    });
  } else if (scene == u"fullview") {
    // Replaces the theme's palette for this window, so that the photos stand on black.
    window.setPalette(QPalette(Qt::black));
    auto* view = new RawAwarePhotoImage(photo(1, "heic/src-exiv2/2021-02-13-1929.heic"));
    auto* jpeg = new RawAwarePhotoImage(photo(2, "jpeg/gdk-pixbuf-tests/bug725582-testrotate.jpg"));
    // A path to no file, which puts the view without a picture beside the two real ones. Equal
    // stretch gives all three the same share of the width.
    auto* none = new RawAwarePhotoImage(PhotoDto{.id = 3, .path = "/nowhere/IMG_0001.CR2"});
    auto* row = new QHBoxLayout;
    row->addWidget(view, 1);
    row->addWidget(jpeg, 1);
    row->addWidget(none, 1);
    layout->addLayout(row);
  } else if (scene == u"details") {
    auto* sheet = new PhotoDetailsSheet(photo(1, "jpeg/kphotoalbum/demo/donna.jpg"));
    sheet->setMaximumWidth(520);
    layout->addWidget(sheet);
  } else if (scene == u"coachmark") {
    // Blocks until the coach marks' stored state is loaded, so the cards are built with that state
    // in place.
    QCoro::waitFor(CoachMarkController::instance().load());
    auto* navigator = new AppNavigator;
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->addWidget(card(photo(1, "jpeg/kphotoalbum/demo/donna.jpg"), std::nullopt));
    row->addWidget(card(photo(2, "jpeg/kphotoalbum/demo/bar55.jpg"), PhotoAction::keep));
    row->addWidget(card(photo(3, "jpeg/kphotoalbum/demo/jesper.jpg"), std::nullopt));
    row->addStretch();
    navigator->setHome(page);
    // Without margins the navigator reaches the window's edges, as it would in the application.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(navigator);
  }
  // Wide enough for the row of cards: six times 210 is 1260, which leaves 84 for the five gaps and
  // the margins.
  window.resize(1344, 728);
  window.show();
  return app.exec();
}
