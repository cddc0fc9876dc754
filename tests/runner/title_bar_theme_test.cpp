/*
 * Drives TitleBarTheme through its channel methods and checks which shades it paints and which
 * override it keeps. The fixture replaces the system setting, the window and the painter with
 * members that each test can change, and collects the paint calls in order.
 */
#include "title_bar_theme.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "support/await.h"

namespace zandel {
namespace {

using testing::await;

// A fake system and window that record what the title bar was painted with.
class TitleBarThemeTest : public ::testing::Test {
 protected:
  // The callbacks read the fixture's members when they are called, so a test can change the
  // system's choice or take the window away after construction.
  TitleBarThemeTest()
      : theme_(TitleBarTheme::Painter{[this] { return appsUseLightTheme_; },
                                      [this](QWidget*, bool dark) { painted_.push_back(dark); }},
               [this] { return windowExists_ ? &window_ : nullptr; }) {}

  // Waits for the handler's task, so its painting is done, or its exception thrown, when this
  // returns.
  void call(const char* method, ChannelValue argument = {}) {
    await(theme_.handle(QString::fromLatin1(method), std::move(argument)));
  }

  std::optional<unsigned long> appsUseLightTheme_ = 1;
  bool windowExists_ = true;
  QWidget window_;
  std::vector<bool> painted_;
  TitleBarTheme theme_;
};

TEST_F(TitleBarThemeTest, OverrideWinsOverTheSystem) {
  call("setTitleBarDark", true);
  appsUseLightTheme_ = 1;
  theme_.apply();  // the system's colours changed
  // One paint comes from the call and one from apply(), both dark although the system asks for
  // light.
  EXPECT_EQ(painted_, (std::vector<bool>{true, true}));
}

TEST_F(TitleBarThemeTest, AnythingButABoolFollowsTheSystem) {
  appsUseLightTheme_ = 0;
  // A text is not a bool, even when it reads "true". The dark paint comes from the system value 0.
  call("setTitleBarDark", QStringLiteral("true"));
  EXPECT_EQ(theme_.override(), std::nullopt);
  call("followSystemTitleBar", 5);
  EXPECT_EQ(painted_, (std::vector<bool>{true, true}));
}

TEST_F(TitleBarThemeTest, UnreadableSystemChoiceLeavesTheTitleBarAlone) {
  appsUseLightTheme_.reset();
  call("followSystemTitleBar");
  EXPECT_TRUE(painted_.empty());
}

TEST_F(TitleBarThemeTest, WithoutAWindowTheOverrideIsOnlyStored) {
  windowExists_ = false;
  call("setTitleBarDark", false);
  EXPECT_TRUE(painted_.empty());
  EXPECT_EQ(theme_.override(), false);
}

TEST_F(TitleBarThemeTest, MethodNamesAreComparedExactly) {
  EXPECT_THROW(call("SetTitleBarDark", true), ChannelNotImplemented);
  EXPECT_EQ(theme_.override(), std::nullopt);
  EXPECT_TRUE(painted_.empty());
}

}  // namespace
}  // namespace zandel
