#include "screens/settings/settings_screen.h"

namespace zandel {

SettingsScreen::SettingsScreen(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("settings.screen")); }

}  // namespace zandel
