/*
 * Wraps the Win32 calls in functions that take and return plain types, with window handles passed
 * as void*. Failed queries come back as an empty optional or list, and several other results are
 * ignored. Both monitor queries get their DPI from dpiOfMonitor, and the command line is converted
 * by wideToUtf8. initialiseCom and uninitialiseCom belong on the same thread, around the work that
 * needs COM.
 */
#ifdef _WIN32

#include "win32/win32_host.h"

#include "rules/entry_arguments.h"

#include <dwmapi.h>
#include <objbase.h>
#include <shellapi.h>
#include <shellscalingapi.h>
#include <windows.h>

#include <io.h>

#include <cstdio>
#include <iostream>

namespace zandel::runner::win32 {
namespace {

unsigned dpiOfMonitor(HMONITOR monitor) {
  UINT dpiX = 0;
  UINT dpiY = 0;
  using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  // Looked up at run time, so a system without this library or function still runs the program:
  // dpi then stays 0 and the screen's general DPI below is used.
  HMODULE shcore = LoadLibraryExW(L"Shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  unsigned dpi = 0;
  if (shcore) {
    if (auto fn =
            reinterpret_cast<GetDpiForMonitorFn>(reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))) {
      if (SUCCEEDED(fn(monitor, 0 /* MDT_EFFECTIVE_DPI */, &dpiX, &dpiY))) dpi = dpiX;
    }
    FreeLibrary(shcore);
  }
  if (dpi == 0) {
    HDC screen = GetDC(nullptr);
    dpi = static_cast<unsigned>(GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(nullptr, screen);
  }
  return dpi;
}

}  // namespace

void attachConsole() {
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) openDebugConsole();
}

void openDebugConsole() {
  // AttachConsole also fails when the process already has a console; AllocConsole then fails as
  // well, and the streams stay as they are.
  if (!AllocConsole()) return;
  FILE* unused = nullptr;
  if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
  if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
  std::ios::sync_with_stdio();
}

void initialiseCom() { (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

void uninitialiseCom() { CoUninitialize(); }

std::vector<std::string> entryArgumentsFromCommandLine(const wchar_t* commandLine) {
  int count = 0;
  LPWSTR* split = CommandLineToArgvW(commandLine, &count);
  if (split == nullptr) return {};
  std::vector<std::string> arguments;
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide text is UTF-16");
  for (int i = 1; i < count; ++i) arguments.push_back(wideToUtf8(reinterpret_cast<const char16_t*>(split[i])));
  // The pointers and their texts share one block, so a single LocalFree releases them, after each
  // argument has been copied.
  LocalFree(split);
  return arguments;
}

std::vector<std::string> collectEntryArguments() { return entryArgumentsFromCommandLine(GetCommandLineW()); }

std::optional<PrimaryMonitor> primaryMonitor() {
  HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  // GetMonitorInfoW fails unless the structure's size is filled in first.
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(monitor, &info)) return std::nullopt;
  return PrimaryMonitor{static_cast<int>(info.rcWork.right - info.rcWork.left),
                        static_cast<int>(info.rcWork.bottom - info.rcWork.top), dpiOfMonitor(monitor)};
}

std::optional<unsigned long> appsUseLightTheme() {
  DWORD value = 0;
  // Passed in as the buffer's capacity. The type flag turns a value that is not a DWORD into an
  // error, hence nullopt.
  DWORD size = sizeof(value);
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                   L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

void setImmersiveDarkMode(void* window, bool dark) {
  const BOOL value = dark ? TRUE : FALSE;
  constexpr DWORD kImmersiveDarkMode = 20;
  (void)DwmSetWindowAttribute(static_cast<HWND>(window), kImmersiveDarkMode, &value, sizeof(value));
}

PixelSize minimumTrackSizeFor(void* window) {
  HMONITOR monitor = MonitorFromWindow(static_cast<HWND>(window), MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  // Stays empty when the monitor cannot be queried, and the minimum is then not lowered.
  std::optional<PixelSize> workArea;
  if (GetMonitorInfoW(monitor, &info)) {
    workArea = PixelSize{static_cast<int>(info.rcWork.right - info.rcWork.left),
                         static_cast<int>(info.rcWork.bottom - info.rcWork.top)};
  }
  return minimumTrackSize(dpiOfMonitor(monitor), workArea);
}

void bringToForeground(void* window) {
  HWND hwnd = static_cast<HWND>(window);
  HWND foreground = GetForegroundWindow();
  if (foreground && foreground != hwnd) {
    const DWORD foregroundThread = GetWindowThreadProcessId(foreground, nullptr);
    const DWORD ownThread = GetCurrentThreadId();
    // Windows restricts which process may take the foreground. Sharing input state with the thread
    // that owns it lets the request through; the detach follows at once, so the two threads' input
    // does not stay tied together.
    if (foregroundThread != 0 && foregroundThread != ownThread) {
      AttachThreadInput(ownThread, foregroundThread, TRUE);
      SetForegroundWindow(hwnd);
      AttachThreadInput(ownThread, foregroundThread, FALSE);
    } else {
      SetForegroundWindow(hwnd);
    }
  }
  BringWindowToTop(hwnd);
}

}  // namespace zandel::runner::win32

#endif
