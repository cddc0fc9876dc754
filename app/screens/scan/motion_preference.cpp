#include "screens/scan/motion_preference.h"

#include <QString>
#include <QtGlobal>

namespace zandel {
namespace {

std::optional<bool>& testValue() {
  static std::optional<bool> value;
  return value;
}

}  // namespace

bool scanReducedMotion() {
  if (testValue()) return *testValue();
  // GTK desktops publish "animations off" to their programs this way.
  return qEnvironmentVariable("GTK_ENABLE_ANIMATIONS") == QLatin1String("0");
}

void setScanReducedMotionForTesting(std::optional<bool> on) { testValue() = on; }

}  // namespace zandel
