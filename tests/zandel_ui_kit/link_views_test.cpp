/*
 * Covers two small text widgets: a link that runs a callback when activated, and a label that
 * shows the version of the build.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "zandel/build_config.h"
#include "zandel_ui_kit/action_link.h"
#include "zandel_ui_kit/app_version_text.h"

namespace zandel {
namespace {

TEST(ActionLinkTest, RunsItsCallbackOnClickAndKeyboard) {
  int taps = 0;
  ActionLink link(QStringLiteral("Replay"), [&] { ++taps; });
  link.show();
  QTest::mouseClick(&link, Qt::LeftButton);
  QTest::keyClick(&link, Qt::Key_Space);
  QTest::mouseClick(&link, Qt::RightButton);
  // The left click and the Space key count; the right click must not.
  EXPECT_EQ(taps, 2);
  EXPECT_TRUE(link.font().underline());
  EXPECT_EQ(link.foregroundRole(), QPalette::Link);
}

TEST(AppVersionTextTest, ShowsTheVersionWithBuildNumberThroughItsLabel) {
  EXPECT_EQ(AppVersionText::versionText(QStringLiteral("1.1.0"), QStringLiteral("7")), QStringLiteral("1.1.0 (7)"));
  // Without a build number the parentheses go as well.
  EXPECT_EQ(AppVersionText::versionText(QStringLiteral("1.1.0"), QString()), QStringLiteral("1.1.0"));

  // The callback gets the finished version text and returns the whole label, so the wording stays
  // with the caller.
  AppVersionText text([](const QString& version) { return QStringLiteral("Version ") + version; });
  EXPECT_EQ(text.objectName(), QStringLiteral("kit.appVersionText"));
  EXPECT_EQ(text.text(),
            QStringLiteral("Version ") + AppVersionText::versionText(QString::fromLatin1(build::kVersion),
                                                                     QString::fromLatin1(build::kBuildNumber)));
}

}  // namespace
}  // namespace zandel
