/*
 * Gathers device, power, memory and disk figures as log fields. Device facts are read once and
 * cached, while power facts are read anew on each call. logStorageHeadroom() awaits the free space
 * and the power facts, then takes the memory figures and hands everything to
 * storageHeadroomFields(). Failures are caught at each stage, so a figure that is missing costs a
 * field or the event but does not reach the caller.
 */
#include "services/diagnostics/system_profile.h"

#include "services/storage/free_disk_space.h"
#include "services/platform/platform.h"
#include "services/diagnostics/thermal_state.h"

namespace zandel {
namespace {

// No value means the device was not asked yet; an empty LogFields means it was asked and gave
// nothing, which device() does not retry.
std::optional<LogFields>& cachedDevice() {
  static std::optional<LogFields> device;
  return device;
}

LogFields readDevice() {
  const auto facts = Platform::instance().deviceFacts();
  if (!facts) return {};
  return {
      {QStringLiteral("deviceManufacturer"), QStringLiteral("PC")},
      {QStringLiteral("deviceModel"), facts->model},
      {QStringLiteral("osDetail"), facts->osDetail},
      {QStringLiteral("totalRamMb"), facts->totalRamKib / 1024},
      {QStringLiteral("cores"), facts->logicalProcessors},
  };
}

}  // namespace

QCoro::Task<LogFields> SystemProfile::device() {
  if (!cachedDevice()) {
    try {
      cachedDevice() = readDevice();
    } catch (...) {
      cachedDevice() = LogFields();
    }
  }
  // A copy: QCoro moves from an lvalue given to co_return, even a cached one.
  LogFields device = *cachedDevice();
  co_return device;
}

QCoro::Task<LogFields> SystemProfile::power() {
  LogFields fields;
  std::optional<QString> thermal;
  try {
    // Read in a block of its own and appended last, so a battery query that throws, and clears the
    // fields, does not lose it.
    thermal = co_await ThermalState::nativeName();
  } catch (...) {
  }
  try {
    const Platform& platform = Platform::instance();
    const auto level = platform.batteryLevel();
    const auto state = level ? platform.batteryState() : std::nullopt;
    if (level && state) {
      fields.append({QStringLiteral("batteryPercent"), *level});
      fields.append({QStringLiteral("batteryState"), batteryStateName(*state)});
      std::optional<bool> saver;
      // A failure here costs only the batterySaver field; the level and state already added stay.
      try {
        saver = platform.batterySaver();
      } catch (...) {
      }
      if (saver) fields.append({QStringLiteral("batterySaver"), *saver});
    }
  } catch (...) {
    fields.clear();
  }
  if (thermal) fields.append({QStringLiteral("thermalState"), *thermal});
  co_return fields;
}

void SystemProfile::resetForTesting() { cachedDevice().reset(); }

qint64 roundedMib(qint64 bytes) {
  constexpr qint64 kMib = 1024 * 1024;
  if (bytes < 0) return -roundedMib(-bytes);
  // Adds one when the remainder is at least half a MiB: 1,572,864 bytes give 1 + 1 = 2, and the
  // negative of that gives -2 through the mirrored call above.
  return bytes / kMib + (bytes % kMib >= kMib / 2 ? 1 : 0);
}

LogFields storageHeadroomFields(const QString& phase, std::optional<qint64> freeBytes, const ProcessMemory& memory,
                                const LogFields& power) {
  LogFields fields{
      {QStringLiteral("phase"), phase},
      {QStringLiteral("freeMb"), freeBytes ? QVariant(roundedMib(*freeBytes)) : QVariant()},
      {QStringLiteral("rssMb"), roundedMib(memory.residentBytes)},
      {QStringLiteral("peakRssMb"), roundedMib(memory.peakResidentBytes)},
  };
  fields.append(power);
  return fields;
}

QCoro::Task<> logStorageHeadroom(QString path, QString phase) {
  try {
    const auto freeBytes = co_await FreeDiskSpace::forPath(path);
    const LogFields power = co_await SystemProfile::power();
    const auto memory = Platform::instance().processMemory();
    if (!memory) co_return;
    DiagnosticsLog::instance().event(QStringLiteral("system_storage"),
                                     storageHeadroomFields(phase, freeBytes, *memory, power));
  } catch (...) {
  }
}

}  // namespace zandel
