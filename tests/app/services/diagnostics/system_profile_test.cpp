/*
 * Checks the facts about device, power and storage that go into the log, with a fake platform
 * supplying the raw figures. Device facts are queried once and remembered, whereas power is read
 * anew on each call. Storage headroom combines free space, process memory and power into one log
 * entry, which the tests read back from the log file. Absent facts are mostly left out, but
 * unknown free space is logged as null and missing memory figures suppress the entry.
 */
#include "services/diagnostics/system_profile.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "app/app_test_env.h"
#include "app/fake_platform.h"
#include "app/gate.h"
#include "services/storage/free_disk_space.h"
#include "services/platform/device_facts.h"
#include "support/files.h"

namespace zandel {
namespace {

using namespace std::chrono_literals;
using testing::AppTestEnv;
using testing::FakePlatform;

QStringList keysOf(const LogFields& fields) {
  QStringList keys;
  for (const auto& field : fields) keys << field.first;
  return keys;
}

TEST(RoundedMib, NearestWholeMibHalvesAwayFromZero) {
  // 1'572'864 is 1.5 MiB and rounds up to 2. 524'288 is exactly half and gives 1, while one byte
  // less gives 0. The last value does not fit in 32 bits.
  const std::pair<qint64, qint64> cases[] = {
      {1'572'864, 2}, {1'048'575, 1}, {524'288, 1}, {524'287, 0}, {0, 0}, {5'368'709'120, 5120},
  };
  for (const auto& [bytes, mib] : cases) EXPECT_EQ(roundedMib(bytes), mib) << bytes;
}

TEST(WindowsDeviceFacts, Windows11IsNamedByItsBuild) {
  // The product name says 10 in both cases and the build number decides: 22631 is renamed, 19045
  // is not. An empty name stays empty.
  EXPECT_EQ(windowsDeviceModel(QStringLiteral("Windows 10 Pro"), 22631), QStringLiteral("Windows 11 Pro"));
  EXPECT_EQ(windowsDeviceModel(QStringLiteral("Windows 10 Pro"), 19045), QStringLiteral("Windows 10 Pro"));
  EXPECT_EQ(windowsDeviceModel(QString(), 22631), QString());
  EXPECT_EQ(windowsOsDetail(QStringLiteral("23H2"), 22631), QStringLiteral("Windows 23H2 build 22631"));
  // An empty version leaves its two surrounding spaces in place, hence the double space.
  EXPECT_EQ(windowsOsDetail(QString(), 19045), QStringLiteral("Windows  build 19045"));
}

class SystemProfileTest : public ::testing::Test {
 protected:
  // The reset sits in the constructor and destructor, so a derived fixture gets it without having
  // to call a base SetUp(). platform_ already exists when this body runs and still exists in the
  // destructor body.
  SystemProfileTest() { SystemProfile::resetForTesting(); }
  ~SystemProfileTest() override { SystemProfile::resetForTesting(); }
  FakePlatform platform_;
};

TEST_F(SystemProfileTest, DeviceIsReadOnceAlsoWhenTheQueryFails) {
  int queries = 0;
  platform_.device = [&queries]() -> std::optional<DeviceFacts> {
    ++queries;
    // The memory figure is in KiB: 16'776'216 / 1024 is just over 16383, the totalRamMb expected
    // below.
    return DeviceFacts{QStringLiteral("Windows 11 Pro"), QStringLiteral("Windows 23H2 build 22631"), 16'776'216, 8};
  };
  const LogFields device = QCoro::waitFor(SystemProfile::device());
  EXPECT_EQ(device, (LogFields{{QStringLiteral("deviceManufacturer"), QStringLiteral("PC")},
                               {QStringLiteral("deviceModel"), QStringLiteral("Windows 11 Pro")},
                               {QStringLiteral("osDetail"), QStringLiteral("Windows 23H2 build 22631")},
                               {QStringLiteral("totalRamMb"), qint64(16383)},
                               {QStringLiteral("cores"), 8}}));
  EXPECT_EQ(QCoro::waitFor(SystemProfile::device()), device);
  EXPECT_EQ(queries, 1);

  // Forgets the remembered facts, so the next call has to query again.
  SystemProfile::resetForTesting();
  platform_.device = [&queries]() -> std::optional<DeviceFacts> {
    ++queries;
    return std::nullopt;
  };
  EXPECT_TRUE(QCoro::waitFor(SystemProfile::device()).isEmpty());
  // The failed query is remembered too: the count goes from 1 to 2 and not to 3.
  EXPECT_TRUE(QCoro::waitFor(SystemProfile::device()).isEmpty());
  EXPECT_EQ(queries, 2);
}

TEST_F(SystemProfileTest, PowerHasBatteryFactsOnlyWithLevelAndState) {
  EXPECT_TRUE(QCoro::waitFor(SystemProfile::power()).isEmpty());  // no battery

  platform_.level = 57;
  platform_.state = BatteryState::connectedNotCharging;
  EXPECT_EQ(QCoro::waitFor(SystemProfile::power()),
            (LogFields{{QStringLiteral("batteryPercent"), 57},
                       {QStringLiteral("batteryState"), QStringLiteral("connectedNotCharging")}}));
  // The saver flag is optional; its key appears only once the platform reports a value.
  platform_.saver = true;
  EXPECT_EQ(keysOf(QCoro::waitFor(SystemProfile::power())),
            QStringList({"batteryPercent", "batteryState", "batterySaver"}));

  // Level and saver are still set, but without a state the whole group is left out.
  platform_.state.reset();
  EXPECT_TRUE(QCoro::waitFor(SystemProfile::power()).isEmpty());
}

// "system_storage" as it reaches the log file.
class StorageHeadroomTest : public SystemProfileTest {
 protected:
  StorageHeadroomTest() {
    // env_ is built before this body, so init() finds the test folder. The destructor body
    // likewise runs before env_ is removed.
    DiagnosticsLog::resetForTesting();
    QCoro::waitFor(DiagnosticsLog::instance().init());
  }
  ~StorageHeadroomTest() override {
    DiagnosticsLog::resetForTesting();
    FreeDiskSpace::setTimeLimitForTesting(std::nullopt);
  }
  // The "f" map of the last "system_storage" line, as text.
  QByteArray storageFields() const {
    const QList<QByteArray> lines =
        testing::readFileBytes(env_.filePath(QStringLiteral("logs/zandel.log"))).split('\n');
    // Goes backwards to reach the newest entry, since a test may log several. The empty piece
    // after the final line feed is skipped like other lines that do not match.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
      if (!it->contains("\"ev\":\"system_storage\"")) continue;
      // Skips the four characters of the key and its colon, then drops the brace that closes the
      // whole line, leaving the map with its own braces.
      return it->mid(it->indexOf("\"f\":") + 4).chopped(1);
    }
    return {};
  }

  AppTestEnv env_;
};

TEST_F(StorageHeadroomTest, LogsFreeSpaceMemoryAndPowerInMib) {
  platform_.freeBytes = [](const QString&) -> std::optional<qint64> { return 1'572'864; };
  // 100 MiB exactly and 199.5 MiB, the latter rounded up to 200.
  platform_.memory = ProcessMemory{104'857'600, 209'190'912};
  QCoro::waitFor(logStorageHeadroom(env_.root(), QStringLiteral("scan")));
  EXPECT_EQ(storageFields(), R"({"phase":"scan","freeMb":2,"rssMb":100,"peakRssMb":200})");

  platform_.level = 80;
  platform_.state = BatteryState::discharging;
  // A known false is logged as false, unlike an unset flag, which would leave the key out.
  platform_.saver = false;
  QCoro::waitFor(logStorageHeadroom(env_.root(), QStringLiteral("commit")));
  EXPECT_EQ(storageFields(), R"({"phase":"commit","freeMb":2,"rssMb":100,"peakRssMb":200,)"
                             R"("batteryPercent":80,"batteryState":"discharging","batterySaver":false})");
}

TEST_F(StorageHeadroomTest, AProbeWithoutAnswerStillLogsWithFreeMbNull) {
  // On Windows the free space comes from running a process, which lets the test hold the answer
  // back.
  platform_.pretendWindows();
  FreeDiskSpace::setTimeLimitForTesting(20ms);
  testing::Gate never;
  // Suspends until the gate opens, so the 20 ms limit expires first and the probe ends without a
  // figure.
  platform_.onRun = [&never](const FakePlatform::Call&) -> QCoro::Task<ProcessResult> {
    co_await never.wait();
    co_return testing::exited(0, "Total free bytes : 1\r\n");
  };
  platform_.memory = ProcessMemory{1'048'575, 1'048'576};
  QCoro::waitFor(logStorageHeadroom(QStringLiteral("C:\\Users\\ann"), QStringLiteral("commit")));
  EXPECT_EQ(storageFields(), R"({"phase":"commit","freeMb":null,"rssMb":1,"peakRssMb":1})");
  // Lets the suspended coroutine finish while the gate it refers to still exists.
  never.open();
}

TEST_F(StorageHeadroomTest, NothingIsLoggedWithoutMemoryFigures) {
  // Without memory figures the entry is dropped entirely, not written with nulls as in the case of
  // free space.
  platform_.memory.reset();
  QCoro::waitFor(logStorageHeadroom(env_.root(), QStringLiteral("scan")));
  EXPECT_TRUE(storageFields().isEmpty());
}

}  // namespace
}  // namespace zandel
