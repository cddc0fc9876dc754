#include "main.h"

#include <QMessageBox>
#include <QWidget>

#include "app_startup.h"
#include "services/core/single_instance.h"
#include "zandel_application.h"

namespace zandel {

int appMain(int argc, char** argv) {
  ZandelApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Zandel"));
  QApplication::setApplicationName(QStringLiteral("Zandel"));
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
  AppStartup startup(StartupSteps::production());
  return runApplication(
      startup, [](const QString& message) { QMessageBox::critical(nullptr, QStringLiteral("Zandel"), message); });
}

}  // namespace zandel
