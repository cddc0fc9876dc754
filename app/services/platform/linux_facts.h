// Readers of the Linux kernel's text interfaces (/proc, /sys). Plain text
// parsing, so they build everywhere and tests can feed them sample folders.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "services/platform/device_facts.h"

namespace zandel::linux_facts {

// A "Key:   1234 kB" line of /proc/meminfo or /proc/self/status, in KiB.
std::optional<qint64> kibField(const QByteArray& text, const QByteArray& key);

struct Battery {
  std::optional<int> level;
  std::optional<BatteryState> state;
};
// The first system battery under a power-supply folder (/sys/class/power_supply);
// batteries of attached devices (a mouse, a headset) do not count.
std::optional<Battery> systemBattery(const QString& powerSupplyDir);

// A filesystem UUID as the identity of its volume: FAT serials "ABCD-1234"
// in the form Windows shows them, any other UUID as it is.
QString identityFromUuid(const QString& uuid);

}  // namespace zandel::linux_facts
