/*
 * Walks through the dialogs that stand between a commit and deleting off-drive photos for good.
 * Each flow is a coroutine that opens one dialog after another over the context widget and answers
 * a consent, or null when refused. The tests start a flow through record(), find and click its
 * dialogs by identifier, then wait for the answer. They check the full path, a refusal at each
 * step, and the skip-copy path, which ends in the same final dialog.
 */
#include "screens/commit/off_drive_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/accessible_names.h"
#include "app/screens/commit/wait_until.h"

#include "app/app_test_env.h"
#include "l10n/app_localizations_ext.h"

namespace zandel {
namespace {

// A null consent is a valid answer, so done is needed to tell "refused" from "not answered yet".
struct Asked {
  bool done = false;
  ConsentPtr consent;
};

// The consent is stored before done is set, so whoever sees done can read the answer. The Asked
// object has to outlive the flow, as the coroutine writes to it through the pointer.
QCoro::Task<> record(QCoro::Task<ConsentPtr> task, Asked* asked) {
  asked->consent = co_await std::move(task);
  asked->done = true;
}

class OffDriveDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppLocalizationsX::install(AppLocalizations::lookup(LocaleTag::parse(QStringLiteral("en"))));
    context.resize(800, 600);
    context.show();
  }

  // The open dialog with that identifier, once it is there.
  QDialog* dialog(const QString& id) {
    QDialog* found = nullptr;
    testing::waitUntil([&] {
      // A dialog closed earlier may still be a hidden child with the same identifier, as when the
      // refusal test runs several flows over one context; the visible one is wanted.
      for (QDialog* candidate : context.findChildren<QDialog*>(id)) {
        if (candidate->isVisible()) found = candidate;
      }
      return found != nullptr;
    });
    return found;
  }
  void click(QDialog* dialog, const QString& buttonId) {
    auto* button = dialog->findChild<QPushButton*>(buttonId);
    // A failed ASSERT leaves this helper alone; the calling test goes on with its next statement.
    ASSERT_NE(button, nullptr) << buttonId.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
  }
  void finish(Asked& asked) {
    testing::waitUntil([&] { return asked.done; });
  }

