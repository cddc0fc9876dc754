#include "services/deletion/off_drive_commit.h"

#include <QStringList>

#include "services/storage/drive_check.h"

namespace zandel {
namespace {

bool coversAll(const ConsentPtr& consent, const OffDriveSpacePlan& space) {
  if (!consent) return false;
  for (const PhotoDto& photo : space.photos()) {
    if (!consent->covers(photo.id)) return false;
  }
  return true;
}

}  // namespace

const OffDriveCommitPlan& OffDriveCommitPlan::nothingOffDrive() {
  static const OffDriveCommitPlan plan;
  return plan;
}

QCoro::Task<OffDriveCommitPlan> prepareOffDriveCommit(QList<PhotoDto> photos, ConfirmPermanentDelete confirm,
                                                      ConsentPtr consent) {
  OffDriveSpacePlan space = co_await planOffDriveSpace(std::move(photos));
  if (space.photos().isEmpty()) co_return OffDriveCommitPlan::nothingOffDrive();

  // A consent given for an earlier plan counts only while it still covers
  // every off-drive photo.
  if (coversAll(consent, space)) co_return OffDriveCommitPlan{false, std::move(space), std::move(consent), {}};

  if (space.fits()) {
    QHash<QString, std::optional<QString>> identityByRoot;
    QStringList roots;
    for (const PhotoDto& photo : space.photos()) {
      const QString root = *space.rootOf(photo.id);
      if (!roots.contains(root)) roots << root;
    }
    // One root after the other: each may start a child process.
    for (const QString& root : roots) {
      std::optional<QString> identity = co_await identifyDrive(root);
      identityByRoot.insert(root, std::move(identity));
    }
    co_return OffDriveCommitPlan{false, std::move(space), nullptr, std::move(identityByRoot)};
  }

  ConsentPtr given;
  if (confirm) given = co_await confirm(space);
  // Only a consent for every photo that would be lost lets the commit go on.
  if (!coversAll(given, space)) co_return OffDriveCommitPlan{true, std::move(space), nullptr, {}};
  co_return OffDriveCommitPlan{false, std::move(space), std::move(given), {}};
}

}  // namespace zandel
