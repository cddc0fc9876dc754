/*
 * Drives the diagnostics prompt as a person would: a test starts the offer, finds the open dialog
 * by its object name, clicks one of its buttons, and only then awaits the offer, which finishes
 * once the dialog is answered. What happened is read back from outside, from the log file, the
 * breadcrumb and the URLs handed to the opener. The log and the breadcrumb are process-wide
 * singletons, so the fixture resets them around each test.
 */
#include "widgets/diagnostics_prompt.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include "app/app_test_env.h"
#include "app/screens/screen_test_support.h"
#include "services/diagnostics/diagnostics_log.h"
#include "services/diagnostics/session_breadcrumb.h"
#include "support/await.h"
#include "support/files.h"
#include "zandel_ui_kit/url_opener.h"

namespace zandel {
namespace {

using testing::await;
using testing::clickIn;
using testing::openDialog;

class DiagnosticsPromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::useEnglish();
    startProcess();
    screen.resize(800, 600);
    screen.show();
  }
  // The opener set by a test captures a list local to that test by reference, so it is replaced
  // before the next test can call it.
  void TearDown() override {
    setUrlOpenerForTesting({});
    DiagnosticsLog::resetForTesting();
    SessionBreadcrumb::resetForTesting();
  }
  // Plays a new run of the program: the singletons and services are rebuilt while env stays, so
  // files written by the earlier run are still there to be found.
  void startProcess() {
    DiagnosticsLog::resetForTesting();
    SessionBreadcrumb::resetForTesting();
    testing::AppTestEnv::restartServices();
    await(DiagnosticsLog::instance().init());
  }
  QString log() const {
    return QString::fromUtf8(testing::readFileBytes(env.filePath(QStringLiteral("logs/zandel.log"))));
  }

  // Declared before the screen so that it is destroyed after it, and the widgets go while the
  // environment still exists.
  testing::AppTestEnv env;
  QWidget screen;
};

TEST_F(DiagnosticsPromptTest, AnUncleanShutdownIsOfferedOnceEvenWhenPutOff) {
  await(SessionBreadcrumb::instance().start());
  startProcess();  // the earlier run never ended cleanly
  await(SessionBreadcrumb::instance().start());
  ASSERT_TRUE(SessionBreadcrumb::instance().previous().has_value());

  auto offering = offerDiagnosticsReport(&screen, DiagnosticsReportReason::uncleanShutdown);
  QDialog* dialog = openDialog(QStringLiteral("diagnosticsPrompt"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialog.title"))->text(),
            QStringLiteral("Zandel closed unexpectedly"));
  EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("diagnosticsPrompt.send"))->text(),
            QStringLiteral("Send report"));
  clickIn(dialog, QStringLiteral("diagnosticsPrompt.later"));
  await(std::move(offering));

  // Putting the report off also uses up the record of the unclean end, so a second offer has
  // nothing to stand on.
  EXPECT_FALSE(SessionBreadcrumb::instance().previous().has_value());
  EXPECT_TRUE(log().contains(QStringLiteral(R"("ev":"diagnostics_prompt_shown","f":{"reason":"uncleanShutdown"})")));
  EXPECT_TRUE(log().contains(QStringLiteral(R"("reason":"uncleanShutdown","accepted":false)")));
}

TEST_F(DiagnosticsPromptTest, ACommitFailureShowsTheFailureFirstAndSendsTheReport) {
  QList<QUrl> opened;
  // Records the URLs in the order they are opened and answers true, as if the desktop had taken
  // them.
  setUrlOpenerForTesting([&](const QUrl& url) {
    opened << url;
    return true;
  });
  auto offering = offerDiagnosticsReport(&screen, DiagnosticsReportReason::commitFailed,
                                         std::make_exception_ptr(std::runtime_error("disk full")));
  QDialog* dialog = openDialog(QStringLiteral("diagnosticsPrompt"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialog.title"))->text(),
            QStringLiteral("Zandel couldn’t finish moving your photos"));
  const QString text = dialog->findChild<QLabel*>(QStringLiteral("dialog.text"))->text();
  EXPECT_TRUE(text.startsWith(AppLocalizationsX::l10n().commonErrorGeneric() + QStringLiteral("\n\n")))
      << text.toStdString();
  clickIn(dialog, QStringLiteral("diagnosticsPrompt.send"));
  await(std::move(offering));

  // The report's folder and a mail draft naming the staged file.
  ASSERT_EQ(opened.size(), 2);
  // The order matters: the folder is opened first, the mail draft second.
  EXPECT_TRUE(opened[0].isLocalFile());
  EXPECT_EQ(opened[1].scheme(), QStringLiteral("mailto"));
  EXPECT_TRUE(opened[1].query(QUrl::FullyDecoded).contains(QStringLiteral("zandel-diagnostics-")));
  EXPECT_TRUE(log().contains(QStringLiteral(R"("reason":"commitFailed","accepted":true)")));
}

}  // namespace
}  // namespace zandel
