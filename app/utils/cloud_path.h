// Hints that a folder is kept in sync by a cloud storage client, whose
// online-only files may need downloading before they can be scanned.
#pragma once

#include <QString>

#include <optional>

namespace zandel {

// "OneDrive", "Dropbox", "Google Drive", "iCloud Drive" or nothing.
std::optional<QString> cloudProviderName(const QString& path);
bool looksLikeCloudSyncedPath(const QString& path);

}  // namespace zandel
