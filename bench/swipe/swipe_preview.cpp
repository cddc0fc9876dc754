// Shows the swipe review of a grouped tab in the application's window, light
// or dark, with the JPEG photos under a folder: a first group of N photos (9
// unless told) and a second of 3, or with --flat every photo as one flat
// tab with its filmstrip. For screenshots under Xvfb.
//   zandel_swipe_preview FOLDER [--dark] [--group N | --flat]
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QScreen>

#include "l10n/app_localizations_ext.h"
#include "l10n/locale_tag.h"
#include "screens/swipe/swipe_card.h"
#include "screens/swipe/swipe_review_screen.h"
#include "services/settings/theme_controller.h"
#include "shell/app_navigator.h"
#include "zandel_app.h"
#include "zandel_ui_kit/zandel_theme.h"

// Builds a small review from the JPEG files of a folder and pushes its swipe screen onto the
// application window's navigator, without a scan. The options choose between one flat list and two
// groups, and fewer than two photos end the program with status 2. Decisions live in a local map
// that the screen's callbacks read and write, so nothing is saved.
int main(int argc, char** argv) {
  using namespace zandel;
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("folder of JPEG photos"));
  parser.addOption({QStringLiteral("dark"), QStringLiteral("dark theme")});
  parser.addOption({QStringLiteral("flat"), QStringLiteral("a flat tab of every photo")});
  parser.addOption(
      {QStringLiteral("group"), QStringLiteral("photos in the first group"), QStringLiteral("n"), QStringLiteral("9")});
  parser.process(app);
  if (parser.positionalArguments().isEmpty()) return 2;
  QStringList paths;
  QDirIterator found(parser.positionalArguments().front(), {QStringLiteral("*.jpg"), QStringLiteral("*.JPG")},
                     QDir::Files, QDirIterator::Subdirectories);
  while (found.hasNext()) paths << found.next();
  // The iterator promises no order; sorting gives the photos the same ids on each run.
  paths.sort();
  // Text that is not a number becomes 0 and is raised to 1, so the first group is never empty.
  const int first = std::max(1, parser.value(QStringLiteral("group")).toInt());
  std::vector<PhotoDto> photos;
  const bool flat = parser.isSet(QStringLiteral("flat"));
  // With --group 4, at most 7 photos are taken; --flat takes all of them.
  for (int i = 0; i < paths.size() && (flat || i < first + 3); ++i) {
    photos.push_back(PhotoDto{.id = i + 1, .path = paths[i].toStdString(), .suggestedKeep = i == 0});
  }
  if (photos.size() < 2) return 2;
  // Leaves at least one photo for the second group: 5 photos with the default of 9 split into 4
  // and 1.
  const auto split = photos.begin() + std::min<std::ptrdiff_t>(first, static_cast<std::ptrdiff_t>(photos.size()) - 1);
  QList<GroupDto> groups{
      GroupDto{.id = 1, .kind = "similar", .photos = makeWireList(std::vector<PhotoDto>(photos.begin(), split))},
      GroupDto{.id = 2, .kind = "similar", .photos = makeWireList(std::vector<PhotoDto>(split, photos.end()))}};

  loadKitFonts();
  AppLocalizationsX::install(AppLocalizations::lookup(LocaleTag::parse(u"en")));
  appThemeMode().setValue(parser.isSet(QStringLiteral("dark")) ? ThemeMode::dark : ThemeMode::light);
  ZandelApp window;
  window.setGeometry(QApplication::primaryScreen()->availableGeometry());
  window.show();

  // Photos 2 and 3 start out decided, so the screen opens with one removal and one keep already
  // made.
  QHash<qint64, PhotoAction> decisions{{2, PhotoAction::remove}, {3, PhotoAction::keep}};
  SwipeReviewInput input;
  if (flat) {
    input.tabName = QStringLiteral("Everything else");
    input.flatPhotos = QList<PhotoDto>(photos.begin(), photos.end());
  } else {
    input.tabName = QStringLiteral("Similar");
    input.groups = groups;
  }
  input.initialPhotoId = 1;
  input.decisionOf = [&](const PhotoDto& p) -> std::optional<PhotoAction> {
    if (!decisions.contains(p.id)) return std::nullopt;
    return decisions.value(p.id);
  };
  input.onDecide = [&](PhotoDto p, PhotoAction a) -> QCoro::Task<> {
    decisions.insert(p.id, a);
    co_return;
  };
  input.onKeepOnlyThis = [](GroupDto, PhotoDto) -> QCoro::Task<int> { co_return 0; };
  // The snapshot is empty and restoring it does nothing, so the map keeps its decisions.
  input.captureDecisions = [](QList<PhotoDto>) { return DecisionsSnapshot{}; };
  input.restoreDecisions = [](DecisionsSnapshot) -> QCoro::Task<> { co_return; };
  window.navigator()->push(new SwipeReviewScreen(std::move(input)));
  return app.exec();
}
