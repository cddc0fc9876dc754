// Windows: the platform the product ships for.
#ifdef _WIN32

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QOperatingSystemVersion>
#include <QProcess>
#include <QSysInfo>

#include <io.h>
#include <windows.h>

// After windows.h, which it relies on.
#include <psapi.h>

#include <cstring>
#include <vector>

#include "services/platform/native_platform_base.h"
#include "services/platform/platform.h"

namespace zandel {
namespace {

// A REG_SZ value under HKEY_LOCAL_MACHINE; empty when it is missing.
QString machineRegistryText(const wchar_t* subKey, const wchar_t* name) {
  // The first call passes no buffer and only asks for the size in bytes, terminator included.
  // RRF_RT_REG_SZ makes values of other types fail.
  DWORD bytes = 0;
  if (::RegGetValueW(HKEY_LOCAL_MACHINE, subKey, name, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS ||
      bytes == 0) {
    return {};
  }
  // One spare zero guarantees a terminated text. A value of ten letters takes 22 bytes, so the
  // buffer gets 11 + 1 = 12 characters.
  std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
  // `bytes` still holds the size from the first call. Should the value have grown in between, this
  // call fails and the result is empty, not cut off.
  if (::RegGetValueW(HKEY_LOCAL_MACHINE, subKey, name, RRF_RT_REG_SZ, nullptr, buffer.data(), &bytes) !=
      ERROR_SUCCESS) {
    return {};
  }
  return QString::fromWCharArray(buffer.data());
}

// Each caller takes a fresh reading, so level and state asked one after the other may come from
// different moments.
std::optional<SYSTEM_POWER_STATUS> powerStatus() {
  SYSTEM_POWER_STATUS status{};
  if (!::GetSystemPowerStatus(&status)) return std::nullopt;
  return status;
}

// BatteryFlag 128: no system battery; 255: the status is unknown.
bool hasBattery(const SYSTEM_POWER_STATUS& status) { return status.BatteryFlag != 128 && status.BatteryFlag != 255; }

// The wide-character calls get native separators and UTF-16 paths; the Qt calls take the paths as
// they are.
class WindowsPlatform final : public NativePlatformBase {
 public:
  // The system's "show animations in Windows" setting.
  QCoro::Task<std::optional<bool>> animationsEnabled() override {
    BOOL enabled = TRUE;
    if (!SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &enabled, 0)) co_return std::nullopt;
    co_return enabled != FALSE;
  }

 public:
  QString osName() const override { return QStringLiteral("windows"); }
  Qt::CaseSensitivity pathCaseSensitivity() const override { return Qt::CaseInsensitive; }

  // _commit() is the C runtime's fsync(): it writes out what the system holds, so Qt's buffer has
  // to be flushed first.
  bool syncToDisk(QFileDevice& file) override { return file.flush() && ::_commit(file.handle()) == 0; }

  bool replaceFile(const QString& from, const QString& to) override {
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    // Write-through makes the call return only once the move is on the disk. Copying is not
    // allowed by the flags, so a move to another volume fails.
    return ::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }

  bool renameWithoutReplacing(const QString& from, const QString& to) override {
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    // Without the replace flag the call itself fails on an existing target, which leaves no gap
    // between a check and the rename.
    return ::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
  }

  QString systemFolder() const override {
    wchar_t buffer[MAX_PATH + 1] = {};
    const UINT length = ::GetSystemDirectoryW(buffer, MAX_PATH);
    // On success the length excludes the terminator. When the buffer is too small the call returns
    // the size it needs, which is above MAX_PATH; 0 means failure. The empty result makes
    // systemTool() return an empty path too.
    if (length == 0 || length > MAX_PATH) return {};
    return QString::fromWCharArray(buffer, static_cast<qsizetype>(length));
  }

  // "E:" alone names the current folder on drive E; the root is "E:\".
  bool isVolumeConnected(const QString& root) const override {
    QString path = QDir::toNativeSeparators(root);
    // "E:" and "E:/" both end up as "E:\".
    if (!path.endsWith(u'\\')) path += u'\\';
    return QFileInfo(path).isDir();
  }

  std::optional<DeviceFacts> deviceFacts() const override {
    const wchar_t* key = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    // On Windows the micro version is the build number.
    const int build = QOperatingSystemVersion::current().microVersion();
    DeviceFacts facts;
    facts.model = windowsDeviceModel(machineRegistryText(key, L"ProductName"), build);
    facts.osDetail = windowsOsDetail(machineRegistryText(key, L"DisplayVersion"), build);
    ULONGLONG installedKib = 0;
    // The call reports KiB already; if it fails, totalRamKib keeps its initial value and the other
    // facts still count.
    if (::GetPhysicallyInstalledSystemMemory(&installedKib)) facts.totalRamKib = static_cast<qint64>(installedKib);
    // Windows splits machines with more than 64 logical processors into groups, so all groups are
    // counted together. The call returns 0 on failure.
    facts.logicalProcessors = static_cast<int>(::GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
    if (facts.logicalProcessors < 1) return std::nullopt;
    return facts;
  }

  std::optional<int> batteryLevel() const override {
    const auto status = powerStatus();
    // The percentage is 255 when the charge is unknown.
    if (!status || !hasBattery(*status) || status->BatteryLifePercent > 100) return std::nullopt;
    return static_cast<int>(status->BatteryLifePercent);
  }

  std::optional<BatteryState> batteryState() const override {
    const auto status = powerStatus();
    // This must come before the bit test below: 255 (unknown) has bit 8 set as well and would pass
    // for charging.
    if (!status || !hasBattery(*status)) return std::nullopt;
    // The flags combine, so the bit is tested instead of the whole value: 9 is a high charge (1)
    // that is also charging (8).
    if (status->BatteryFlag & 8) return BatteryState::charging;
    if (status->ACLineStatus == 0) return BatteryState::discharging;
    if (status->ACLineStatus == 1) {
      // On mains power and not charging: full at exactly 100 percent, otherwise merely connected.
      return status->BatteryLifePercent == 100 ? BatteryState::full : BatteryState::connectedNotCharging;
    }
    // ACLineStatus is 255 when the system does not know whether mains power is connected.
    return BatteryState::unknown;
  }

  std::optional<bool> batterySaver() const override {
    const auto status = powerStatus();
    if (!status) return std::nullopt;
    // The fourth byte: SystemStatusFlag in current SDKs, Reserved1 in older
    // headers; 1 while the battery saver is on.
    BYTE head[4] = {};
    // Copying by position avoids the field's name, which differs between headers.
    std::memcpy(head, &*status, sizeof(head));
    return head[3] == 1;
  }

  std::optional<ProcessMemory> processMemory() const override {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    // The K32 name is exported by kernel32 itself, so psapi need not be linked.
    if (!::K32GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters))) return std::nullopt;
    return ProcessMemory{static_cast<qint64>(counters.WorkingSetSize),
                         static_cast<qint64>(counters.PeakWorkingSetSize)};
  }
};

}  // namespace

std::unique_ptr<Platform> makeNativePlatform() { return std::make_unique<WindowsPlatform>(); }

}  // namespace zandel

#endif
