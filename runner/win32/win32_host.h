// What the Windows program asks of the system, without Qt: the console, COM,
// the command line, the primary monitor, the title bar's dark mode, the
// minimum track size and the foreground. Built only for Windows (and by the
// cross-compiled lane that tests it under Wine).
#pragma once

#ifdef _WIN32

#include <optional>
#include <string>
#include <vector>

#include "rules/window_geometry.h"

namespace zandel::runner::win32 {

// Attaches to the parent's console; without one, opens a console of its own
// when a debugger is present.
void attachConsole();
// A new console with the C runtime's standard output and error on it.
void openDebugConsole();

// COM for this thread as a single-threaded apartment (the result is ignored).
void initialiseCom();
void uninitialiseCom();

// The process's command line split by the system's rules, without argument 0.
std::vector<std::string> collectEntryArguments();
// The same for a given command line (the first argument is the program); an
// argument holding an unpaired surrogate becomes "".
std::vector<std::string> entryArgumentsFromCommandLine(const wchar_t* commandLine);

struct PrimaryMonitor {
  int workWidth = 0;  // physical pixels
  int workHeight = 0;
  unsigned dpi = 96;
};
// The monitor that holds the point (0, 0).
std::optional<PrimaryMonitor> primaryMonitor();

// The current user's AppsUseLightTheme; nothing when missing or not a number.
std::optional<unsigned long> appsUseLightTheme();
// Sets the window manager's immersive dark-mode attribute (20).
void setImmersiveDarkMode(void* window, bool dark);

// The minimum track size for a window on its monitor (physical pixels).
PixelSize minimumTrackSizeFor(void* window);

// Shows nothing; brings an already shown window to the foreground, also when
// another program's window is in front.
void bringToForeground(void* window);

}  // namespace zandel::runner::win32

#endif
