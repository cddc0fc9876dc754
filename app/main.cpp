#include "main.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QWidget>

#include <cstdio>

#include "app_startup.h"
#include "services/app_info/package_info.h"
#include "services/core/freed_memory.h"
#include "services/core/single_instance.h"
#include "zandel_application.h"

namespace zandel {
namespace {

QStringList& entryArgumentsStore() {
  static QStringList arguments;
  return arguments;
}

// A message box needs someone to answer it: without a screen (the offscreen
// and minimal platforms) it would keep the failed process alive for ever.
bool canAskThePerson() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

const QStringList& appEntryArguments() { return entryArgumentsStore(); }

int appMain(int argc, char** argv, AppHost host) {
  entryArgumentsStore() = std::move(host.entryArguments);
  setFreedMemoryReturner(std::move(host.returnFreedMemory));
  // Only the program's own name reaches the toolkit.
  int qtArgc = argc > 0 ? 1 : 0;
  char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
  ZandelApplication app(qtArgc, qtArgv);
  QApplication::setOrganizationName(kAppName);
  QApplication::setApplicationName(kAppName);
  // A second Zandel would meet the first's engine data and trash: it brings the first forward instead.
  SingleInstance instance;
  if (!instance.claim()) return 0;
  QObject::connect(&instance, &SingleInstance::activationRequested, &app, [] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (!window->isVisible()) continue;
      window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
      window->raise();
      window->activateWindow();
    }
  });
  StartupSteps steps = StartupSteps::production();
  steps.presentRootView = std::move(host.presentRootView);
  AppStartup startup(std::move(steps));
  return runApplication(startup, [](const QString& message) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    if (canAskThePerson()) QMessageBox::critical(nullptr, kAppName, message);
  });
}

}  // namespace zandel
