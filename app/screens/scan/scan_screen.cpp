#include "screens/scan/scan_screen.h"

namespace zandel {

ScanScreen::ScanScreen(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("scan.screen")); }

}  // namespace zandel
