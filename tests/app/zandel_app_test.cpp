/*
 * Runs the whole application window and checks what it ties together: the home page and its
 * routes, the light and dark themes, and the language tables. Theme mode and language live in
 * notifiers shared by the process, and setting one of them is how a test makes the app react.
 * Results are read from the live window, the application's palette or the localization table in
 * force. The fixture resets both notifiers around each test because their values would otherwise
 * carry over.
 */
#include "zandel_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QSignalSpy>
#include <QVariantAnimation>

#include "app/accessible_names.h"
#include "l10n/app_localizations_ext.h"
#include "services/settings/locale_controller.h"
#include "services/settings/theme_controller.h"
#include "shell/app_navigator.h"
#include "support/animation_clock.h"
#include "zandel_ui_kit/system_brightness.h"

namespace zandel {
namespace {

class ZandelAppTest : public ::testing::Test {
 protected:
  void SetUp() override { resetNotifiers(); }
  void TearDown() override { resetNotifiers(); }
  static void resetNotifiers() {
    // A fixed mode rather than the system's, so the desktop the tests run on does not decide the
    // starting theme.
    appThemeMode().setValue(ThemeMode::light);
    appLocale().setValue(std::nullopt);
  }
};

// The home page reads well to a screen reader; the app-bar logo keeps its
// identifier and is heard by its tooltip, in the language in force.
TEST_F(ZandelAppTest, TheHomePageReadsWellAndTheLogoIsHeardByItsTooltip) {
  ZandelApp app;
  app.resize(1024, 700);
  app.show();
  // Lets queued work finish, so that the names are read from a settled window; the same goes for
  // the language change below.
  QCoreApplication::processEvents();
  EXPECT_EQ(testing::accessibleNameProblems(&app), "");
  auto* logo = app.findChild<QWidget*>(QStringLiteral("scan.welcomeReplay"));
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(testing::spokenName(logo),
            AppLocalizationsX::l10n().scanScreenReplayWelcomeTooltip(QStringLiteral("Zandel")));
  appLocale().setValue(LocaleTag::parse(u"de"));
  QCoreApplication::processEvents();
  // The expected text is looked up again after the switch, so the logo must have followed the
  // language. The last line makes sure that the table really changed, without which both sides
  // could agree on the old text.
  EXPECT_EQ(testing::spokenName(logo),
            AppLocalizationsX::l10n().scanScreenReplayWelcomeTooltip(QStringLiteral("Zandel")));
  EXPECT_EQ(AppLocalizationsX::l10n().localeName(), QStringLiteral("de"));
}

TEST_F(ZandelAppTest, HomeIsTheScanScreenAndNamedRoutesPushTheirPages) {
  ZandelApp app;
  EXPECT_EQ(app.windowTitle(), QStringLiteral("Zandel"));
  AppNavigator* navigator = app.findChild<AppNavigator*>(QStringLiteral("app.navigator"));
  ASSERT_NE(navigator, nullptr);
  EXPECT_EQ(navigator->currentWidget()->objectName(), QStringLiteral("scan.screen"));

  EXPECT_TRUE(navigator->pushNamed(QStringLiteral("/settings")));
  EXPECT_EQ(navigator->currentWidget()->objectName(), QStringLiteral("settings.screen"));
  // A page finds the navigator that holds it from its own place in the widget tree.
  EXPECT_EQ(AppNavigator::of(navigator->currentWidget()), navigator);
  EXPECT_TRUE(navigator->pushNamed(QStringLiteral("/about")));
  EXPECT_EQ(navigator->currentWidget()->objectName(), QStringLiteral("about.screen"));
  // An unknown route is refused and leaves the stack alone: two pops are then enough to get back
  // to the scan screen.
  EXPECT_FALSE(navigator->pushNamed(QStringLiteral("/nowhere")));

  EXPECT_TRUE(navigator->pop());
  EXPECT_TRUE(navigator->pop());
  EXPECT_EQ(navigator->currentWidget()->objectName(), QStringLiteral("scan.screen"));
  // The home page cannot be popped, so the navigator is never left empty.
  EXPECT_FALSE(navigator->pop());
}

TEST_F(ZandelAppTest, AppearanceChangeAnimatesOver200MsToTheOtherTheme) {
  // Declared before the app, so the hand-moved clock is there when the app's animations start and
  // is destroyed after the app.
  testing::TestAnimationClock clock;
  ZandelApp app;
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor::fromRgba(zandelColorScheme().surface));
  appThemeMode().setValue(ThemeMode::dark);
  QVariantAnimation* animation = app.themeAnimation();
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(animation->duration(), 200);
  QSignalSpy finished(animation, &QVariantAnimation::finished);
  // The first frame after the start only registers the animation.
  clock.advance(150);
  // 150 ms is short of the 200 ms duration; the next 100 ms bring the total to 250 and carry the
  // animation past its end.
  EXPECT_EQ(finished.count(), 0);
  clock.advance(100);
  EXPECT_EQ(finished.count(), 1);
  EXPECT_TRUE(app.activeTheme().isDark());
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor::fromRgba(zandelDarkColorScheme().surface));
  // The same colour as the dark scheme's primary, so selections follow the theme too.
  EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), QColor::fromRgba(0xFF76BFDB));
}

