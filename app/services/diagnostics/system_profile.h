// The machine as the diagnostics log describes it: the device facts (once per
// run) and the power facts (on demand), and the storage headroom event.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

#include "services/diagnostics/diagnostics_log.h"
#include "services/platform/device_facts.h"

namespace zandel {

class SystemProfile {
 public:
  // deviceManufacturer, deviceModel, osDetail, totalRamMb, cores; empty when
  // the query fails. The first answer is kept for the rest of the run.
  static QCoro::Task<LogFields> device();
  // batteryPercent, batteryState, batterySaver, thermalState, each only when
  // known; without battery level or state only thermalState.
  static QCoro::Task<LogFields> power();

  static void resetForTesting();
};

// Logs "system_storage" with the free space of the volume holding `path`,
// the process's memory and the power facts. Never fails; when a figure other
// than the free space cannot be read nothing is logged.
QCoro::Task<> logStorageHeadroom(QString path, QString phase);

// Bytes in MiB to the nearest whole number, halves away from zero.
qint64 roundedMib(qint64 bytes);

// The fields of "system_storage", in their order.
LogFields storageHeadroomFields(const QString& phase, std::optional<qint64> freeBytes, const ProcessMemory& memory,
                                const LogFields& power);

}  // namespace zandel
