/*
 * Finds the photos that lie on another volume than the trash and weighs their total size against
 * the free space at the trash. planOffDriveSpace compares volume roots folder by folder and reads
 * the free space only when something is off-drive. The resulting plan answers later questions from
 * these stored values, without probing again.
 */
#include "services/deletion/off_drive_space.h"

#include <QStringList>

#include "services/storage/free_disk_space.h"
#include "services/storage/path_parts.h"
#include "services/storage/volume_roots.h"

namespace zandel {
OffDriveSpacePlan::OffDriveSpacePlan(QList<PhotoDto> photos, QHash<std::int64_t, QString> rootByPhotoId,
                                     std::optional<qint64> freeBytes)
    : photos_(std::move(photos)), rootByPhotoId_(std::move(rootByPhotoId)), freeBytes_(freeBytes) {}

const OffDriveSpacePlan& OffDriveSpacePlan::empty() {
  static const OffDriveSpacePlan plan;
  return plan;
}

std::optional<QString> OffDriveSpacePlan::rootOf(std::int64_t photoId) const {
  const auto it = rootByPhotoId_.constFind(photoId);
  if (it == rootByPhotoId_.cend()) return std::nullopt;
  return *it;
}

qint64 OffDriveSpacePlan::neededBytes() const {
  qint64 total = 0;
  for (const PhotoDto& photo : photos_) total += photo.sizeBytes;
  return total;
}

bool OffDriveSpacePlan::fits() const {
  // Unknown free space counts as fitting, so only a measured shortage makes the plan ask for
  // consent.
  if (photos_.isEmpty() || !freeBytes_) return true;
  // The headroom must stay free on top of the copies; space for exactly the photos' bytes is not
  // enough.
  return *freeBytes_ >= neededBytes() + kHeadroomBytes;
}

QString OffDriveSpacePlan::driveNames() const {
  QStringList names;
  for (const PhotoDto& photo : photos_) {
    const std::optional<QString> root = rootOf(photo.id);
    if (!root) continue;
    const QString name = volumeDisplayName(*root);
    // Several photos on one drive name it once, in order of first appearance.
    if (!names.contains(name)) names << name;
  }
  return names.join(QStringLiteral(", "));
}

QCoro::Task<OffDriveSpacePlan> planOffDriveSpace(QList<PhotoDto> photos) {
  const std::optional<QString> trashLocation = trashLocationForPlatform();
  if (!trashLocation || photos.isEmpty()) co_return OffDriveSpacePlan::empty();
  const std::optional<QString> trashRoot = co_await probeVolumeRoot(*trashLocation);
  if (!trashRoot) co_return OffDriveSpacePlan::empty();

  QHash<QString, std::optional<QString>> rootByFolder;
  QList<PhotoDto> offDrive;
  QHash<std::int64_t, QString> rootByPhotoId;
  for (const PhotoDto& photo : photos) {
    const QString folder = pathFolder(QString::fromStdString(photo.path));
    auto known = rootByFolder.constFind(folder);
    // Each folder is probed once, failed probes included: 200 photos in 3 folders cost 3 probes.
    if (known == rootByFolder.cend()) {
      std::optional<QString> root = co_await probeVolumeRoot(folder);
      known = rootByFolder.insert(folder, std::move(root));
    }
    const std::optional<QString>& root = *known;
    // A photo whose root cannot be read is treated like one on the trash's volume and stays out of
    // the plan.
    if (!root || isSameVolume(*root, *trashRoot)) continue;
    offDrive << photo;
    rootByPhotoId.insert(photo.id, *root);
  }
  if (offDrive.isEmpty()) co_return OffDriveSpacePlan::empty();
  const std::optional<qint64> freeBytes = co_await FreeDiskSpace::forPath(*trashLocation);
  co_return OffDriveSpacePlan(std::move(offDrive), std::move(rootByPhotoId), freeBytes);
}

}  // namespace zandel