TEST_F(ZandelAppTest, FollowingTheSystemTheDesktopsOwnSwitchChangesTheTheme) {
  // Set before the app is made, so it follows the desktop from the start.
  appThemeMode().setValue(ThemeMode::system);
  ZandelApp app;
  SystemAppearance::instance().takeColorScheme(1);  // the desktop asks for dark
  EXPECT_TRUE(app.activeTheme().isDark());
  EXPECT_NE(app.themeAnimation(), nullptr);
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor::fromRgba(zandelDarkColorScheme().surface));
  SystemAppearance::instance().takeColorScheme(2);  // and for light
  EXPECT_FALSE(app.activeTheme().isDark());
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor::fromRgba(zandelColorScheme().surface));
  // A chosen appearance stays whatever the desktop says.
  appThemeMode().setValue(ThemeMode::light);
  SystemAppearance::instance().takeColorScheme(1);
  EXPECT_FALSE(app.activeTheme().isDark());
  // The appearance object is a single shared instance that the fixture's reset does not touch, so
  // the test puts it back itself.
  SystemAppearance::instance().takeColorScheme(0);
}

TEST_F(ZandelAppTest, ThemesCarryTheBrandColoursAndTheGlyphFallback) {
  // Colours are written as alpha, red, green and blue, one byte each; the leading FF makes them
  // opaque.
  EXPECT_EQ(zandelColorScheme().primary, 0xFF2D7EA2u);
  EXPECT_EQ(zandelColorScheme().onPrimary, 0xFFFFFFFFu);
  EXPECT_EQ(zandelColorScheme().secondary, 0xFFEA7602u);
  EXPECT_EQ(zandelDarkColorScheme().primary, 0xFF76BFDBu);
  EXPECT_EQ(zandelDarkColorScheme().onPrimary, 0xFF082733u);
  EXPECT_EQ(zandelDarkColorScheme().secondary, 0xFFEA7602u);
  EXPECT_FALSE(zandelColorScheme().dark);
  EXPECT_TRUE(zandelDarkColorScheme().dark);

  const QStringList families = ZandelApp::appTheme().font.families();
  // Qt goes through the families in order when a glyph is missing, so the brand font must stay
  // first and the rest are fallbacks. The size is asserted first because the lines after it index
  // into the list.
  ASSERT_EQ(families.size(), 18);
  EXPECT_EQ(families.first(), QStringLiteral("Host Grotesk"));
  EXPECT_EQ(families[1], QStringLiteral("Microsoft YaHei"));
  EXPECT_EQ(families.last(), QStringLiteral("Noto Sans"));
  EXPECT_EQ(ZandelApp::appDarkTheme().font.families(), families);
  // Embedded by the build from the files the set-up script fetches.
  EXPECT_TRUE(loadKitFonts());
  EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Host Grotesk")));
}

TEST_F(ZandelAppTest, TheChosenLanguageOrTheSystemsPicksTheTable) {
  ZandelApp app;
  struct Case {
    const char* tag;
    const char* table;
  };
  // Tags use a hyphen while table names use an underscore. The pair for "pl" shows that a language
  // can end up with the table of another one, here "de".
  for (const Case& c : {Case{"pt-BR", "pt_BR"}, Case{"zh-Hans", "zh_Hans"}, Case{"pl", "de"}, Case{"ja", "ja"}}) {
    appLocale().setValue(localeFromBcp47(QString::fromLatin1(c.tag)));
    EXPECT_EQ(AppLocalizationsX::l10n().localeName(), QString::fromLatin1(c.table)) << c.tag;
  }
}

}  // namespace
}  // namespace zandel
