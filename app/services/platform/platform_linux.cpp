// Linux (and other POSIX systems): the platform the project is developed and tested on.
#ifndef _WIN32

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QSysInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

#include "services/platform/linux_facts.h"
#include "services/platform/mount_table.h"
#include "services/platform/native_platform_base.h"
#include "services/platform/platform.h"

namespace zandel {
namespace {

// A file that cannot be opened gives the same empty result as an empty file, so callers cannot
// tell the two apart.
QByteArray readWhole(const QString& path) {
  QFile file(path);
  // Files under /proc report size 0, so read to the end instead of by size.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return {};
  return file.readAll();
}

// The table is read anew for each question, so a drive mounted or unmounted since the last call is
// seen.
MountTable currentMounts() { return MountTable::parse(readWhole(QStringLiteral("/proc/self/mountinfo"))); }

// The absolute path with symbolic links resolved as far as it exists: a
// folder that is yet to be created still lies on its existing parent's mount.
QString resolvedPath(const QString& path) {
  QString existing = QDir::cleanPath(QDir::current().absoluteFilePath(path));
  QStringList missing;
  // Climbs until a name exists. With only /media/usb present, /media/usb/new/sub leaves `existing`
  // at /media/usb and `missing` as new, sub. The root is its own parent, so the loop has to stop
  // there. A dangling link counts as missing and keeps its own name.
  while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
    missing.prepend(QFileInfo(existing).fileName());
    existing = QFileInfo(existing).absolutePath();
  }
  QString resolved = QFileInfo(existing).canonicalFilePath();
  // canonicalFilePath() is empty when the path has vanished since the loop looked; the unresolved
  // path is then the best answer left.
  if (resolved.isEmpty()) resolved = existing;
  for (const QString& part : missing) resolved = QDir(resolved).filePath(part);
  return QDir::cleanPath(resolved);
}

// The number of the block device a path names. stat() follows links, so a link in
// /dev/disk/by-uuid gives the device it points at. A mount source that is no device node, such as
// "tmpfs", gives nullopt.
std::optional<dev_t> blockDevice(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISBLK(info.st_mode)) return std::nullopt;
  // st_rdev is the device this node stands for; st_dev would be the filesystem the node itself
  // lies on.
  return info.st_rdev;
}

// Keeps no cached answers: mounts, battery and memory are read from the system at the time of each
// call.
class LinuxPlatform final : public NativePlatformBase {
 public:
  // GNOME's switch (also honoured by other GTK desktops); absent without gsettings.
  QCoro::Task<std::optional<bool>> animationsEnabled() override {
    const QStringList arguments{QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                                QStringLiteral("enable-animations")};
    auto query = run(QStringLiteral("gsettings"), arguments, 2000);
    const ProcessResult result = co_await query;
    // A missing tool, an error exit and a run past the 2000 ms limit all end as "does not say".
    if (!result.ok()) co_return std::nullopt;
    // The tool ends its answer with a line break, which would defeat the comparisons below.
    const QString answer = QString::fromUtf8(result.standardOutput).trimmed();
    if (answer == QLatin1String("true")) co_return true;
    if (answer == QLatin1String("false")) co_return false;
    co_return std::nullopt;
  }

 public:
  QString osName() const override { return QStringLiteral("linux"); }
  Qt::CaseSensitivity pathCaseSensitivity() const override { return Qt::CaseSensitive; }

  // flush() hands Qt's own buffer to the kernel first; fsync() covers only what the kernel already
  // has.
  bool syncToDisk(QFileDevice& file) override { return file.flush() && ::fsync(file.handle()) == 0; }

  bool renameWithoutReplacing(const QString& from, const QString& to) override {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // The kernel checks for the target and renames in one step. Plain rename() would silently
    // replace an existing file.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return true;
    // EINVAL means that the file system does not know the flag, ENOSYS that the kernel lacks the
    // call. Other errors, an existing target among them, are final and must not reach the
    // fallback.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the flag: a hard link fails on an existing name just the same.
    if (::link(source.constData(), target.constData()) != 0) return false;
    ::unlink(source.constData());
    return true;
  }

  bool syncFolder(const QString& folder) override {
    // Opening for reading is enough to sync a folder. O_DIRECTORY refuses anything that is not a
    // folder, and O_CLOEXEC keeps the descriptor out of child processes started meanwhile.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
  }

