/*
 * Covers the lookup of free disk space, from parsing fsutil output to choosing among several
 * paths. On the fake Windows platform each test scripts the tool through onRun, asks forPath() or
 * forPaths(), and often counts the recorded calls to see whether a retry took place. An unknown
 * amount is nullopt throughout, never zero. The last test leaves the fake out and asks the real
 * file system.
 */
#include "services/storage/free_disk_space.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/fake_platform.h"
#include "app/gate.h"

namespace zandel {
namespace {

using namespace std::chrono_literals;
using testing::exited;
using testing::FakePlatform;
using testing::Gate;

TEST(ParseFsutilOutput, ReadsTheFirstNonBlankLine) {
  const std::pair<const char*, std::optional<qint64>> cases[] = {
      {"Total free bytes        :   1,024 (1.0 KB)\r\nTotal bytes : 2,048 (2.0 KB)\r\n", 1024},
      {"\n\nTotal free bytes : 1,024 (1.0 KB)\n", 1024},
      {"Total # of free bytes        : 123456789\r\n", 123456789},
      {"Gesamtanzahl freier Bytes  :  1.234.567.890 (1,1 GB)\r\n", 1234567890},
      {"Nombre total d\xE2\x80\xAF"
       "octets libres : 5\xC2\xA0"
       "000 (4,9 Ko)\r\n",
       5000},
      {"Error:  The system cannot find the path specified.\r\nTotal free bytes : 1", std::nullopt},
      {"\r\n   \n\t\n", std::nullopt},
      {"", std::nullopt},
      {"Total free bytes : 99999999999999999999 (big)", std::nullopt},
  };
  for (const auto& [output, expected] : cases) {
    EXPECT_EQ(FreeDiskSpace::parseFsutilOutput(QString::fromUtf8(output)), expected) << output;
  }
}

class FsutilProbe : public ::testing::Test {
 protected:
  FsutilProbe() { platform_.pretendWindows(); }
  // The limit is static and would outlive the fixture, so a shortened one must be undone for later
  // tests.
  ~FsutilProbe() override { FreeDiskSpace::setTimeLimitForTesting(std::nullopt); }

  std::optional<qint64> forPath(const char* path) { return QCoro::waitFor(FreeDiskSpace::forPath(path)); }

  FakePlatform platform_;
};

TEST_F(FsutilProbe, RunsTheSystemToolWithItsTimeLimit) {
  platform_.onRun = [](const FakePlatform::Call&) -> QCoro::Task<ProcessResult> {
    co_return exited(0, "Total free bytes : 5,368,709,120 (5.0 GB)\r\n");
  };
  EXPECT_EQ(forPath("E:\\Photos"), 5368709120);
  ASSERT_EQ(platform_.calls().size(), 1);
  const auto call = platform_.calls().first();
  EXPECT_EQ(call.program, QStringLiteral("C:\\Windows\\System32\\fsutil.exe"));
  EXPECT_EQ(call.arguments, QStringList({"volume", "diskfree", "E:\\Photos"}));
  EXPECT_EQ(call.timeoutMs, 3000);
}

TEST_F(FsutilProbe, ARejectedDrivePathIsRetriedOnceOnItsRoot) {
  platform_.onRun = [](const FakePlatform::Call& call) -> QCoro::Task<ProcessResult> {
    if (call.arguments.last() == QLatin1String("d:\\")) co_return exited(0, "Total free bytes : 42\r\n");
    co_return exited(1, "Error: Access is denied.\r\n");
  };
  // The full path is refused with exit code 1, then "d:\\" answers 42. The root keeps the drive
  // letter as it was written, in lower case.
  EXPECT_EQ(forPath("d:\\Photos\\x"), 42);
  ASSERT_EQ(platform_.calls().size(), 2);
  EXPECT_EQ(platform_.calls()[1].arguments, QStringList({"volume", "diskfree", "d:\\"}));
}

TEST_F(FsutilProbe, NoAnswerWithoutADriveLetterOrWhenTheToolFails) {
  platform_.onRun = [](const FakePlatform::Call&) -> QCoro::Task<ProcessResult> { co_return exited(1); };
  EXPECT_EQ(forPath("\\\\nas\\photos\\x"), std::nullopt);
  // A network path has no drive root to fall back on, so one failed run is final. The drive path
  // below adds two runs, itself and its root, which makes three.
  EXPECT_EQ(platform_.calls().size(), 1);
  EXPECT_EQ(forPath("C:\\gone"), std::nullopt);
  EXPECT_EQ(platform_.calls().size(), 3);  // one retry, no second one

  platform_.onRun = {};  // the tool cannot be started
  EXPECT_EQ(forPath("C:\\x"), std::nullopt);
}

TEST_F(FsutilProbe, AnAnswerAfterTheTimeLimitIsIgnored) {
  FreeDiskSpace::setTimeLimitForTesting(20ms);
  Gate late;
  // The fake run waits at the gate, which is opened after forPath() has returned. The answer of 7
  // therefore cannot arrive within the 20 ms, and nullopt must come from the limit.
  platform_.onRun = [&late](const FakePlatform::Call&) -> QCoro::Task<ProcessResult> {
    co_await late.wait();
    co_return exited(0, "Total free bytes : 7\r\n");
  };
  EXPECT_EQ(forPath("C:\\x"), std::nullopt);
  late.open();
}

TEST_F(FsutilProbe, ForPathsKeepsTheSmallestKnownValue) {
  platform_.onRun = [](const FakePlatform::Call& call) -> QCoro::Task<ProcessResult> {
    if (call.arguments.last().startsWith(u'A')) co_return exited(0, "Total free bytes : 5,000,000,000\r\n");
    if (call.arguments.last().startsWith(u'C')) co_return exited(0, "Total free bytes : 2,000,000,000\r\n");
    co_return exited(1);
  };
  // The three paths yield 5,000,000,000, unknown and 2,000,000,000. The unknown one is skipped
  // instead of spoiling the answer, and the smallest of the rest wins. With no paths there is
  // nothing to compare, hence nullopt.
  EXPECT_EQ(QCoro::waitFor(FreeDiskSpace::forPaths({"A:\\x", "\\\\srv\\s\\y", "C:\\z"})), 2000000000);
  EXPECT_EQ(QCoro::waitFor(FreeDiskSpace::forPaths({})), std::nullopt);
}

TEST(FilesystemProbe, AnswersForAFolderAndForAPathNotYetCreated) {
  QTemporaryDir dir;
  const auto free = QCoro::waitFor(FreeDiskSpace::forPath(dir.path()));
  ASSERT_TRUE(free);
  EXPECT_GT(*free, 0);
  // Neither "later" nor the file in it exists, yet an amount must still be found for a target that
  // is about to be written.
  EXPECT_TRUE(QCoro::waitFor(FreeDiskSpace::forPath(QDir(dir.path()).filePath("later/a.jpg"))));
}

}  // namespace
}  // namespace zandel
