#include "main.h"

#include <QMessageBox>

#include "app_startup.h"
#include "zandel_application.h"

namespace zandel {

int appMain(int argc, char** argv) {
  ZandelApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Zandel"));
  QApplication::setApplicationName(QStringLiteral("Zandel"));
  AppStartup startup(StartupSteps::production());
  return runApplication(
      startup, [](const QString& message) { QMessageBox::critical(nullptr, QStringLiteral("Zandel"), message); });
}

}  // namespace zandel