  void forgetCachedContents(QFile& file) override {
    // Offset 0 with length 0 means the whole file. This is only advice, and pages not yet written
    // to the disk stay cached, so sync the file before calling this. A file that is not open has
    // the handle -1 and is skipped.
    if (file.handle() >= 0) (void)::posix_fadvise(file.handle(), 0, 0, POSIX_FADV_DONTNEED);
  }

  bool replaceFile(const QString& from, const QString& to) override {
    // The target is replaced in one step, so readers see the old file or the new one. Across file
    // systems rename() fails and nothing is copied.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
  }

  // An unmounted drive leaves its empty mount-point folder behind, so a
  // folder alone does not mean the drive is there.
  bool isVolumeConnected(const QString& root) const override {
    // The root must be the mount point itself, as at() matches exactly; a folder further down on a
    // mounted drive does not count.
    return currentMounts().at(root).has_value() && QFileInfo(root).isDir();
  }

  std::optional<QString> mountPointOf(const QString& path) const override {
    // An empty path would otherwise resolve to the current folder and report that folder's mount.
    if (path.isEmpty()) return std::nullopt;
    const auto entry = currentMounts().holding(resolvedPath(path));
    if (!entry) return std::nullopt;
    return entry->mountPoint;
  }

  std::optional<QString> filesystemIdentity(const QString& mountPoint) const override {
    const auto entry = currentMounts().at(mountPoint);
    if (!entry) return std::nullopt;
    // Filesystems such as btrfs report an anonymous device number; their
    // source device is the one the UUID link points at.
    QSet<dev_t> devices{makedev(entry->major, entry->minor)};
    // Both numbers are candidates: the one from the mount table and, where the source is a device
    // node, that node's own. For an ordinary partition they are the same and the set keeps one.
    if (const auto source = blockDevice(entry->source)) devices.insert(*source);
    // The links lead to device nodes, which Qt lists only with QDir::System; QDir::Files alone
    // would find nothing.
    QDirIterator links(QStringLiteral("/dev/disk/by-uuid"), QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    while (links.hasNext()) {
      const QString link = links.next();
      const auto device = blockDevice(link);
      // The link's name is the UUID text. A filesystem mounted as 8:17 matches the link whose
      // target is block device 8:17.
      if (device && devices.contains(*device)) return linux_facts::identityFromUuid(QFileInfo(link).fileName());
    }
    return std::nullopt;
  }

  std::optional<qint64> filesystemFreeBytes(const QString& path) const override {
    struct statvfs info {};
    if (path.isEmpty() || ::statvfs(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
    // f_bavail leaves out the blocks reserved for root and is counted in units of f_frsize, not
    // f_bsize. Widening before the product keeps large disks from overflowing: 1,000,000 blocks of
    // 4096 bytes are 4,096,000,000 bytes, too many for a signed 32-bit number.
    return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
  }

  std::optional<DeviceFacts> deviceFacts() const override {
    DeviceFacts facts;
    facts.model = QSysInfo::prettyProductName();
    facts.osDetail = QStringLiteral("Linux ") + QSysInfo::kernelVersion();
    // Unknown memory is reported as 0 and the other facts are kept, whereas an unknown processor
    // count below drops them all.
    facts.totalRamKib = linux_facts::kibField(readWhole(QStringLiteral("/proc/meminfo")), "MemTotal").value_or(0);
    const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
    if (processors < 1) return std::nullopt;
    facts.logicalProcessors = static_cast<int>(processors);
    return facts;
  }

  std::optional<int> batteryLevel() const override {
    // The result is absent both without a battery and with one whose level is not known.
    const auto battery = linux_facts::systemBattery(kPowerSupplyDir);
    return battery ? battery->level : std::nullopt;
  }

  std::optional<BatteryState> batteryState() const override {
    const auto battery = linux_facts::systemBattery(kPowerSupplyDir);
    return battery ? battery->state : std::nullopt;
  }

  std::optional<ProcessMemory> processMemory() const override {
    // Read once, so that both figures come from the same snapshot.
    const QByteArray status = readWhole(QStringLiteral("/proc/self/status"));
    const auto resident = linux_facts::kibField(status, "VmRSS");
    const auto peak = linux_facts::kibField(status, "VmHWM");
    if (!resident || !peak) return std::nullopt;
    // The fields are in KiB and the result is in bytes: 51,200 KiB become 52,428,800.
    return ProcessMemory{*resident * 1024, *peak * 1024};
  }

 private:
  static inline const QString kPowerSupplyDir = QStringLiteral("/sys/class/power_supply");
};

}  // namespace

std::unique_ptr<Platform> makeNativePlatform() { return std::make_unique<LinuxPlatform>(); }

}  // namespace zandel

#endif
