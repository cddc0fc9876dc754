/*
 * Turns paths into volume roots, plain strings that the naming and comparing functions then take.
 * On Windows the root comes from the path's spelling at once; elsewhere the mount point is looked
 * up on a separate small pool, because that lookup can hang.
 */
#include "services/storage/volume_roots.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QThreadPool>

#include "services/storage/app_paths.h"
#include "services/core/off_thread.h"
#include "services/platform/platform.h"

namespace zandel {

std::optional<QString> trashLocationForPlatform() {
  const Platform& platform = Platform::instance();
  if (platform.isWindows()) {
    if (auto appData = platform.environment(QStringLiteral("APPDATA"))) return appData;
    return platform.environment(QStringLiteral("USERPROFILE"));
  }
  const QString supportRoot = AppPaths::supportRoot();
  if (supportRoot.isEmpty()) return std::nullopt;
  return supportRoot;
}

std::optional<QString> windowsVolumeRoot(const QString& path) {
  static const QRegularExpression driveLetter(QStringLiteral("^([A-Za-z]):"));
  // Takes either slash and repeated ones between server and share: "//nas//photos/a.jpg" captures
  // "nas" and "photos", which are joined again with backslashes.
  static const QRegularExpression share(QStringLiteral(R"(^[\\/]{2}([^\\/]+)[\\/]+([^\\/]+))"));
  if (const auto match = driveLetter.match(path); match.hasMatch()) return match.captured(1).toUpper() + u':';
  if (const auto match = share.match(path); match.hasMatch()) {
    return QStringLiteral("\\\\") + match.captured(1) + u'\\' + match.captured(2);
  }
  return std::nullopt;
}

QCoro::Task<std::optional<QString>> probeVolumeRoot(QString path) {
  if (Platform::instance().isWindows()) co_return windowsVolumeRoot(path);
  // The lambda holds its own copy of the path because it runs on another thread.
  auto lookup = onWorkerThread([path] { return Platform::instance().mountPointOf(path); }, volumeQueryPool());
  co_return co_await std::move(lookup);
}

QString volumeDisplayName(const QString& root) {
  static const QRegularExpression driveLetter(QStringLiteral("^[A-Za-z]:$"));
  if (root.startsWith(QStringLiteral("\\\\")) || driveLetter.match(root).hasMatch()) return root;
  // Trailing slashes would leave an empty last component: "/mnt/usb/" is cut to "/mnt/usb" and
  // shown as "usb". "/" keeps its one character, has no last component and is shown as it is.
  QString trimmed = root;
  while (trimmed.size() > 1 && trimmed.endsWith(u'/')) trimmed.chop(1);
  const QString base = QFileInfo(trimmed).fileName();
  return base.isEmpty() ? root : base;
}

bool isSameVolume(const QString& rootA, const QString& rootB) {
  return rootA.compare(rootB, Platform::instance().pathCaseSensitivity()) == 0;
}

QThreadPool* volumeQueryPool() {
  // Never destroyed: its destructor would wait for a query that hangs.
  static QThreadPool* pool = [] {
    auto* created = new QThreadPool;
    // At most four lookups run at once; further ones queue until a thread is free.
    created->setMaxThreadCount(4);
    return created;
  }();
  return pool;
}

}  // namespace zandel
