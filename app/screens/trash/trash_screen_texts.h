// What the trash screen writes and decides, apart from its widgets.
#pragma once

#include <QString>

#include <vector>

#include "wire/trash_entry_dto.h"

namespace zandel {

class AppLocalizations;

// "yyyy-MM-dd HH:mm" in local time.
QString formatTrashedAt(qint64 unixSeconds);

// The drive a path lies on, for the drive dialog: the first part of the path
// ("E:" for a path on drive E), or the volume name under "/Volumes/".
QString trashDriveName(const QString& path);

// The empty-trash dialog's text and confirm label for the listed entries.
struct EmptyTrashTexts {
  QString body;
  QString confirmLabel;
};
EmptyTrashTexts emptyTrashTexts(const AppLocalizations& l10n, const std::vector<TrashEntryDto>& entries);

// Whether the restore control must shrink to an icon: its label plus 50 px
// would take more than 40 % of the row.
bool compactRestoreControl(int labelWidth, int rowWidth);

}  // namespace zandel
