// The Zandel program: collects its arguments before the toolkit starts,
// answers the title-bar channel, places the window by the runner's rules and
// starts the application module.
#include <QApplication>
#include <QWidget>

#include "main.h"
#include "memory_policy.h"
#include "rules/entry_arguments.h"
#include "termination_signals.h"
#include "title_bar_theme.h"
#include "window_placement.h"

#ifdef _WIN32
#include "win32/win32_host.h"
#endif

namespace {

// Searched by object name on each call, because the title bar holds this function from before the
// window exists; nullptr means that no such top-level widget is there yet.
QWidget* mainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QLatin1String("app.root")) return widget;
  }
  return nullptr;
}

QStringList toQStrings(const std::vector<std::string>& texts) {
  QStringList list;
  for (const std::string& text : texts) list << QString::fromStdString(text);
  return list;
}

}  // namespace

// The arguments are read, SIGTERM is caught and the channel handler is registered before appMain
// takes over. titleBar is a local of main because its handler keeps a pointer to it, so it has to
// live until appMain has returned.
int main(int argc, char** argv) {
  zandel::runner::applyMemoryPolicy();
  zandel::runner::catchTerminationSignals();
#ifdef _WIN32
  zandel::runner::win32::attachConsole();
  zandel::runner::win32::initialiseCom();
  const std::vector<std::string> arguments = zandel::runner::win32::collectEntryArguments();
#else
  const std::vector<std::string> arguments = zandel::runner::entryArgumentsFromArgv(argc, argv);
#endif
  zandel::TitleBarTheme titleBar(zandel::TitleBarTheme::nativePainter(), mainWindow);
  titleBar.install();
  zandel::AppHost host{toQStrings(arguments),
                       [](QWidget* rootView) {
                         // Watching may begin before the window is shown: a signal already waiting
                         // is delivered by the event loop, after this callback has presented the
                         // view.
                         zandel::runner::watchTerminationSignals(rootView);
                         zandel::runner::presentRootWindow(rootView);
                       },
                       zandel::runner::returnFreedMemory};
  const int code = zandel::appMain(argc, argv, std::move(host));
#ifdef _WIN32
  zandel::runner::win32::uninitialiseCom();
#endif
  return code;
}
