/*
 * Drives the update prompt, the update badge and the manual check through real widgets, with a
 * recording function in place of the system's URL opener. A prompt test starts the coroutine,
 * finds the dialog under the shared screen widget, answers it and only then waits for the task,
 * because the task ends once the dialog is answered or destroyed. Results are read from the list
 * of opened addresses and from the transient message label on the screen. The checker tests add a
 * local HTTP server whose JSON answer decides which version is on offer.
 */
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include "support/local_http_server.h"
#include "zandel_ui_kit/check_for_updates.h"
#include "zandel_ui_kit/update_badge.h"
#include "zandel_ui_kit/update_checker.h"
#include "zandel_ui_kit/update_prompt_dialog.h"
#include "zandel_ui_kit/url_opener.h"

namespace zandel {
namespace {

using testing::HttpRequest;
using testing::HttpResponse;
using testing::LocalHttpServer;

// The assertions repeat these texts word for word. The message builder puts a space between
// product and version, so "Zandel" and "1.2.0" give "Zandel 1.2.0 is available."
UpdateDialogStrings strings() {
  return {QStringLiteral("Update available"),
          [](const QString& product, const QString& version) {
            return product + u' ' + version + QStringLiteral(" is available.");
          },
          QStringLiteral("Later"), QStringLiteral("Update now"),
          QStringLiteral("Couldn’t open the update download link.")};
}

// Stands in for the system's URL handler and records what it was asked.
class PromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen.resize(640, 480);
    screen.show();
    setUrlOpenerForTesting([this](const QUrl& url) {
      opened.append(url);
      return openerAccepts;
    });
  }
  // The opener installed in SetUp captures this fixture, so it has to be replaced before the
  // members it reads and writes are destroyed.
  void TearDown() override { setUrlOpenerForTesting({}); }

  // The prompt while it is shown (a closed one is only deleted later).
  UpdatePromptDialog* prompt() const {
    // The search covers the whole tree under screen, so a dialog whose parent is a child of screen
    // is found as well.
    auto* dialog = screen.findChild<UpdatePromptDialog*>();
    return dialog && dialog->isVisible() ? dialog : nullptr;
  }
  // Gives an empty string when there is no label, so tests that expect silence need only check
  // isEmpty().
  QString messageShown() const {
    auto* label = screen.findChild<QLabel*>(QStringLiteral("kit.transientMessage"));
    return label ? label->text() : QString();
  }
  // A failed ASSERT here returns from press alone; the calling test carries on with its next
  // statement.
  void press(const char* objectName) {
    ASSERT_NE(prompt(), nullptr);
    auto* button = prompt()->findChild<QPushButton*>(QString::fromLatin1(objectName));
    ASSERT_NE(button, nullptr);
    button->click();
  }

  QWidget screen;
  // Holds each address handed to the opener, in call order, including those it then refuses.
  QList<QUrl> opened;
  // Read through the captured fixture at the moment of the call, so a test can change the answer
  // after SetUp has installed the opener.
  bool openerAccepts = true;
};

TEST_F(PromptTest, ShowsTheMessageAndTheNotesAfterABlankLine) {
  auto task =
      showUpdatePromptDialog(&screen, QStringLiteral("Zandel"),
                             {QStringLiteral("1.2.0"), std::nullopt, QStringLiteral("Faster scans.")}, strings());
  // The coroutine runs up to its first suspension inside the call, so the dialog is already
  // visible here without turning the event loop.
  ASSERT_NE(prompt(), nullptr);
  EXPECT_EQ(prompt()->windowTitle(), QStringLiteral("Update available"));
  auto* message = prompt()->findChild<QLabel*>(QStringLiteral("updatePrompt.message"));
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->text(), QStringLiteral("Zandel 1.2.0 is available.\n\nFaster scans."));
  press("updatePrompt.later");
  QCoro::waitFor(std::move(task));
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_TRUE(messageShown().isEmpty());
}

