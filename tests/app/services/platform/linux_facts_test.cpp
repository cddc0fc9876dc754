/*
 * Checks how text from Linux's proc and power-supply trees turns into typed facts: kB fields, the
 * battery's level and state, and a volume's identity from its UUID. The battery test writes its
 * own supply folder, so the machine's real hardware plays no part.
 */
#include "services/platform/linux_facts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "support/files.h"

namespace zandel {
namespace {

using testing::writeFileBytes;

TEST(LinuxFacts, KibFieldsOfProcFiles) {
  // VmHWM stands before VmRSS, with tabs and padding before the numbers, so the lookup has to go
  // by name and skip the blanks.
  const QByteArray status = "Name:\tapp_tests\nVmHWM:\t  204800 kB\nVmRSS:\t  102400 kB\nThreads:\t4\n";
  EXPECT_EQ(linux_facts::kibField(status, "VmRSS"), 102400);
  EXPECT_EQ(linux_facts::kibField(status, "VmHWM"), 204800);
  // An absent field is nullopt, which cannot be mistaken for a size of zero.
  EXPECT_EQ(linux_facts::kibField(status, "VmSwap"), std::nullopt);
  EXPECT_EQ(linux_facts::kibField("MemTotal:       16311264 kB\n", "MemTotal"), 16311264);
}

TEST(LinuxFacts, TheSystemBatteryNotADevicesOne) {
  QTemporaryDir supplies;
  auto attribute = [&](const char* supply, const char* name, const char* value) {
    writeFileBytes(QDir(supplies.path()).filePath(QStringLiteral("%1/%2").arg(supply, name)), value);
  };
  EXPECT_EQ(linux_facts::systemBattery(supplies.path()), std::nullopt);

  attribute("AC", "type", "Mains\n");
  attribute("AC", "online", "1\n");
  // The type is Battery here too, so type alone cannot decide; this supply has a scope of Device,
  // which BAT0 below lacks.
  attribute("hidpp_battery_0", "type", "Battery\n");
  attribute("hidpp_battery_0", "scope", "Device\n");
  attribute("hidpp_battery_0", "capacity", "5\n");
  attribute("hidpp_battery_0", "status", "Discharging\n");
  EXPECT_EQ(linux_facts::systemBattery(supplies.path()), std::nullopt);

  // The earlier supplies stay in place, so reading 93 also shows that the device's 5 was passed
  // over.
  attribute("BAT0", "type", "Battery\n");
  attribute("BAT0", "capacity", "93\n");
  attribute("BAT0", "status", "Not charging\n");
  const auto battery = linux_facts::systemBattery(supplies.path());
  ASSERT_TRUE(battery);
  EXPECT_EQ(battery->level, 93);
  EXPECT_EQ(battery->state, BatteryState::connectedNotCharging);
}

TEST(LinuxFacts, BatteryStatesByStatusText) {
  const std::pair<const char*, BatteryState> cases[] = {
      {"Full", BatteryState::full},
      {"Charging", BatteryState::charging},
      {"Discharging", BatteryState::discharging},
      {"Not charging", BatteryState::connectedNotCharging},
      {"Unknown", BatteryState::unknown},
      {"Something new", BatteryState::unknown},
  };
  for (const auto& [status, state] : cases) EXPECT_EQ(linuxBatteryState(QString::fromUtf8(status)), state) << status;
}

TEST(LinuxFacts, FatSerialsLookAsWindowsShowsThem) {
  EXPECT_EQ(linux_facts::identityFromUuid(QStringLiteral("1a2b-3c4d")), QStringLiteral("serial:1A2B-3C4D"));
  EXPECT_EQ(linux_facts::identityFromUuid(QStringLiteral("0B5A2C47-9D1E-4F36-8A2B-1C3D4E5F6A7B")),
            QStringLiteral("uuid:0b5a2c47-9d1e-4f36-8a2b-1c3d4e5f6a7b"));
}

}  // namespace
}  // namespace zandel
