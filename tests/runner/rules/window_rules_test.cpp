// Plain rules of the runner; this file also builds for Windows and runs
// under Wine in the cross-compiled lane.
#include <gtest/gtest.h>

#include "rules/entry_arguments.h"
#include "rules/title_bar_rule.h"
#include "rules/window_geometry.h"

namespace zandel::runner {
namespace {

// The work area is in physical pixels, the expected rectangle in logical ones, as x, y, width and
// height.
struct GeometryCase {
  int workWidth;
  int workHeight;
  unsigned dpi;
  LogicalRect expected;
};

// The expected sizes are 70 % of the logical work area, kept between 1024x700 and 1600x1000, then
// cut to the work area and centred. For 3840x2110 at 192 DPI the logical area is 1920x1055, giving
// 1344x738 with the fraction dropped, at x = (1920 - 1344) / 2 = 288 and y = 158. For 1280x680, 70
// % would be 896 wide, so the minimum of 1024 applies, and the height stops at 680.
TEST(WindowGeometryTest, FirstWindowFromTheWorkArea) {
  const GeometryCase cases[] = {
      {1920, 1040, 96, {288, 156, 1344, 728}}, {3840, 2110, 192, {288, 158, 1344, 738}},
      {1280, 680, 96, {128, 0, 1024, 680}},    {2560, 1600, 96, {480, 300, 1600, 1000}},
      {900, 700, 96, {0, 0, 900, 700}},        // narrower than the minimum: as wide as the work area
      {1920, 1040, 0, {288, 156, 1344, 728}},  // a DPI that reads as 0 counts as 96
  };
  for (const GeometryCase& c : cases) {
    EXPECT_EQ(initialWindowGeometry(c.workWidth, c.workHeight, c.dpi), c.expected)
        << c.workWidth << "x" << c.workHeight << " at " << c.dpi;
  }
  // Created in physical pixels at scale 2.
  EXPECT_EQ(toPhysical(1344, 192), 2688);
  EXPECT_EQ(toPhysical(738, 192), 1476);
  EXPECT_EQ(toPhysical(288, 192), 576);
  EXPECT_EQ(toPhysical(158, 192), 316);
}

TEST(WindowGeometryTest, MinimumTrackSizeNeverExceedsTheWorkArea) {
  // The minimum of 1024x700 logical pixels scales with the DPI: at 144 the factor is 1.5, giving
  // 1536x1050. At 192 it would be 2048x1400, which a 1920x1040 work area lowers in both
  // directions.
  EXPECT_EQ(minimumTrackSize(144, PixelSize{2560, 1400}), (PixelSize{1536, 1050}));
  EXPECT_EQ(minimumTrackSize(96, PixelSize{1366, 728}), (PixelSize{1024, 700}));
  EXPECT_EQ(minimumTrackSize(192, PixelSize{1920, 1040}), (PixelSize{1920, 1040}));
  EXPECT_EQ(minimumTrackSize(192, std::nullopt), (PixelSize{2048, 1400})) << "unknown monitor: unlowered";
}

TEST(EntryArgumentsTest, ArgumentsAfterTheProgramInvalidTextBecomesEmpty) {
  const char* none[] = {"Zandel"};
  EXPECT_TRUE(entryArgumentsFromArgv(1, none).empty());
  // The invalid texts are a cut-off two-byte sequence, an encoded surrogate and an overlong form.
  // Each leaves an empty string in its place, so later arguments keep their positions.
  const char* some[] = {"Zandel",       "--flag",   "fotos \xC3\xA9t\xC3\xA9", "bad \xC3",
                        "\xED\xA0\x80", "\xC0\xAF", "\xF0\x9F\x98\x80"};
  EXPECT_EQ(entryArgumentsFromArgv(7, some),
            (std::vector<std::string>{"--flag", "fotos \xC3\xA9t\xC3\xA9", "", "", "", "\xF0\x9F\x98\x80"}));
}

TEST(EntryArgumentsTest, WideTextWithAnUnpairedSurrogateBecomesEmpty) {
  EXPECT_EQ(wideToUtf8(nullptr), "");
  EXPECT_EQ(wideToUtf8(u"caf\u00e9"), "caf\xC3\xA9");
  EXPECT_EQ(wideToUtf8(u"\xD83D\xDE00"), "\xF0\x9F\x98\x80");
  // The high half is followed by a plain letter, so the whole text is dropped, not just the bad
  // unit.
  const char16_t lone[] = {u'a', 0xD83D, u'b', 0};
  EXPECT_EQ(wideToUtf8(lone), "");
  const char16_t trailing[] = {0xDE00, 0};
  EXPECT_EQ(wideToUtf8(trailing), "");
}

TEST(TitleBarRuleTest, CallsAndColours) {
  // The first flag of the pair says whether the argument was a bool, the second holds its value.
  // Without a bool there is no override, whatever the second flag says.
  EXPECT_EQ(decideTitleBarCall("setTitleBarDark", {true, true}).override, std::optional<bool>(true));
  EXPECT_EQ(decideTitleBarCall("setTitleBarDark", {true, false}).override, std::optional<bool>(false));
  EXPECT_EQ(decideTitleBarCall("setTitleBarDark", {false, false}).override, std::nullopt);
  EXPECT_TRUE(decideTitleBarCall("followSystemTitleBar", {true, true}).implemented);
  EXPECT_EQ(decideTitleBarCall("followSystemTitleBar", {true, true}).override, std::nullopt);
  EXPECT_FALSE(decideTitleBarCall("SetTitleBarDark", {true, true}).implemented);
  EXPECT_FALSE(decideTitleBarCall("setTitleBarDarkX", {true, true}).implemented);

  EXPECT_EQ(titleBarDark(true, 1), std::optional<bool>(true)) << "an override wins";
  // The second argument is the system's light-theme value: 0 gives a dark title bar, 1 a light
  // one.
  EXPECT_EQ(titleBarDark(std::nullopt, 0), std::optional<bool>(true));
  EXPECT_EQ(titleBarDark(std::nullopt, 1), std::optional<bool>(false));
  EXPECT_EQ(titleBarDark(std::nullopt, std::nullopt), std::nullopt) << "unreadable: leave it";
}

}  // namespace
}  // namespace zandel::runner