TEST_F(PromptTest, WithoutNotesTheContentIsTheMessageAlone) {
  // The empty braces leave out both the address and the notes. The blank line that separates notes
  // must then be missing too, which the exact comparison below proves.
  auto task = showUpdatePromptDialog(&screen, QStringLiteral("Zandel"), {QStringLiteral("1.2.0"), {}, {}}, strings());
  auto* message = prompt()->findChild<QLabel*>(QStringLiteral("updatePrompt.message"));
  EXPECT_EQ(message->text(), QStringLiteral("Zandel 1.2.0 is available."));
  prompt()->reject();  // closing from outside counts as Later
  QCoro::waitFor(std::move(task));
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(PromptTest, UpdateNowOpensTheDownloadAddress) {
  auto task =
      showUpdatePromptDialog(&screen, QStringLiteral("Zandel"),
                             {QStringLiteral("1.2.0"), QStringLiteral("https://example.test/z.msix"), {}}, strings());
  press("updatePrompt.updateNow");
  QCoro::waitFor(std::move(task));
  // Comparing the whole list also catches an address that is opened twice.
  EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.test/z.msix"))});
  EXPECT_TRUE(messageShown().isEmpty());
}

struct UnopenableCase {
  const char* name;
  std::optional<QString> url;
  bool openerAccepts;
  // False where the address must be turned down before the opener is called at all.
  bool reachesOpener;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const UnopenableCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only GetParam(). TestWithParam would bring in a second ::testing::Test
// base beside the one from PromptTest.
class UnopenableDownload : public PromptTest, public ::testing::WithParamInterface<UnopenableCase> {};

TEST_P(UnopenableDownload, SaysItCouldNotOpen) {
  openerAccepts = GetParam().openerAccepts;
  auto task = showUpdatePromptDialog(&screen, QStringLiteral("Zandel"), {QStringLiteral("1.2.0"), GetParam().url, {}},
                                     strings());
  press("updatePrompt.updateNow");
  QCoro::waitFor(std::move(task));
  EXPECT_EQ(prompt(), nullptr);
  EXPECT_EQ(messageShown(), QStringLiteral("Couldn’t open the update download link."));
  // The message is the same in every case, so this count tells the reasons apart: "noUrl" must
  // leave the list empty, while "openerRefuses" must leave one entry.
  EXPECT_EQ(opened.size(), GetParam().reachesOpener ? 1 : 0);
}

// The first four rows use a willing opener, so their message can only come from a check made
// before it. The last row has a good address and a refusal. The lambda turns each name into part
// of the test name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnopenableDownload,
    ::testing::Values(UnopenableCase{"noUrl", std::nullopt, true, false},
                      UnopenableCase{"notAnAddress", QStringLiteral("::not an address"), true, false},
                      // The manifest may not start local files or other programs.
                      UnopenableCase{"localFile", QStringLiteral("file:///C:/Windows/System32/calc.exe"), true, false},
                      UnopenableCase{"otherScheme", QStringLiteral("ms-appinstaller:?source=https://x.test"), true,
                                     false},
                      UnopenableCase{"openerRefuses", QStringLiteral("https://example.test/z.msix"), false, true}),
    [](const ::testing::TestParamInfo<UnopenableCase>& info) { return std::string(info.param.name); });

TEST_F(PromptTest, NoMessageWhenTheScreenIsGone) {
  // A separate child serves as context, so that screen outlives it and can still be searched for a
  // stray message.
  auto* context = new QWidget(&screen);
  context->show();
  auto task = showUpdatePromptDialog(context, QStringLiteral("Zandel"), {QStringLiteral("1.2.0"), {}, {}}, strings());
  delete context;  // takes the open dialog with it
  // The task must still finish after its context is destroyed, or this wait would not return.
  QCoro::waitFor(std::move(task));
  EXPECT_TRUE(messageShown().isEmpty());
}

class CheckerDrivenTest : public PromptTest {
 protected:
  // The version is pasted into the JSON without escaping, so pass plain text without quotes or
  // backslashes. The handler holds its own copy of the body because it runs after this function
  // has returned.
  void answerLatest(const char* latest) {
    const QByteArray body =
        QByteArray(R"({"schemaVersion":1,"id":"z","productName":"Zandel Pro","windows-x64":{"latest":")") + latest +
        R"("}})";
    server.setHandler([body](const HttpRequest&) { return HttpResponse{200, body}; });
  }

  // Must stay declared before checker, whose initialiser asks it for the base address.
  LocalHttpServer server;
  // The tests rely on 1.1.0 here: an answer of 1.2.0 counts as an update, an answer of 1.1.0 does
  // not.
  UpdateChecker checker{
      QStringLiteral("other"),
      {server.baseUrl().toString(), QStringLiteral("1.1.0"), QStringLiteral("7"), std::chrono::milliseconds(5000)}};
};

TEST_F(CheckerDrivenTest, BadgeShowsOnlyWhileAnUpdateIsAvailable) {
  int pressed = 0;
  UpdateBadge badge(
      &checker, [&pressed] { ++pressed; }, QStringLiteral("Update available"), &screen);
  EXPECT_TRUE(badge.isHidden());
  EXPECT_EQ(badge.toolTip(), QStringLiteral("Update available"));

  answerLatest("1.2.0");
  QCoro::waitFor(checker.check());
  EXPECT_FALSE(badge.isHidden());
  badge.click();
  EXPECT_EQ(pressed, 1);

  // The same badge has to disappear again once a later check finds nothing newer.
  answerLatest("1.1.0");
  QCoro::waitFor(checker.check());
  EXPECT_TRUE(badge.isHidden());
}

TEST_F(CheckerDrivenTest, ManualCheckOffersTheUpdate) {
  answerLatest("1.2.0");
  // The spy is connected before the check starts so that it misses no signal. The prompt is
  // expected only after changed has been emitted twice.
  QSignalSpy changes(&checker, &UpdateChecker::changed);
  auto task = checkForUpdatesAndNotify(&screen, &checker, strings(), QStringLiteral("You’re up to date"));
  while (changes.count() < 2) ASSERT_TRUE(changes.wait());
  ASSERT_NE(prompt(), nullptr);
  auto* message = prompt()->findChild<QLabel*>(QStringLiteral("updatePrompt.message"));
  // "Zandel Pro" comes from the server's answer, since the caller passes no product name.
  EXPECT_EQ(message->text(), QStringLiteral("Zandel Pro 1.2.0 is available."));
  press("updatePrompt.later");
  QCoro::waitFor(std::move(task));
  EXPECT_TRUE(messageShown().isEmpty());
}

TEST_F(CheckerDrivenTest, ManualCheckSaysUpToDateAlsoAfterAFailure) {
  for (int status : {200, 500}) {
    answerLatest("1.1.0");
    // Replaces the handler that answerLatest has just set, so the second pass gets an empty 500
    // answer and must still end in the same message.
    if (status == 500) server.setHandler([](const HttpRequest&) { return HttpResponse{500, {}}; });
    QCoro::waitFor(checkForUpdatesAndNotify(&screen, &checker, strings(), QStringLiteral("You’re up to date")));
    EXPECT_EQ(prompt(), nullptr);
    EXPECT_EQ(messageShown(), QStringLiteral("You’re up to date")) << status;
  }
}

}  // namespace
}  // namespace zandel
