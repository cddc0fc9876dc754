/*
 * Checks the dialogs that explain, once per kind of delete, where the photos went and when space
 * is freed. The routine compares the kinds with a list of marks in the preferences, stores a mark
 * and then shows the dialog, and answers whether it showed any. The tests run it over a plain
 * widget, collect the dialog bodies and read the marks back. Preferences and settings have to be
 * in place before a run, since they decide which dialogs appear and what they say.
 */
#include "screens/commit/space_freed_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/screens/commit/wait_until.h"

#include "app/app_test_env.h"
#include "l10n/app_localizations_ext.h"
#include "services/settings/app_settings.h"
#include "services/storage/preferences_store.h"
#include "support/await.h"

namespace zandel {
namespace {

using testing::await;

// any is the routine's own answer, whether something was shown; done tells that it has answered at
// all.
struct Shown {
  bool done = false;
  bool any = false;
};

QCoro::Task<> record(QCoro::Task<bool> task, Shown* shown) {
  shown->any = co_await std::move(task);
  shown->done = true;
}

class SpaceFreedDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppLocalizationsX::install(AppLocalizations::lookup(LocaleTag::parse(QStringLiteral("en"))));
    context.resize(800, 600);
    context.show();
  }

  // Runs the routine, answering each dialog with OK; gives the bodies shown.
  QStringList run(QList<DeleteKind> kinds, Shown* shown) {
    QStringList bodies;
    auto runner = record(showSpaceFreedDialogOnce(&context, kinds), shown);
    // There may be no dialog, one or several. Each round ends with a dialog being hidden, so that
    // the next search cannot find it again, or with the routine finished.
    while (!shown->done) {
      QDialog* open = nullptr;
      testing::waitUntil([&] {
        for (QDialog* dialog : context.findChildren<QDialog*>(QStringLiteral("spaceFreed"))) {
          if (dialog->isVisible()) open = dialog;
        }
        return open != nullptr || shown->done;
      });
      if (!open) break;
      bodies << open->findChild<QLabel*>(QStringLiteral("spaceFreed.body"))->text();
      QTest::mouseClick(open->findChild<QPushButton*>(QStringLiteral("spaceFreed.ok")), Qt::LeftButton);
      testing::waitUntil([&] { return !open->isVisible(); });
    }
    return bodies;
  }

  // A key that was never written reads as an empty list.
  QStringList seen() const {
    return await(PreferencesStore::obtain())
        ->getStringList(QStringLiteral("space_freed_dialog_seen"))
        .value_or(QStringList());
  }

  testing::AppTestEnv env;
  QWidget context;
};

TEST_F(SpaceFreedDialogTest, EachKindIsExplainedOnceEverInTheOrderTheyFirstOccurred) {
  // A mark the routine does not know is planted first, to show that new marks are added after it
  // and the old list is not replaced.
  await(await(PreferencesStore::obtain())
            ->setStringList(QStringLiteral("space_freed_dialog_seen"), {QStringLiteral("somethingOld")}));
  await(AppSettings().copyWith({.autoEmptyTrashDays = 0}).save());

  Shown first;
  // Four kinds give two dialogs: the second systemTrash is a repeat, and permanent has no
  // explanation.
  const QStringList bodies =
      run({DeleteKind::systemTrash, DeleteKind::permanent, DeleteKind::zandelTrash, DeleteKind::systemTrash}, &first);

  EXPECT_TRUE(first.any);
  ASSERT_EQ(bodies.size(), 2);
  EXPECT_TRUE(bodies[0].startsWith(QStringLiteral("Photos deleted from a folder go to the desktop trash")));
  EXPECT_EQ(bodies[1], QStringLiteral("Deleted photos stay in Zandel\u2019s Trash until you empty it. Space is freed "
                                      "once they leave the Trash. Open Trash and choose Empty Trash, or have it "
                                      "emptied automatically in Settings."));
  // The stored marks are not all named like the kinds: systemTrash is stored under its own name,
  // while zandelTrash is stored as "desktopFolder". Changing a mark would make users see that
  // dialog again.
  EXPECT_EQ(seen(), (QStringList{"somethingOld", "systemTrash", "desktopFolder"}));

  // Both kinds are marked by now, so their order no longer matters and nothing is shown.
  Shown again;
  EXPECT_TRUE(run({DeleteKind::zandelTrash, DeleteKind::systemTrash}, &again).isEmpty());
  EXPECT_FALSE(again.any);
}

TEST_F(SpaceFreedDialogTest, TheTrashDaysAppearWhenTheTrashEmptiesItselfAndPermanentDeletesNeedNoWord) {
  Shown permanent;
  EXPECT_TRUE(run({DeleteKind::permanent}, &permanent).isEmpty());
  EXPECT_FALSE(permanent.any);

  // Saved before the run because the text depends on it: 30 gives "for 30 days", while the 0 in
  // the test above gives "until you empty it".
  await(AppSettings().copyWith({.autoEmptyTrashDays = 30}).save());
  Shown days;
  const QStringList bodies = run({DeleteKind::zandelTrash}, &days);
  ASSERT_EQ(bodies.size(), 1);
  EXPECT_TRUE(bodies[0].startsWith(QStringLiteral("Deleted photos stay in Zandel\u2019s Trash for 30 days")));
}

// Marked before it shows: a dialog that never closes still counts as explained.
TEST_F(SpaceFreedDialogTest, TheMarkIsStoredBeforeTheDialogShows) {
  Shown shown;
  auto runner = record(showSpaceFreedDialogOnce(&context, {DeleteKind::systemTrash}), &shown);
  // Waits for the dialog to exist, not for it to be visible, so the mark is read at the earliest
  // moment the test can see.
  testing::waitUntil([&] { return context.findChild<QDialog*>(QStringLiteral("spaceFreed")) != nullptr; });
  EXPECT_EQ(seen(), QStringList{QStringLiteral("systemTrash")});
  context.hide();
  // Destroying the dialog unanswered stands for one that is never closed with OK. The routine must
  // still finish, and it still reports that something was shown.
  delete context.findChild<QDialog*>(QStringLiteral("spaceFreed"));
  testing::waitUntil([&] { return shown.done; });
  EXPECT_TRUE(shown.any);
}

}  // namespace
}  // namespace zandel
