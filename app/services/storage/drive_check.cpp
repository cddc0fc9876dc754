/*
 * Tells whether a recorded drive is connected and still the same one. checkDrive first asks
 * whether the root is connected, then has identifyDrive read the current identity and compares it
 * with the recorded one. That identity comes from the "vol" command on Windows and from a
 * filesystem query elsewhere. Connection and filesystem queries run on the volume query pool, away
 * from the calling thread.
 */
#include "services/storage/drive_check.h"

#include <QDebug>
#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>

#include "services/core/off_thread.h"
#include "services/platform/platform.h"
#include "services/storage/volume_roots.h"

namespace zandel {
namespace {

// "vol" runs inside cmd, which would act on & | < > ^ % and friends in its
// argument; only a plain drive letter or share root is handed over.
bool isSafeForCmd(const QString& root) {
  // "E:" passes, but "E:\" and "E:\Photos" do not, since nothing may follow the colon. A share
  // must be exactly server and share name, as in "\\server\photos", with no trailing backslash.
  static const QRegularExpression driveLetter(QStringLiteral("^[A-Za-z]:$"));
  static const QRegularExpression share(QStringLiteral(R"(^\\\\[^\\/&|<>^%!"(),;=\r\n]+\\[^\\/&|<>^%!"(),;=\r\n]+$)"));
  return driveLetter.match(root).hasMatch() || share.match(root).hasMatch();
}

QCoro::Task<std::optional<QString>> identifyWithVol(QString root) {
  const QString cmd = Platform::instance().systemTool(QStringLiteral("cmd.exe"));
  if (cmd.isEmpty() || !isSafeForCmd(root)) co_return std::nullopt;
  // Arguments built before the co_await: GCC 12 miscompiles a braced list
  // of string literals inside a co_await expression.
  const QStringList arguments{QStringLiteral("/c"), QStringLiteral("vol"), root};
  const ProcessResult result =
      co_await Platform::instance().run(cmd, arguments, static_cast<int>(kVolTimeLimit.count()));
  if (!result.ok()) co_return std::nullopt;
  const auto serial = parseVolSerial(QStringDecoder(QStringDecoder::System).decode(result.standardOutput));
  if (!serial) co_return std::nullopt;
  co_return QStringLiteral("serial:") + *serial;
}

QCoro::Task<std::optional<QString>> identifyFromFilesystem(QString root) {
  auto lookup = onWorkerThread([root] { return Platform::instance().filesystemIdentity(root); }, volumeQueryPool());
  const auto answer = co_await awaitWithin(std::move(lookup), kVolTimeLimit);
  // The outer optional is empty when the time limit passed, the inner one when the filesystem has
  // no identity to give; callers see both as absent.
  co_return answer ? *answer : std::nullopt;
}

}  // namespace

QString toString(DriveCheck check) {
  switch (check) {
    case DriveCheck::ok:
      return QStringLiteral("DriveCheck.ok");
    case DriveCheck::missing:
      return QStringLiteral("DriveCheck.missing");
    case DriveCheck::different:
      return QStringLiteral("DriveCheck.different");
  }
  return {};
}

std::optional<QString> parseVolSerial(const QString& output) {
  // Matching the shape rather than the words works whatever language "vol" answers in. "1a2b-3c4d"
  // gives "1A2B-3C4D", while "12345-6789" does not match because of the word boundaries.
  static const QRegularExpression serial(QStringLiteral(R"(\b([0-9A-Fa-f]{4}-[0-9A-Fa-f]{4})\b)"));
  const auto match = serial.match(output);
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1).toUpper();
}

QCoro::Task<std::optional<QString>> identifyDrive(QString root) {
  try {
    // Awaited inside the try, so an exception thrown during either lookup reaches the catch below
    // and becomes an absent identity.
    if (Platform::instance().isWindows()) co_return co_await identifyWithVol(std::move(root));
    co_return co_await identifyFromFilesystem(std::move(root));
  } catch (...) {
    co_return std::nullopt;
  }
}

QCoro::Task<DriveCheck> checkDrive(TrashDriveRecord record) {
  const QString root = record.root;
  auto lookup = onWorkerThread([root] { return Platform::instance().isVolumeConnected(root); }, volumeQueryPool());
  const bool connected = co_await std::move(lookup);
  if (!connected) co_return DriveCheck::missing;
  if (!record.identity) co_return DriveCheck::ok;
  const auto current = co_await identifyDrive(record.root);
  // An unreadable identity proves nothing about the drive, so a connected root is enough for ok.
  if (!current) co_return DriveCheck::ok;
  co_return *current == *record.identity ? DriveCheck::ok : DriveCheck::different;
}

}  // namespace zandel
