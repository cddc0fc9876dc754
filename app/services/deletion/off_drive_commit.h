// What a commit must know before it deletes anything: whether it may go on,
// which off-drive photos are deleted for good under which consent, and the
// identity of each volume the off-drive copies come from.
#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "services/deletion/off_drive_space.h"
#include "services/deletion/permanent_delete_consent.h"

namespace zandel {

struct OffDriveCommitPlan {
  // The off-drive photos do not fit and the person did not consent: the
  // commit must stop before anything is deleted.
  bool held = false;
  OffDriveSpacePlan space;
  // The consent under which the off-drive photos are deleted for good; when
  // present it covers every photo of `space`.
  ConsentPtr consent;
  // Drive identity of each volume root ("serial:…", absent when unreadable);
  // filled only when the off-drive photos go to the trash.
  QHash<QString, std::optional<QString>> identityByRoot;

  // The shared plan of a commit with nothing off-drive.
  static const OffDriveCommitPlan& nothingOffDrive();
};

// Asks the person to delete photos for good that do not fit; answers null
// when they decline or the screen is gone.
using ConfirmPermanentDelete = std::function<QCoro::Task<ConsentPtr>(OffDriveSpacePlan space)>;

// Plans the off-drive part of a commit of `photos` (those the Recycle Bin
// will not take), in this order: nothing off-drive needs nothing; a passed
// `consent` that covers every off-drive photo is used as it is (delete
// without a copy); photos that fit go to the trash and get their drives'
// identities; otherwise `confirm` is asked, and no consent, or one that
// misses an off-drive photo, holds the commit.
QCoro::Task<OffDriveCommitPlan> prepareOffDriveCommit(QList<PhotoDto> photos, ConfirmPermanentDelete confirm,
                                                      ConsentPtr consent);

}  // namespace zandel
