// The Win32 layer under Wine: the command line as the system splits it and
// its texts as the system converts them.
#ifdef _WIN32

#include "win32/win32_host.h"

#include "rules/entry_arguments.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace zandel::runner::win32 {
namespace {

TEST(Win32HostTest, CommandLineArgumentsAfterTheProgram) {
  EXPECT_TRUE(entryArgumentsFromCommandLine(L"Zandel.exe").empty());
  // Quotes group words and are removed, and the accented letter becomes two UTF-8 bytes.
  EXPECT_EQ(entryArgumentsFromCommandLine(L"\"C:\\Program Files\\Zandel.exe\" --a \"two words\" caf\u00e9"),
            (std::vector<std::string>{"--a", "two words", "caf\xC3\xA9"}));
}

TEST(Win32HostTest, AnUnpairedSurrogateBecomesAnEmptyArgument) {
  // The lone high half sits between b and c. That argument becomes empty but keeps its place, so
  // "d" is still the third.
  const wchar_t line[] = {L'Z', L' ', L'a', L' ', L'b', 0xD83D, L'c', L' ', L'd', 0};
  EXPECT_EQ(entryArgumentsFromCommandLine(line), (std::vector<std::string>{"a", "", "d"}));
  EXPECT_EQ(wideToUtf8(nullptr), "");
  const wchar_t pair[] = {0xD83D, 0xDE00, 0};
  // The cast relies on wchar_t being 16 bits wide on Windows, like char16_t.
  EXPECT_EQ(wideToUtf8(reinterpret_cast<const char16_t*>(pair)), "\xF0\x9F\x98\x80");
}

TEST(Win32HostTest, ThePrimaryMonitorAndTheMinimumTrackSize) {
  const auto monitor = primaryMonitor();
  ASSERT_TRUE(monitor.has_value());
  EXPECT_GT(monitor->workWidth, 0);
  EXPECT_GT(monitor->workHeight, 0);
  const LogicalRect rect = initialWindowGeometry(monitor->workWidth, monitor->workHeight, monitor->dpi);
  // The geometry is in logical pixels, so the physical work width is divided by the scale before
  // comparing.
  EXPECT_LE(rect.width, static_cast<int>(monitor->workWidth / scaleForDpi(monitor->dpi)));
  const PixelSize minimum = minimumTrackSizeFor(GetDesktopWindow());
  // An upper bound and not an exact value, since a small work area lowers the minimum below 1024
  // logical pixels.
  EXPECT_LE(minimum.width, toPhysical(1024, monitor->dpi));
  EXPECT_GT(minimum.width, 0);
}

// Reads the resources of the running test program itself: a null module name means the current
// executable.
TEST(Win32HostTest, TheVersionBlockCarriesTheProjectVersion) {
  wchar_t path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &handle);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block.data()));
  wchar_t* version = nullptr;
  UINT length = 0;
  // The path picks a string table by language and code page, so the resource must be built with
  // that same table. The returned pointer leads into block, which has to stay alive while version
  // is read.
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904e4\\ProductVersion",
                             reinterpret_cast<void**>(&version), &length));
  EXPECT_STREQ(version, L"1.1.0+7");
  EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101)), nullptr);
}

}  // namespace
}  // namespace zandel::runner::win32

#endif
