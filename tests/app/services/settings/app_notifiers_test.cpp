/*
 * Checks the theme and language settings and the message that carries the theme to the native
 * title bar. Language tags are split and joined as plain text; the two app-wide controllers signal
 * when their value really changes; and the title bar tests put a recording handler on the window
 * theme channel to see what syncNativeTitleBar sends. Controllers and channel hub are shared by
 * the whole process, so the tests set a known start value and take their handler away afterwards.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "services/settings/locale_controller.h"
#include "services/platform/method_channel.h"
#include "services/platform/native_window_theme.h"
#include "services/settings/theme_controller.h"
#include "support/await.h"

namespace zandel {
namespace {

using testing::await;

TEST(LocaleFromBcp47Test, SplitsLanguageScriptAndCountryWithoutJudgingThem) {
  struct Case {
    const char* tag;
    LocaleTag expected;
  };
  // The expected fields are language, script and country. A part's length decides its kind: in
  // "zh-Hans-CN" the four letters are the script and the two the country, and the three digits of
  // "es-419" are a country too.
  const Case cases[] = {
      {"zh-Hans-CN", {"zh", "Hans", "CN"}},
      {"de-1996", {"de", "1996", ""}},  // four characters make a script
      {"es-419", {"es", "", "419"}},
      {"pt-BR", {"pt", "", "BR"}},
      {"en", {"en", "", ""}},
      {"EN-us", {"EN", "", "us"}},                   // no case conversion
      {"sr-Latn-RS-Cyrl-ME", {"sr", "Cyrl", "ME"}},  // a later part of the same kind wins
      {"", {"", "", ""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(localeFromBcp47(QString::fromLatin1(c.tag)), c.expected) << c.tag;
  }
  // Only tags without repeated parts can make the round trip; "sr-Latn-RS-Cyrl-ME" has already
  // lost Latn and RS in the split.
  for (const char* tag : {"zh-Hans-CN", "pt-BR", "en", "de-1996"}) {
    EXPECT_EQ(bcp47FromLocale(localeFromBcp47(QString::fromLatin1(tag))), QString::fromLatin1(tag));
  }
  // No language gives no locale at all, not an empty one.
  EXPECT_FALSE(localeForLanguage(std::nullopt).has_value());
  EXPECT_EQ(localeForLanguage(QStringLiteral("zh-Hans")), (LocaleTag{"zh", "Hans", ""}));
}

TEST(AppNotifiersTest, TellListenersOnlyOfRealChanges) {
  // Set before the spy is attached, so the count does not depend on what an earlier test left.
  appThemeMode().setValue(ThemeMode::system);
  QSignalSpy theme(&appThemeMode(), &ThemeController::changed);
  appThemeMode().setValue(ThemeMode::dark);
  appThemeMode().setValue(ThemeMode::dark);
  appThemeMode().setValue(ThemeMode::system);
  // The second dark is no change, which leaves dark and system as the two signals.
  EXPECT_EQ(theme.size(), 2);

  appLocale().setValue(std::nullopt);
  QSignalSpy locale(&appLocale(), &LocaleController::changed);
  appLocale().setValue(localeFromBcp47(QStringLiteral("pt-BR")));
  appLocale().setValue(localeFromBcp47(QStringLiteral("pt-BR")));
  // Going back to no locale counts as a change like any other.
  appLocale().setValue(std::nullopt);
  EXPECT_EQ(locale.size(), 2);

  EXPECT_EQ(themeModeFor(AppearanceMode::light), ThemeMode::light);
  EXPECT_EQ(themeModeFor(AppearanceMode::dark), ThemeMode::dark);
  EXPECT_EQ(themeModeFor(AppearanceMode::system), ThemeMode::system);
}

class TitleBarTest : public ::testing::Test {
 protected:
  // Messages that earlier work left on their way are not this test's.
  void SetUp() override { QCoreApplication::processEvents(); }
  // The handler captures the fixture and must not outlive it.
  void TearDown() override { ChannelHub::instance().removeHandler(QString::fromLatin1(kWindowThemeChannel)); }
  // The reaction may throw to make the call fail. Calling this again replaces the earlier handler.
  void answerWith(std::function<void(const QString&)> reaction) {
    ChannelHub::instance().setHandler(QString::fromLatin1(kWindowThemeChannel),
                                      [this, reaction](QString method, ChannelValue args) -> QCoro::Task<ChannelValue> {
                                        // Recorded before the reaction runs, so a message that is
                                        // then refused is kept as well.
                                        sent_.append({method, args});
                                        reaction(method);
                                        co_return {};
                                      });
  }
  QList<QPair<QString, ChannelValue>> sent_;
};

TEST_F(TitleBarTest, EachModeSendsItsMessage) {
  answerWith([](const QString&) {});
  await(syncNativeTitleBar(ThemeMode::dark));
  await(syncNativeTitleBar(ThemeMode::light));
  await(syncNativeTitleBar(ThemeMode::system));
  ASSERT_EQ(sent_.size(), 3);
  EXPECT_EQ(sent_[0].first, QStringLiteral("setTitleBarDark"));
  EXPECT_EQ(sent_[0].second, ChannelValue(true));
  EXPECT_EQ(sent_[1].first, QStringLiteral("setTitleBarDark"));
  EXPECT_EQ(sent_[1].second, ChannelValue(false));
  EXPECT_EQ(sent_[2].first, QStringLiteral("followSystemTitleBar"));
  // Following the system needs no value, so the message goes without arguments.
  EXPECT_TRUE(sent_[2].second.isNull());
}

TEST_F(TitleBarTest, AnErrorAnswerIsSwallowedButAMissingRunnerIsNot) {
  // An error reply means a handler was there and refused, which the sync absorbs; the two failures
  // below mean that nobody handled the message, and they reach the caller.
  answerWith([](const QString&) { throw ChannelErrorReply(QStringLiteral("dwm"), QStringLiteral("refused")); });
  EXPECT_NO_THROW(await(syncNativeTitleBar(ThemeMode::dark)));
  answerWith([](const QString& method) { throw ChannelNotImplemented(method); });
  EXPECT_THROW(await(syncNativeTitleBar(ThemeMode::dark)), ChannelNotImplemented);
  ChannelHub::instance().removeHandler(QString::fromLatin1(kWindowThemeChannel));
  EXPECT_THROW(await(syncNativeTitleBar(ThemeMode::light)), ChannelNoHandler);
}

}  // namespace
}  // namespace zandel