  // Declared before the widget, so it is set up first and torn down after the widget has gone.
  testing::AppTestEnv env;
  QWidget context;
  // Two photos of 1 GiB on E:, 500 MB free on the trash's drive.
  OffDriveSpacePlan plan{{PhotoDto{.id = 7, .path = "E:\\a.jpg", .sizeBytes = 1'000'000'000},
                          PhotoDto{.id = 9, .path = "E:\\b.jpg", .sizeBytes = 1'000'000'000}},
                         {{7, QStringLiteral("E:")}, {9, QStringLiteral("E:")}},
                         500'000'000};
};

TEST_F(OffDriveDialogsTest, ThreeStepsEachWithCancelFocusedAndTheDeleteButtonNeverTheDefault) {
  Asked asked;
  // The flow runs as soon as it is called, up to its first dialog; runner keeps the task while the
  // test answers.
  auto runner = record(confirmPermanentDeleteOffDrive(&context, plan), &asked);

  QDialog* noRoom = dialog(QStringLiteral("offDrive.noRoom"));
  ASSERT_NE(noRoom, nullptr);
  const auto* cancel = noRoom->findChild<QPushButton*>(QStringLiteral("offDrive.noRoom.cancel"));
  const auto* destroy = noRoom->findChild<QPushButton*>(QStringLiteral("offDrive.noRoom.delete"));
  EXPECT_EQ(noRoom->focusWidget(), cancel);
  // Both properties matter: a push button in a QDialog is autoDefault unless told otherwise, and
  // such a button becomes the default once it has the focus, so Enter would press it.
  EXPECT_FALSE(destroy->isDefault());
  EXPECT_FALSE(destroy->autoDefault());
  // The body is looked for among all the labels. Its opening comes from the plan: two photos, both
  // mapped to E:.
  bool bodyFound = false;
  for (const QLabel* label : noRoom->findChildren<QLabel*>()) {
    bodyFound = bodyFound || label->text().startsWith(QStringLiteral("2 photos from E: are copied into Zandel"));
  }
  EXPECT_TRUE(bodyFound);
  EXPECT_EQ(testing::accessibleNameProblems(noRoom), "");
  // Enter answers Cancel's way only when Cancel has the focus; here the click decides.
  click(noRoom, QStringLiteral("offDrive.noRoom.delete"));

  QDialog* step1 = dialog(QStringLiteral("offDrive.step1"));
  ASSERT_NE(step1, nullptr);
  EXPECT_EQ(step1->focusWidget(), step1->findChild<QPushButton*>(QStringLiteral("offDrive.step1.cancel")));
  click(step1, QStringLiteral("offDrive.step1.continue"));

  QDialog* step2 = dialog(QStringLiteral("offDrive.step2"));
  ASSERT_NE(step2, nullptr);
  EXPECT_EQ(testing::accessibleNameProblems(step2), "");
  auto* understand = step2->findChild<QCheckBox*>(QStringLiteral("offDrive.step2.understand"));
  auto* remove = step2->findChild<QPushButton*>(QStringLiteral("offDrive.step2.delete"));
  EXPECT_EQ(step2->focusWidget(), step2->findChild<QPushButton*>(QStringLiteral("offDrive.step2.cancel")));
  EXPECT_FALSE(remove->isEnabled());
  EXPECT_FALSE(remove->isDefault());
  understand->setChecked(true);
  EXPECT_TRUE(remove->isEnabled());
  // Unticking has to lock the button again, not just leave it as the first tick made it. The click
  // that follows lands on a disabled button, so the flow must still be unanswered.
  understand->setChecked(false);
  EXPECT_FALSE(remove->isEnabled());
  QTest::mouseClick(remove, Qt::LeftButton);
  EXPECT_FALSE(asked.done);
  understand->setChecked(true);
  QTest::mouseClick(remove, Qt::LeftButton);

  finish(asked);
  ASSERT_TRUE(asked.consent);
  // The consent names exactly the plan's photos, so it covers these two ids and nothing else.
  EXPECT_EQ(asked.consent->photoIds(), (QSet<std::int64_t>{7, 9}));
}

// Whatever step is refused, the flow answers no consent and asks nothing more.
TEST_F(OffDriveDialogsTest, ARefusalAtAnyStepAnswersNoConsent) {
  struct Case {
    int refuseAt;  // 0 no-room, 1 step 1, 2 final
    bool byEscape;
  };
  for (const Case& c : {Case{0, false}, Case{0, true}, Case{1, false}, Case{2, false}, Case{2, true}}) {
    // Makes a readable number per case: 20 is Cancel at the final step, 21 is Escape there.
    SCOPED_TRACE(c.refuseAt * 10 + c.byEscape);
    Asked asked;
    auto runner = record(confirmPermanentDeleteOffDrive(&context, plan), &asked);
    const QString ids[] = {QStringLiteral("offDrive.noRoom"), QStringLiteral("offDrive.step1"),
                           QStringLiteral("offDrive.step2")};
    const QString next[] = {QStringLiteral("offDrive.noRoom.delete"), QStringLiteral("offDrive.step1.continue")};
    // Agrees to the steps before the refused one. For refuseAt 2 it clicks noRoom.delete and then
    // step1.continue; for 0 it clicks nothing. The final step is never agreed to, so next needs no
    // third entry.
    for (int step = 0; step < c.refuseAt; ++step) click(dialog(ids[step]), next[step]);
    QDialog* refused = dialog(ids[c.refuseAt]);
    ASSERT_NE(refused, nullptr);
    if (c.byEscape) {
      QTest::keyClick(refused, Qt::Key_Escape);
    } else {
      click(refused, ids[c.refuseAt] + QStringLiteral(".cancel"));
    }
    finish(asked);
    EXPECT_EQ(asked.consent, nullptr);
    QTest::qWait(0);  // one turn of the event loop: no later step may open in it
    for (int later = c.refuseAt + 1; later < 3; ++later) {
      for (const QDialog* shown : context.findChildren<QDialog*>(ids[later])) EXPECT_FALSE(shown->isVisible());
    }
  }
}

TEST_F(OffDriveDialogsTest, SkipCopyAsksTwiceAndAPlanWithoutPhotosAsksNothing) {
  Asked empty;
  auto none = record(confirmSkipCopyOffDrive(&context, OffDriveSpacePlan()), &empty);
  // Checked without waiting: with no photos the flow finishes inside the call and no dialog is
  // opened.
  EXPECT_TRUE(empty.done);
  EXPECT_EQ(empty.consent, nullptr);

  Asked asked;
  auto runner = record(confirmSkipCopyOffDrive(&context, plan), &asked);
  click(dialog(QStringLiteral("offDrive.skipCopy")), QStringLiteral("offDrive.skipCopy.continue"));
  QDialog* step2 = dialog(QStringLiteral("offDrive.step2"));
  // The delete button stays disabled until this box is ticked, so the order of these two steps
  // matters.
  step2->findChild<QCheckBox*>(QStringLiteral("offDrive.step2.understand"))->setChecked(true);
  click(step2, QStringLiteral("offDrive.step2.delete"));
  finish(asked);
  ASSERT_TRUE(asked.consent);
  EXPECT_EQ(asked.consent->photoIds(), (QSet<std::int64_t>{7, 9}));
}

}  // namespace
}  // namespace zandel
