/*
 * Converts raw platform values into the names and states used for device facts. The functions are
 * pure: the caller supplies what the system reported.
 */
#include "services/platform/device_facts.h"

namespace zandel {

QString batteryStateName(BatteryState state) {
  switch (state) {
    case BatteryState::full:
      return QStringLiteral("full");
    case BatteryState::charging:
      return QStringLiteral("charging");
    case BatteryState::discharging:
      return QStringLiteral("discharging");
    case BatteryState::connectedNotCharging:
      return QStringLiteral("connectedNotCharging");
    // Shares the text below with values outside the enum, so the result is never empty.
    case BatteryState::unknown:
      break;
  }
  return QStringLiteral("unknown");
}

QString windowsDeviceModel(const QString& productName, int buildNumber) {
  QString model = productName;
  // "Windows 10 Pro" with build 22631 becomes "Windows 11 Pro"; a name without "10" stays as it
  // is.
  if (buildNumber >= 22000) model.replace(QStringLiteral("10"), QStringLiteral("11"));
  return model;
}

QString windowsOsDetail(const QString& displayVersion, int buildNumber) {
  return QStringLiteral("Windows ") + displayVersion + QStringLiteral(" build ") + QString::number(buildNumber);
}

BatteryState linuxBatteryState(const QString& status) {
  // Sysfs text usually ends in a newline, which would defeat the exact, case-sensitive comparisons
  // below.
  const QString s = status.trimmed();
  if (s == QLatin1String("Full")) return BatteryState::full;
  if (s == QLatin1String("Charging")) return BatteryState::charging;
  if (s == QLatin1String("Discharging")) return BatteryState::discharging;
  if (s == QLatin1String("Not charging")) return BatteryState::connectedNotCharging;
  return BatteryState::unknown;
}

}  // namespace zandel
