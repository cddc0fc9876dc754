#include "screens/about/about_screen.h"

namespace zandel {

AboutScreen::AboutScreen(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("about.screen")); }

}  // namespace zandel
