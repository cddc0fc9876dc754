/*
 * Drives the about page as a person would: pressing the update button, switching themes, opening
 * the notices and walking the page with Tab. The fixture points a real update checker at a local
 * HTTP server, so a test decides through the server's handler how a check is answered. The licence
 * registry and the application palette are shared by the whole process, so what a test changes
 * there is put back before the next one runs. Texts are compared as English literals, which is why
 * the language is set first.
 */
#include "screens/about/about_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/accessible_names.h"
#include "app/app_test_env.h"
#include "app/desktop_input.h"
#include "app/screens/screen_test_support.h"
#include "screens/about/notices_page.h"
#include "services/app_info/license_registry.h"
#include "services/app_info/third_party_licenses.h"
#include "support/local_http_server.h"
#include "zandel/build_config.h"
#include "zandel_ui_kit/update_checker.h"
#include "zandel_ui_kit/zandel_theme.h"

namespace zandel {
namespace {

using testing::HttpRequest;
using testing::HttpResponse;
using testing::waitUntil;

// The members depend on their order: the checker's initializer reads the server's address, so the
// server has to be declared, and thus built, before it. Destruction runs the other way, and the
// checker goes while the server still exists.
class AboutScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::useEnglish(); }
  // Producers are added through a static function and would otherwise stay registered for the
  // tests that follow.
  void TearDown() override { LicenseRegistry::resetForTesting(); }

  testing::AppTestEnv env;
  testing::LocalHttpServer server;
  UpdateChecker checker{
      QStringLiteral("other"),
      {server.baseUrl().toString(), QStringLiteral("1.1.0"), QStringLiteral("7"), std::chrono::milliseconds(800)}};
};

TEST_F(AboutScreenTest, TheUpdateButtonSaysCheckingAndWaitsWhileACheckRuns) {
  // Leaving the request without an answer keeps the check running, so the button's waiting state
  // can be observed.
  server.setHandler([](const HttpRequest&) { return HttpResponse{.hang = true}; });
  AboutScreen screen(nullptr, &checker);
  screen.resize(800, 700);
  screen.show();
  auto* button = screen.findChild<QPushButton*>(QStringLiteral("about.checkForUpdates"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), QStringLiteral("Check for Updates"));
  EXPECT_TRUE(button->isEnabled());

  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(button->text(), QStringLiteral("Checking…"));
  EXPECT_FALSE(button->isEnabled());
  // The request reaches the server through the event loop. Waiting for it first makes sure the one
  // request counted below is that of the first click.
  ASSERT_TRUE(waitUntil([&] { return !server.requests().isEmpty(); }));
  QTest::mouseClick(button, Qt::LeftButton);  // disabled: no second check
  EXPECT_EQ(server.requests().size(), 1);

  // The unanswered check ends as up to date.
  ASSERT_TRUE(waitUntil([&] { return button->isEnabled(); }));
  EXPECT_EQ(button->text(), QStringLiteral("Check for Updates"));
  EXPECT_TRUE(screen.findChild<QWidget*>(QStringLiteral("about.upToDate"))->isVisible());
  EXPECT_EQ(testing::kitMessage(&screen), QStringLiteral("You’re up to date"));
}

TEST_F(AboutScreenTest, TheWordmarkIsNearBlackInTheLightThemeAndOnSurfaceInTheDark) {
  const QPalette before = QApplication::palette();
  // Set before the page is built, so the wordmark starts from the light theme. The dark palette
  // comes later, while the page lives, which tests that the label follows a change of theme.
  QApplication::setPalette(zandelTheme().palette());
  AboutScreen screen(nullptr, &checker);
  auto* wordmark = screen.findChild<QLabel*>(QStringLiteral("about.wordmark"));
  EXPECT_EQ(wordmark->text(), QStringLiteral("Zandel"));
  // The value is laid out as alpha, red, green, blue: FF is opaque, then 2C, 2C and 2A.
  EXPECT_EQ(wordmark->palette().color(QPalette::WindowText).rgba(), 0xFF2C2C2Au);
  QApplication::setPalette(zandelDarkTheme().palette());
  EXPECT_EQ(wordmark->palette().color(QPalette::WindowText).rgba(), zandelDarkColorScheme().onSurface);
  // The palette belongs to the application, not to this page, so later tests would inherit the
  // dark one.
  QApplication::setPalette(before);
}

TEST_F(AboutScreenTest, TheVersionLineNamesTheVersionAndBuild) {
  AboutScreen screen(nullptr, &checker);
  const QString version = QString::fromLatin1(build::kVersion);
  const QString buildNumber = QString::fromLatin1(build::kBuildNumber);
  ASSERT_FALSE(version.isEmpty());
  // The build number is optional: version 2.0 with build 14 reads "Version 2.0 (14)", and with an
  // empty build number just "Version 2.0", without brackets.
  const QString expected = QStringLiteral("Version ") + version +
                           (buildNumber.isEmpty() ? QString() : QStringLiteral(" (") + buildNumber + u')');
  EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("about.version"))->text(), expected);
  EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("about.attribution"))->text(),
            QStringLiteral("Zandel™ is a product of ") + QString::fromUtf8(build::kCompanyName) + u'.');
}

TEST_F(AboutScreenTest, TheNoticesPageListsEveryShippedComponentWithItsLicence) {
  LicenseRegistry::addProducer([] { return engineLicenseEntries(); });
  AboutScreen screen(nullptr, &checker);
  screen.show();
  auto* link = screen.findChild<QLabel*>(QStringLiteral("about.notices"));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->text(), QStringLiteral("Third-Party Notices"));
  QTest::mouseClick(link, Qt::LeftButton);

  NoticesPage* page = nullptr;
  // The page is a window of its own, not a child of the screen, so it is looked for among the
  // top-level widgets. The assignment inside the condition leaves page set to the match when the
  // wait succeeds.
  ASSERT_TRUE(waitUntil([&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if ((page = qobject_cast<NoticesPage*>(w))) return true;
    }
    return false;
  }));
  const QList<ShippedComponent> components = shippedComponents();
  ASSERT_EQ(page->list()->count(), components.size());
  // Row i of the list must belong to component i. Selecting the row has to bring up that
  // component's text, and its first licence text is looked for there, trimmed so that blank edges
  // do not matter.
  for (int i = 0; i < components.size(); ++i) {
    EXPECT_EQ(page->list()->item(i)->text(), components[i].label);
    page->list()->setCurrentRow(i);
    EXPECT_TRUE(page->text()->toPlainText().contains(components[i].texts.first().trimmed()))
        << components[i].label.toStdString();
  }
  page->close();
}

// A screen reader hears labels and tooltips, never identifiers.
TEST_F(AboutScreenTest, ScreenReadersHearLabelsNotIdentifiers) {
  AboutScreen screen(nullptr, &checker);
  screen.resize(800, 700);
  screen.show();
  // The helper returns its findings as text, so comparing with an empty string prints the problems
  // when the test fails.
  EXPECT_EQ(testing::accessibleNameProblems(&screen), "");
}

TEST_F(AboutScreenTest, TabWalksThePageInReadingOrderAndEveryStopIsNamed) {
  AboutScreen screen(nullptr, &checker);
  screen.resize(800, 700);
  screen.show();
  screen.activateWindow();
  // Keyboard focus goes to the active window, so the Tab walk cannot start before this one is
  // active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
  EXPECT_EQ(testing::tabWalkProblems(&screen, 4), "");
}

}  // namespace
}  // namespace zandel
