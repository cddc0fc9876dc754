/*
 * Sets up a fake Windows machine whose program runs are answered from fields that a test may
 * change between commits, since they are read at each run.
 */
#include "app/services/deletion/off_drive_world.h"

namespace zandel::testing {

OffDriveWorld::OffDriveWorld() {
  platform.pretendWindows();
  platform.environmentValues.insert(QStringLiteral("APPDATA"), QStringLiteral("C:\\Users\\pat\\AppData\\Roaming"));
  // The handler keeps `this`, so the object must stay at the address where it was constructed.
  platform.onRun = [this](const FakePlatform::Call& call) -> QCoro::Task<ProcessResult> {
    if (call.program.endsWith(QStringLiteral("fsutil.exe"))) {
      if (!freeBytes) co_return exited(1);
      co_return exited(0, "Total free bytes                :  " + QByteArray::number(*freeBytes) + " (some GB)\r\n");
    }
    // Three arguments mark the "vol" query, with the volume root as the last; volRoots() relies on
    // the same test.
    if (call.program.endsWith(QStringLiteral("cmd.exe")) && call.arguments.size() == 3) {
      const QString serial = serialByRoot.value(call.arguments[2]);
      if (serial.isEmpty()) co_return exited(1);
      co_return exited(0, " Volume in drive is PHOTOS\r\n Volume Serial Number is " + serial.toUtf8() + "\r\n");
    }
    // Other programs count as not started.
    co_return notStarted();
  };
}

QStringList OffDriveWorld::volRoots() const {
  QStringList roots;
  for (const FakePlatform::Call& call : platform.calls()) {
    if (call.program.endsWith(QStringLiteral("cmd.exe")) && call.arguments.size() == 3) roots << call.arguments[2];
  }
  return roots;
}

PhotoDto photoAt(std::int64_t id, const std::string& path, qint64 sizeBytes) {
  return PhotoDto{.id = id, .path = path, .sizeBytes = sizeBytes};
}

}  // namespace zandel::testing
