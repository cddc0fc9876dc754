// Facts about the machine and the running process, as the platform reports them.
#pragma once

#include <QString>

#include <optional>

namespace zandel {

struct DeviceFacts {
  QString model;           // the edition or distribution name shown for the machine
  QString osDetail;        // e.g. "Windows 23H2 build 22631"
  qint64 totalRamKib = 0;  // installed memory; 0 when the system does not say
  int logicalProcessors = 0;
};

enum class BatteryState { full, charging, discharging, connectedNotCharging, unknown };
QString batteryStateName(BatteryState state);

struct ProcessMemory {
  qint64 residentBytes = 0;
  qint64 peakResidentBytes = 0;
};

// Windows reports "Windows 10 ..." as the product name of Windows 11 too; from
// build 22000 on the edition is Windows 11.
QString windowsDeviceModel(const QString& productName, int buildNumber);
QString windowsOsDetail(const QString& displayVersion, int buildNumber);

// The state of a Linux power supply's "status" attribute.
BatteryState linuxBatteryState(const QString& status);

}  // namespace zandel
