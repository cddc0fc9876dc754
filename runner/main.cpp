// The Zandel program: answers the title-bar channel and starts the application module.
#include <QApplication>
#include <QWidget>

#include "main.h"
#include "title_bar_theme.h"

namespace {

QWidget* mainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QLatin1String("app.root")) return widget;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  zandel::TitleBarTheme titleBar(zandel::TitleBarTheme::nativePainter(), mainWindow);
  titleBar.install();
  return zandel::appMain(argc, argv);
}
