// Scans a folder with the real engine and shows its grid review in the
// application's window, on a chosen tab, light or dark: what a person sees.
//   zandel_review_preview FOLDER [--dark] [--tab N] [--select]
#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "screens/review/review_grid_view.h"
#include "screens/review/review_screen.h"
#include "services/core/async.h"
#include "services/settings/theme_controller.h"
#include "shell/app_navigator.h"
#include "src/engine/engine_bridge.h"
#include "src/engine/engine_calls.h"
#include "zandel_app.h"
#include "zandel_ui_kit/zandel_theme.h"

namespace zandel {
namespace {

// A coroutine that waits for the engine, then for the scan, and pushes a review only once it has a
// finished summary. The folder is taken by value because the body outlives the call that starts
// it; the window must still exist when the scan ends.
QCoro::Task<> run(ZandelApp* window, QString folder, int tab, bool select) {
  auto init = EngineBridge::instance().init();
  co_await std::move(init);
  AppSettings settings;
  ScanEventStream stream = scanLibrary({ScanRootDto{folder.toStdString(), false}}, settings.toScanOptions());
  std::optional<ScanSummaryDto> summary;
  // Takes one event at a time and drops all but Done, whose summary ends the loop. If the stream
  // ends first, the event is empty and the check below returns without a review.
  while (!summary) {
    auto next = stream.next();
    std::optional<ScanEventDto> event = co_await std::move(next);
    if (!event) break;
    if (const auto* done = std::get_if<ScanEventDto::Done>(&event->value())) summary = done->summary;
  }
  if (!summary) co_return;
  std::fprintf(stderr, "scan: %lld photos, %zu groups\n", static_cast<long long>(summary->totalPhotos),
               summary->groups->size());
  auto* screen =
      new ReviewScreen(ReviewScreenArgs{{folder}, *summary, settings, {}, ScanSource::folders, std::nullopt});
  window->navigator()->push(screen);
  // The default of -1 keeps the tab the screen opens with. Text that is not a number converts to 0
  // and so asks for index 0.
  if (tab >= 0) {
    if (auto kind = screen->state().tabs().kindAt(tab)) {
      if (auto* button = screen->findChild<QAbstractButton*>(tabObjectName(*kind))) button->click();
    }
  }
  if (select) {
    // With the screen as the timer's context, the callback is dropped if the screen is destroyed
    // within the 1.5 seconds. Grid and cards are looked up only when it fires.
    QTimer::singleShot(1500, screen, [screen] {
      if (ReviewGridView* grid = screen->currentGrid()) {
        const auto cards = grid->boundCards();
        for (std::size_t i = 0; i < cards.size() && i < 2; ++i) {
          screen->state().decisions().toggleSelected(cards[i]->state().photo, true);
        }
      }
    });
  }
}

}  // namespace
}  // namespace zandel

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("folder to scan"));
  parser.addOption({QStringLiteral("dark"), QStringLiteral("dark theme")});
  parser.addOption({QStringLiteral("select"), QStringLiteral("select two photos")});
  parser.addOption({QStringLiteral("tab"), QStringLiteral("tab index"), QStringLiteral("index"), QStringLiteral("-1")});
  parser.process(app);
  if (parser.positionalArguments().isEmpty()) return 2;
  // Deleted with its contents when main returns, after the event loop has ended. Its path must be
  // in the environment before run initialises the engine.
  QTemporaryDir engineData;
  qputenv("ZANDEL_ENGINE_DATA_DIR", engineData.path().toLocal8Bit());
  zandel::loadKitFonts();
  zandel::appThemeMode().setValue(parser.isSet(QStringLiteral("dark")) ? zandel::ThemeMode::dark
                                                                       : zandel::ThemeMode::light);
  zandel::ZandelApp window;
  window.setGeometry(QApplication::primaryScreen()->availableGeometry());
  window.show();
  // The task continues inside app.exec(), so the window is already open during the scan and stays
  // open if no summary comes.
  zandel::spawnDetached(
      zandel::run(&window, parser.positionalArguments().front(), parser.value(QStringLiteral("tab")).toInt(),
                  parser.isSet(QStringLiteral("select"))),
      QStringLiteral("review_preview"));
  return app.exec();
}
