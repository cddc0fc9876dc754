// The photos of a commit that lie on another volume than the application's
// trash, and whether their copies fit there.
#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

#include "wire/photo_dto.h"

namespace zandel {

class OffDriveSpacePlan {
 public:
  // Room kept free on the trash volume beyond the copies themselves.
  static constexpr qint64 kHeadroomBytes = 1'073'741'824;

  OffDriveSpacePlan() = default;
  OffDriveSpacePlan(QList<PhotoDto> photos, QHash<std::int64_t, QString> rootByPhotoId,
                    std::optional<qint64> freeBytes);

  // The shared plan with nothing off-drive.
  static const OffDriveSpacePlan& empty();

  // The off-drive photos, in the order of the commit.
  const QList<PhotoDto>& photos() const { return photos_; }
  // The volume root of each off-drive photo's folder.
  const QHash<std::int64_t, QString>& rootByPhotoId() const { return rootByPhotoId_; }
  std::optional<QString> rootOf(std::int64_t photoId) const;
  // Free bytes on the trash volume; absent when they could not be read.
  std::optional<qint64> freeBytes() const { return freeBytes_; }

  // The total size of the photos.
  qint64 neededBytes() const;
  // Whether the copies fit: nothing off-drive, free space unknown, or at
  // least the needed bytes plus 1 GiB free.
  bool fits() const;
  // The shown names of the photos' volumes, each once in order of first
  // appearance, joined with ", ".
  QString driveNames() const;

 private:
  QList<PhotoDto> photos_;
  QHash<std::int64_t, QString> rootByPhotoId_;
  std::optional<qint64> freeBytes_;
};

// Picks the photos whose folder lies on another volume than the trash
// location and measures the free space there. No trash location, no volume
// root for it, or no photo on another volume give the empty plan; a photo
// whose folder has no volume root stays out. The callers pass only photos the
// Recycle Bin will not take.
QCoro::Task<OffDriveSpacePlan> planOffDriveSpace(QList<PhotoDto> photos);

}  // namespace zandel
