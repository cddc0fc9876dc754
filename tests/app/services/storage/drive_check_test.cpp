/*
 * Tests how a drive is recognised again by its volume serial number. The parser is fed raw "vol"
 * output; the other tests put a fake Windows platform in place, script what the command returns
 * and whether the drive is connected, then look at the answer and at the recorded calls.
 * identifyDrive() turns the output into an identity, and checkDrive() compares that with the
 * recorded one.
 */
#include "services/storage/drive_check.h"

#include <gtest/gtest.h>

#include "app/fake_platform.h"

namespace zandel {
namespace {

using testing::exited;
using testing::FakePlatform;
using testing::timedOut;

TEST(ParseVolSerial, FindsTheSerialAsAWordAndUpperCasesIt) {
  // The wording around the number varies with the system language, so the pattern alone counts. In
  // the fourth case the pattern sits inside longer words, with an X before it or an E after it,
  // and must not match.
  const std::pair<const char*, std::optional<QString>> cases[] = {
      {" Volume in drive E is CARD\r\n Volume Serial Number is 1a2b-3c4d\r\n", QStringLiteral("1A2B-3C4D")},
      {" Datenträger in Laufwerk E: ist CARD\r\n Volumeseriennummer: 0000-ABCD\r\n", QStringLiteral("0000-ABCD")},
      {" Volume in drive E has no label.\r\n", std::nullopt},
      {"serial X1A2B-3C4D and 1A2B-3C4DE", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [output, serial] : cases) EXPECT_EQ(parseVolSerial(QString::fromUtf8(output)), serial) << output;
}

// The Windows road: "vol" answers through the fake, the drive is connected
// when the fake says so.
class WindowsDriveCheck : public ::testing::Test {
 protected:
  WindowsDriveCheck() {
    platform_.pretendWindows();
    // Reads connected_ through this at the time of the call, so a test can unplug the drive
    // halfway by changing the member.
    platform_.volumeConnected = [this](const QString&) { return connected_; };
  }

  void volAnswers(ProcessResult result) {
    platform_.onRun = [result](const FakePlatform::Call&) -> QCoro::Task<ProcessResult> { co_return result; };
  }
  DriveCheck check(std::optional<QString> identity) {
    return QCoro::waitFor(checkDrive(TrashDriveRecord{QStringLiteral("e1"), QStringLiteral("E:"), identity}));
  }

  FakePlatform platform_;
  bool connected_ = true;
};

TEST_F(WindowsDriveCheck, ReadsTheIdentityWithVolFromTheSystemFolder) {
  volAnswers(exited(0, " Volume Serial Number is 1a2b-3c4d\r\n"));
  EXPECT_EQ(QCoro::waitFor(identifyDrive(QStringLiteral("E:"))), QStringLiteral("serial:1A2B-3C4D"));
  ASSERT_EQ(platform_.calls().size(), 1);
  const auto call = platform_.calls().first();
  EXPECT_EQ(call.program, QStringLiteral("C:\\Windows\\System32\\cmd.exe"));
  EXPECT_EQ(call.arguments, QStringList({"/c", "vol", "E:"}));
  EXPECT_EQ(call.timeoutMs, 5000);
}

TEST_F(WindowsDriveCheck, NoIdentityWhenVolFailsTimesOutOrCannotStart) {
  // The first result carries a well-formed serial but exit code 1: output of a failed run must not
  // be used.
  for (const ProcessResult& result : {exited(1, " 1A2B-3C4D"), timedOut(), testing::notStarted(), exited(0, "none")}) {
    volAnswers(result);
    EXPECT_EQ(QCoro::waitFor(identifyDrive(QStringLiteral("E:"))), std::nullopt);
  }
}

TEST_F(WindowsDriveCheck, RootsCmdWouldActOnAreNeverHandedToIt) {
  volAnswers(exited(0, "1A2B-3C4D"));
  // The roots hold characters that cmd.exe interprets, such as &, | and %, or are not a bare
  // drive, like "E:\\" with its backslash. They are turned down before a process starts.
  for (const char* root : {"E: & calc", "\\\\srv\\share&calc", "E:|x", "\\\\srv\\s%PATH%", "E:\\"}) {
    EXPECT_EQ(QCoro::waitFor(identifyDrive(QString::fromUtf8(root))), std::nullopt) << root;
  }
  // Has to stand before the next line, which does run the command: a plain network share is an
  // accepted root.
  EXPECT_TRUE(platform_.calls().isEmpty());
  EXPECT_TRUE(QCoro::waitFor(identifyDrive(QStringLiteral("\\\\nas\\photos"))));
}

TEST_F(WindowsDriveCheck, MissingDifferentOrOk) {
  const QString recorded = QStringLiteral("serial:1A2B-3C4D");
  volAnswers(exited(0, "Volume Serial Number is 1A2B-3C4D"));
  EXPECT_EQ(check(recorded), DriveCheck::ok);

  volAnswers(exited(0, "Volume Serial Number is 9999-0000"));
  EXPECT_EQ(check(recorded), DriveCheck::different);

  volAnswers(timedOut());  // the drive is there and cannot be told apart
  EXPECT_EQ(check(recorded), DriveCheck::ok);

  // The calls so far are counted here because the earlier checks already ran vol; an unchanged
  // count proves that no further run took place.
  const auto runsBefore = platform_.calls().size();
  EXPECT_EQ(check(std::nullopt), DriveCheck::ok);  // nothing to compare: vol is not asked
  EXPECT_EQ(platform_.calls().size(), runsBefore);

  // The scripted answer is still the timeout that gave ok above, so the connection alone turns the
  // result into missing.
  connected_ = false;
  EXPECT_EQ(check(recorded), DriveCheck::missing);
  EXPECT_EQ(toString(DriveCheck::missing), QStringLiteral("DriveCheck.missing"));
}

}  // namespace
}  // namespace zandel
