/*
 * Drives whole visits to the commit screen with real widgets and a scripted trash engine. A visit
 * opens the screen over the review, clicks the commit button, answers the explanation dialogs and
 * must end with the review showing again. The tests look at the dialog bodies, at what the share
 * prompt was offered and at where the result message went. State carries over between visits
 * within a test, so a second visit can behave differently from the first.
 */
#include "screens/commit/commit_visit.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/screens/commit/wait_until.h"
#include "app/services/deletion/off_drive_world.h"
#include "app/services/trash/scripted_trash_engine.h"
#include "l10n/app_localizations_ext.h"
#include "screens/commit/review_committer.h"
#include "services/storage/preferences_store.h"
#include "shell/app_navigator.h"
#include "shell/message_area.h"
#include "support/await.h"

namespace zandel {
namespace {

using testing::await;
using testing::waitUntil;

class CommitVisitTest : public testing::ScriptedTrashTest {
 protected:
  void SetUp() override {
    ScriptedTrashTest::SetUp();
    AppLocalizationsX::install(AppLocalizations::lookup(LocaleTag::parse(QStringLiteral("en"))));
    review = new QWidget;
    navigator.setHome(review);
    navigator.resize(700, 600);
    navigator.show();
    // The review's side is stubbed: it reports itself as still there and ignores what the
    // committer tells it, since these tests judge the visit by its windows, log and share prompt.
    committer = std::make_shared<ReviewCommitter>(
        CommitDecisionsOwner{[] { return true; }, [](bool) {}, [](std::int64_t) {}, [](std::int64_t) {},
                             [](std::int64_t) {}, [](std::exception_ptr) {}},
        offDriveConfirmOver(review), [](const PhotoDto&) { return UsageTab::other; }, ReviewCommitter::Clock::now());
  }

  CommitVisitOptions options() {
    CommitVisitOptions o;
    o.categoryLabel = [](const PhotoDto&) { return QStringLiteral("Similar group"); };
    // Answers at once as if the message had timed out, so a visit does not wait for a message to
    // be closed.
    o.showMessage = [](CommitMessage) -> QCoro::Task<CommitMessageClosed> { co_return CommitMessageClosed::timeout; };
    // Records the offer as text and declines it; the list stays empty when the prompt was not
    // reached.
    o.maybeShowSharePrompt = [this](qint64 bytes, int count) -> QCoro::Task<bool> {
      shared << QStringLiteral("%1 photos, %2 bytes").arg(count).arg(bytes);
      co_return false;
    };
    return o;
  }

  // One visit: commit everything on the commit screen, answer the
  // space-freed dialogs with OK, and give their bodies.
  QStringList visit(QList<PhotoDto> pending) {
    bool done = false;
    // The flag is passed as a parameter because a coroutine copies its parameters into its own
    // frame, while captures would stay in the lambda object.
    auto run = [](QCoro::Task<> task, bool* done) -> QCoro::Task<> {
      co_await std::move(task);
      *done = true;
    };
    CommitVisitOptions o = options();
    // An empty callback sends the result to the window's message area. fakeMessages is read here,
    // so a test has to set it before the visit.
    if (!fakeMessages) o.showMessage = nullptr;
    auto runner = run(openCommitScreen(review, std::move(pending), committer, o), &done);
    waitUntil([&] { return navigator.currentWidget() != review; });
    QTest::mouseClick(navigator.currentWidget()->findChild<QPushButton*>(QStringLiteral("commit.commit")),
                      Qt::LeftButton);
    QStringList bodies;
    // The number of dialogs is not known beforehand, and there may be none. Each round waits for a
    // visible dialog or for the end of the visit, and leaves the loop when the visit ended without
    // another dialog.
    while (!done) {
      QDialog* dialog = nullptr;
      waitUntil([&] {
        for (QDialog* open : review->findChildren<QDialog*>(QStringLiteral("spaceFreed"))) {
          if (open->isVisible()) dialog = open;
        }
        return dialog != nullptr || done;
      });
      if (!dialog) break;
      bodies << dialog->findChild<QLabel*>(QStringLiteral("spaceFreed.body"))->text();
      QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("spaceFreed.ok")), Qt::LeftButton);
      // Waiting for it to hide keeps the next round from picking up and counting the same dialog
      // again.
      waitUntil([&] { return !dialog->isVisible(); });
    }
    EXPECT_EQ(navigator.currentWidget(), review);
    return bodies;
  }

  bool fakeMessages = true;
  AppNavigator navigator;
  QWidget* review = nullptr;
  std::shared_ptr<ReviewCommitter> committer;
  QStringList shared;
  testing::OffDriveWorld world;
  const PhotoDto a = testing::photoAt(1, "C:\\Users\\pat\\Pictures\\a.jpg", 100);
  const PhotoDto b = testing::photoAt(2, "C:\\Users\\pat\\Pictures\\b.jpg", 200);
};

TEST_F(CommitVisitTest, TheFirstCommitExplainsWhereThePhotosWentAndLaterOnesMayOfferTheSharePrompt) {
  const QStringList first = visit({a});
  ASSERT_EQ(first.size(), 1);
  EXPECT_TRUE(first[0].startsWith(QStringLiteral("Deleted photos stay in Zandel\u2019s Trash for 30 days")));
  EXPECT_TRUE(shared.isEmpty());

  // The photo goes to the same place as before, so nothing is left to explain and the share prompt
  // gets its turn, with this visit's 200 bytes alone and not the sum of both visits.
  EXPECT_TRUE(visit({b}).isEmpty());
  EXPECT_EQ(shared, QStringList{QStringLiteral("1 photos, 200 bytes")});
}

// The photos are gone whatever the explanation does: its failure is logged
// and the visit ends as if nothing had been explained.
TEST_F(CommitVisitTest, AFailingExplanationAfterADoneCommitIsOnlyLogged) {
  // The dialog keeps a string list under this key, so a stored integer makes its routine fail
  // after the photos have already been trashed.
  await(await(PreferencesStore::obtain())->setInt(QStringLiteral("space_freed_dialog_seen"), 3));

  EXPECT_TRUE(visit({a, b}).isEmpty());

  EXPECT_TRUE(logHas(QStringLiteral("\"ev\":\"space_freed_dialog\"")));
  // The share prompt is still offered, with both photos counted: 100 + 200 = 300 bytes.
  EXPECT_EQ(shared, QStringList{QStringLiteral("2 photos, 300 bytes")});
  EXPECT_EQ(trash.log.filter(QStringLiteral("trashPhoto")).size(), 2);
}

// The result message belongs to the window, so it is still up over the
// review after the commit screen has gone.
TEST_F(CommitVisitTest, WithoutAMessageCallbackTheResultGoesToTheWindowsMessageArea) {
  fakeMessages = false;
  visit({a, b});
  MessageArea* area = MessageArea::of(review);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->currentText(), QStringLiteral("2 photos moved to Zandel\u2019s Trash."));
  // The message is still up at this point, so it is taken down before the fixture is destroyed.
  area->clearAll();
}

}  // namespace
}  // namespace zandel
