// Texts of the commit road that are put together from several messages.
#pragma once

#include <QString>

#include "services/app_info/package_info.h"
#include "services/deletion/committed_delete.h"

namespace zandel {

class AppLocalizations;

// Every message that names the application gets this name.

// The result of a commit: one sentence per kind of destination with its count,
// the system trash before the application's trash, joined by single spaces.
QString commitSnackbarText(const AppLocalizations& texts, const CommittedDeletes& entries);

// Whether the result message offers Undo: something went to a trash.
bool commitCanBeUndone(const CommittedDeletes& entries);

}  // namespace zandel
