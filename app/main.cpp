#include "main.h"

#include <QApplication>
#include <QMainWindow>

namespace zandel {

int appMain(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Zandel"));
  QApplication::setApplicationName(QStringLiteral("Zandel"));
  QMainWindow window;
  window.setObjectName(QStringLiteral("app.root"));
  window.setWindowTitle(QStringLiteral("Zandel"));
  window.resize(1280, 800);
  window.show();
  return app.exec();
}

}  // namespace zandel
