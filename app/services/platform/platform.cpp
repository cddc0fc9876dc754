#include "services/platform/platform.h"

#include <QFileInfo>

namespace zandel {
namespace {
Platform*& overrideSlot() {
  static Platform* platform = nullptr;
  return platform;
}
}  // namespace

Platform& Platform::instance() {
  if (auto* p = overrideSlot()) return *p;
  // Never destroyed: a volume query still running on its own pool (which is
  // never waited for) may ask it while the process ends.
  static Platform* const native = makeNativePlatform().release();
  return *native;
}

QString Platform::systemTool(const QString& fileName) const {
  QString folder = systemFolder();
  if (folder.isEmpty()) return {};
  while (folder.endsWith(u'\\') || folder.endsWith(u'/')) folder.chop(1);
  return folder + u'\\' + fileName;
}

bool Platform::renameWithoutReplacing(const QString& from, const QString& to) { return QFile::rename(from, to); }

bool Platform::syncFolder(const QString&) { return true; }

void Platform::forgetCachedContents(QFile&) {}

bool Platform::isVolumeConnected(const QString& root) const { return QFileInfo(root).isDir(); }

std::optional<QString> Platform::mountPointOf(const QString&) const { return std::nullopt; }

std::optional<QString> Platform::filesystemIdentity(const QString&) const { return std::nullopt; }

std::optional<qint64> Platform::filesystemFreeBytes(const QString&) const { return std::nullopt; }

void Platform::setInstanceForTesting(Platform* platform) { overrideSlot() = platform; }

}  // namespace zandel
