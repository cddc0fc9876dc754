/*
 * Judges a path by its text alone, without a look at the disk, so a match is only a hint.
 */
#include "utils/cloud_path.h"

#include <QRegularExpression>

namespace zandel {
namespace {

QString normalised(const QString& path) {
  QString out = path.toLower();
  out.replace(u'\\', u'/');
  return out;
}

}  // namespace

std::optional<QString> cloudProviderName(const QString& path) {
  // The Google Drive desktop client mounts "My Drive" at the top of a drive letter.
  static const QRegularExpression myDrive(QStringLiteral("^[a-z]:/my drive(/|$)"));
  const QString p = normalised(path);
  // Matches anywhere in the path, so "D:\OneDrive - Work\a" counts. The first hit wins when a path
  // names two clients.
  if (p.contains(QLatin1String("onedrive"))) return QStringLiteral("OneDrive");
  if (p.contains(QLatin1String("dropbox"))) return QStringLiteral("Dropbox");
  if (p.contains(QLatin1String("google drive")) || p.contains(QLatin1String("googledrive"))) {
    return QStringLiteral("Google Drive");
  }
  // "G:\My Drive\x" is tested as "g:/my drive/x" and matches; "g:/my drives" does not.
  if (myDrive.match(p).hasMatch()) return QStringLiteral("Google Drive");
  if (p.contains(QLatin1String("icloud")) || p.contains(QLatin1String("/mobile documents/com~apple~clouddocs"))) {
    return QStringLiteral("iCloud Drive");
  }
  return std::nullopt;
}

bool looksLikeCloudSyncedPath(const QString& path) {
  // macOS keeps synced folders under Library/CloudStorage, so a client with no name above still
  // counts.
  return cloudProviderName(path).has_value() || normalised(path).contains(QLatin1String("/library/cloudstorage/"));
}

}  // namespace zandel
