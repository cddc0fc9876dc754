// A Windows machine for the off-drive rule: the application's data folder on
// C:, photos on other drives, and the answers of "fsutil" (free space of C:)
// and "vol" (drive serials) as the test sets them.
#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

#include "app/fake_platform.h"
#include "wire/photo_dto.h"

namespace zandel::testing {

class OffDriveWorld {
 public:
  static constexpr qint64 kGiB = 1024LL * 1024 * 1024;

  OffDriveWorld();

  // Free bytes fsutil reports for the trash volume; absent: fsutil fails.
  std::optional<qint64> freeBytes;
  // Serial "vol" shows per volume root; a root without one gives no serial.
  QHash<QString, QString> serialByRoot;

  // How many times "vol" ran, and for which roots.
  QStringList volRoots() const;

  FakePlatform platform;
};

PhotoDto photoAt(std::int64_t id, const std::string& path, qint64 sizeBytes = 1000);

}  // namespace zandel::testing
