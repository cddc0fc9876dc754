/*
 * Runs the commit screen against scripted callbacks instead of a real engine. A test opens the
 * screen with a list of pending photos, sets what the commit will answer, clicks or types, and
 * then compares the rows, the messages and the log of callback calls. Messages and undos stay open
 * until the test closes or releases them, which lets it look at the order of undo and finalize.
 * The callbacks are coroutines that continue from the event loop, so the tests wait for a visible
 * result before they check, and the teardown ends what is still open.
 */
#include "screens/commit/commit_review_screen.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "app/accessible_names.h"
#include "app/desktop_input.h"
#include "app/screens/commit/wait_until.h"

#include <stdexcept>

#include "app/services/deletion/off_drive_world.h"
#include "app/services/trash/scripted_trash_engine.h"
#include "l10n/app_localizations_ext.h"
#include "screens/commit/pending_delete_delegate.h"
#include "screens/commit/pending_delete_model.h"
#include "services/core/signal_wait.h"
#include "services/deletion/partial_commit_exception.h"

namespace zandel {
namespace {

using testing::ScriptedTrashTest;
using testing::waitUntil;

// The app-wide message area as the test sees it: every message shown, each
// closed when the test says so.
class FakeMessages {
 public:
  // One message and the state of its wait. It is shared between the list below and the coroutine
  // that waits on it, so it lives until both have let go.
  struct Shown {
    CommitMessage message;
    std::shared_ptr<PendingSignal> closer = std::make_shared<PendingSignal>();
    // What the waiting side is told when the message ends; close() overwrites it.
    CommitMessageClosed how = CommitMessageClosed::timeout;
    bool closed = false;
  };

  // The lambda only forwards to a static coroutine and passes the pointer as an argument.
  // Arguments are kept in the coroutine's frame, while a lambda's captures live in the lambda
  // object, which may go with the screen while a message is still open.
  ShowCommitMessage show() {
    return [this](CommitMessage message) { return showOne(this, std::move(message)); };
  }
  // Closes the message at that position in shown. The reason has to be stored before the signal
  // completes, because the resumed wait reads it as its result.
  void close(int index, CommitMessageClosed how) {
    shown[index]->closed = true;
    shown[index]->how = how;
    shown[index]->closer->complete();
  }

  // In the order they were shown. Closed messages stay in the list, so their positions do not
  // shift and their texts can still be read.
  QList<std::shared_ptr<Shown>> shown;
  int waiting = 0;  // messages whose waits have not yet ended

 private:
  // A QCoro task starts running when it is called, so the message is already in shown when the
  // caller gets the task back. The coroutine then rests until close() completes the signal, and
  // hands over the stored reason.
  static QCoro::Task<CommitMessageClosed> showOne(FakeMessages* self, CommitMessage message) {
    auto entry = std::make_shared<Shown>();
    entry->message = std::move(message);
    self->shown << entry;
    ++self->waiting;
    co_await entry->closer->wait();
    --self->waiting;
    co_return entry->how;
  }
};

// Builds a photo whose folder doubles as its section: photo(1, "A") has the path
// "/photos/A/p1.jpg".
PhotoDto photo(std::int64_t id, const char* label) {
  return PhotoDto{.id = id, .path = QStringLiteral("/photos/%1/p%2.jpg").arg(label).arg(id).toStdString()};
}

// Builds the screen's callbacks and records what they are given. The callbacks hold a pointer to
// this fixture, so it must outlive everything they start.
class CommitReviewScreenTest : public ScriptedTrashTest {
 protected:
  void SetUp() override {
    ScriptedTrashTest::SetUp();
    // The tests compare whole English sentences, so the language is fixed rather than taken from
    // the system.
    AppLocalizationsX::install(AppLocalizations::lookup(LocaleTag::parse(QStringLiteral("en"))));
  }
  void TearDown() override {
    // Messages and undos a test left open finish now, as a window that
    // closes finishes them, so no wait outlives the test.
    undoGate.complete();
    for (qsizetype i = 0; i < messages.shown.size(); ++i) {
      if (!messages.shown[i]->closed) messages.close(int(i), CommitMessageClosed::dismissed);
    }
    // The waits end from the event loop, and what runs after them calls back
    // into this fixture: it must not have gone by then.
    waitUntil([this] { return messages.waiting == 0 && undosWaiting == 0; });
    ScriptedTrashTest::TearDown();
  }

  // Each call makes a fresh set of callbacks, so a test can replace one of them before it hands
  // the set to a screen.
  CommitScreenCallbacks callbacks() {
    CommitScreenCallbacks c;
    c.categoryLabel = [](const PhotoDto& photo) {
      // Split at the slashes, "/photos/A/p1.jpg" gives an empty part 0, then "photos", "A" and
      // "p1.jpg"; part 2 is the section title.
      return QString::fromStdString(photo.path).section(QLatin1Char('/'), 2, 2);
    };
    c.removeFromQueue = [this](PhotoDto photo) -> QCoro::Task<> {
      // Thrown inside a coroutine, the exception is kept in the task and comes out where the task
      // is awaited. The id is not added to removed, so that list holds successful removals only.
      if (photo.id == refuseRemoving) throw std::runtime_error("engine says no");
      removed << photo.id;
      co_return;
    };
    c.commit = [this](QList<PhotoDto> photos, ConsentPtr consent) -> QCoro::Task<CommitResult> {
      // Logged before the answer is worked out, so a commit whose answer throws still appears in
      // calls.
      calls << QStringLiteral("commit %1").arg(photos.size());
      lastConsent = consent;
      co_return commitAnswer(photos);
    };
    // Logs "undo" at the start and "undone" at the end, with the gate between them, so a test can
    // look at the time in which an undo is still running.
    c.undo = [this](CommittedDeletes entries) -> QCoro::Task<> {
      calls << QStringLiteral("undo");
      ++undosWaiting;
      co_await undoGate.wait();
      // Nothing below suspends again. Whoever polls this counter from the event loop therefore
      // sees zero only after the entries are marked and "undone" is logged.
      --undosWaiting;
      for (const CommittedDeletePtr& entry : entries) {
        // A permanent delete has nothing to bring back, so its entry is not marked as undone.
        if (entry->kind != DeleteKind::permanent) entry->undone = true;
      }
      calls << QStringLiteral("undone");
    };
    c.finalize = [this](CommittedDeletes) -> QCoro::Task<> {
      calls << QStringLiteral("finalize");
      co_return;
    };
    c.showMessage = messages.show();
    c.offerDiagnosticsReport = [this](std::exception_ptr failure) -> QCoro::Task<> {
      // The failure's text goes into the log, so a test can tell which exception reached the
      // report and not just that one did.
      calls << QStringLiteral("diagnostics ") + describeFailure(failure);
      co_return;
    };
    return c;
  }

  // An exception_ptr cannot be read directly; it has to be thrown again and caught. Anything not
  // derived from std::exception passes through to the caller.
  static QString describeFailure(std::exception_ptr failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& error) {
      return QString::fromUtf8(error.what());
    }
  }

  std::unique_ptr<CommitReviewScreen> open(QList<PhotoDto> pending) {
    auto screen = std::make_unique<CommitReviewScreen>(std::move(pending), callbacks());
    screen->resize(600, 700);
    screen->show();
    QTest::qWait(0);  // one turn of the event loop: what showing posted is handled
    return screen;
  }

  // The list as a person reads it: section titles and photo ids.
  static QStringList rows(const CommitReviewScreen& screen) {
    QStringList out;
    const PendingDeleteModel* model = screen.model();
    for (int row = 0; row < model->rowCount(); ++row) {
      const QModelIndex index = model->index(row);
      // Titles are put in brackets to tell them from ids, and other kinds of row are left out:
      // photos 1 and 3 of section A read "[A]", "1", "3".
      switch (model->kindAt(row)) {
        case PendingDeleteModel::RowKind::section:
          out << QStringLiteral("[%1]").arg(index.data().toString());
          break;
        case PendingDeleteModel::RowKind::photo:
          out << index.data(PendingDeleteModel::PhotoIdRole).toString();
          break;
        default:
          break;
      }
    }
    return out;
  }

  // The remove button is drawn by the delegate and is no widget of its own, so the click goes to
  // the list's viewport at the place the delegate computes for it.
  static void clickRemove(CommitReviewScreen& screen, std::int64_t id) {
    const PendingDeleteModel* model = screen.model();
    for (int row = 0; row < model->rowCount(); ++row) {
      const QModelIndex index = model->index(row);
      if (model->kindAt(row) != PendingDeleteModel::RowKind::photo ||
          index.data(PendingDeleteModel::PhotoIdRole).toLongLong() != id) {
        continue;
      }
      // visualRect() is given in viewport coordinates, so a row out of view has to be scrolled in
      // before its button can be hit.
      screen.listView()->scrollTo(index);
      const QRect button = PendingDeleteDelegate::removeButtonRect(screen.listView()->visualRect(index));
      QTest::mouseClick(screen.listView()->viewport(), Qt::LeftButton, {}, button.center());
      return;
    }
    // FAIL returns from this helper alone; the calling test records the failure and carries on.
    FAIL() << "no row for " << id;
  }

  // What the next commit returns or throws. It is looked up when the commit runs, so a test may
  // replace it while the screen is open. By default each photo goes to the desktop trash, photo 1
  // as entry "e1".
  std::function<CommitResult(const QList<PhotoDto>&)> commitAnswer = [](const QList<PhotoDto>& photos) {
    CommittedDeletes entries;
    for (const PhotoDto& p : photos)
      entries << makeCommittedDelete(QStringLiteral("e%1").arg(p.id), p, DeleteKind::systemTrash);
    return CommitResult{entries};
  };
  FakeMessages messages;
  // Holds back undos until a test, or the teardown, completes it.
  PendingSignal undoGate;
  int undosWaiting = 0;
  // The callbacks' log in the order things happened; tests compare it whole to prove that order.
  QStringList calls;
  QList<std::int64_t> removed;
  // The id whose removal fails. The tests use positive ids, so -1 refuses none.
  std::int64_t refuseRemoving = -1;
  ConsentPtr lastConsent;
};

TEST_F(CommitReviewScreenTest, SectionsFollowTheirFirstPhotoAndARemovedLastPhotoTakesItsTitle) {
  // The sections come in the order A, B, C, in which their first photos appear, and photo 3 joins
  // photo 1 under A. The title counts the four photos, not the seven rows.
  auto screen = open({photo(1, "A"), photo(2, "B"), photo(3, "A"), photo(4, "C")});
  EXPECT_EQ(rows(*screen), (QStringList{"[A]", "1", "3", "[B]", "2", "[C]", "4"}));
  EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("commit.title"))->text(), QStringLiteral("Review & Commit (4)"));
  EXPECT_EQ(screen->findChild<QPushButton*>(QStringLiteral("commit.commit"))->text(),
            QStringLiteral("Commit 4 deletions"));

  clickRemove(*screen, 2);
  // The callback fills removed before the screen has finished its own part, so the wait also asks
  // for the screen to be idle before the rows are read.
  testing::waitUntil([&] { return !screen->busy() && removed.size() == 1; });

  EXPECT_EQ(removed, QList<std::int64_t>{2});
  EXPECT_EQ(rows(*screen), (QStringList{"[A]", "1", "3", "[C]", "4"}));
  EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("commit.title"))->text(), QStringLiteral("Review & Commit (3)"));
}

// The review still queues a photo whose decision could not be cleared, so
// its row stays and the person learns why.
TEST_F(CommitReviewScreenTest, ARemovalThatFailsKeepsTheRowAndShowsTheError) {
  refuseRemoving = 3;
  auto screen = open({photo(1, "A"), photo(3, "A")});

  clickRemove(*screen, 3);
  testing::waitUntil([&] { return !messages.shown.isEmpty(); });

  EXPECT_EQ(rows(*screen), (QStringList{"[A]", "1", "3"}));
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0]->message.objectName, QStringLiteral("commit.removeError"));
  EXPECT_FALSE(messages.shown[0]->message.text.isEmpty());
  // A failed removal must release the screen as a successful one does, or it would stay blocked.
  EXPECT_FALSE(screen->busy());
}

TEST_F(CommitReviewScreenTest, CommittingEverythingLeavesAndTheMessageFinalizesWhenItCloses) {
  // The Zandel entry comes first here, yet the message names the desktop trash first: the text
  // groups entries by destination and does not follow their order.
  commitAnswer = [](const QList<PhotoDto>& photos) {
    return CommitResult{{makeCommittedDelete("e1", photos[0], DeleteKind::zandelTrash),
                         makeCommittedDelete("e2", photos[1], DeleteKind::systemTrash),
                         makeCommittedDelete("e3", photos[2], DeleteKind::systemTrash)}};
  };
  auto screen = open({photo(1, "A"), photo(2, "A"), photo(3, "B")});
  bool left = false;
  QObject::connect(screen.get(), &CommitReviewScreen::leaveRequested, [&] { left = true; });

  QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("commit.commit")), Qt::LeftButton);
  testing::waitUntil([&] { return left; });

  ASSERT_EQ(messages.shown.size(), 1);
  const CommitMessage& message = messages.shown[0]->message;
  EXPECT_EQ(message.text, QStringLiteral("2 photos moved to the desktop trash. 1 photo moved to Zandel\u2019s Trash."));
  EXPECT_EQ(message.actionLabel, QStringLiteral("Undo"));
  EXPECT_EQ(message.durationMs, 5000);
  // Destroys the screen while its message is still open. The finalize below must therefore work
  // without the page.
  screen.reset();  // the page is gone; the message is not

  messages.close(0, CommitMessageClosed::timeout);
  testing::waitUntil([&] { return calls.contains(QStringLiteral("finalize")); });
  // The message closed by timeout, so no undo stands between the commit and the finalize.
  EXPECT_EQ(calls, (QStringList{"commit 3", "finalize"}));
}

// A photo the engine left in place because its file changed since the scan
// is no failure: it stays listed with a mark, and the result says why.
TEST_F(CommitReviewScreenTest, PhotosChangedSinceTheScanStayListedAndMarked) {
  // The first list holds what was deleted, the second the photos left in place because they
  // changed.
  commitAnswer = [](const QList<PhotoDto>& photos) {
    return CommitResult{{makeCommittedDelete("e1", photos[0], DeleteKind::zandelTrash)}, {photos[1]}};
  };
  auto screen = open({photo(1, "A"), photo(2, "A")});
  QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("commit.commit")), Qt::LeftButton);
  testing::waitUntil([&] { return !messages.shown.isEmpty(); });

  EXPECT_EQ(messages.shown[0]->message.text,
            QStringLiteral("1 photo moved to Zandel\u2019s Trash. 1 photo changed since the scan, so it was left where "
                           "it is. Scan again to review it."));
  EXPECT_EQ(messages.shown[0]->message.actionLabel, QStringLiteral("Undo"));
  EXPECT_EQ(rows(*screen), (QStringList{"[A]", "2"}));
  // Row 0 is the title of A, so the remaining photo 2 is row 1.
  EXPECT_TRUE(screen->model()->index(1).data(PendingDeleteModel::ChangedSinceScanRole).toBool());
  EXPECT_FALSE(calls.join(u' ').contains(QStringLiteral("diagnostics")));

  // Nothing else committed: the sentence comes alone, without Undo, and the page stays.
  commitAnswer = [](const QList<PhotoDto>& photos) { return CommitResult{{}, photos}; };
  // Photo 2 is the one photo still listed, so this second commit is given that photo alone.
  QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("commit.commit")), Qt::LeftButton);
  testing::waitUntil([&] { return messages.shown.size() == 2; });
  EXPECT_EQ(messages.shown[1]->message.objectName, QStringLiteral("commit.changedSinceScan"));
  EXPECT_EQ(messages.shown[1]->message.text,
            QStringLiteral("1 photo changed since the scan, so it was left where it is. Scan again to review it."));
  EXPECT_TRUE(messages.shown[1]->message.actionLabel.isEmpty());
  EXPECT_EQ(rows(*screen), (QStringList{"[A]", "2"}));
}

TEST_F(CommitReviewScreenTest, OnlyPermanentDeletesGiveAMessageWithoutUndo) {
  commitAnswer = [](const QList<PhotoDto>& photos) {
    return CommitResult{{makeCommittedDelete("", photos[0], DeleteKind::permanent)}};
  };
  auto screen = open({photo(1, "A")});
  QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("commit.commit")), Qt::LeftButton);
  testing::waitUntil([&] { return !messages.shown.isEmpty(); });
  EXPECT_TRUE(messages.shown[0]->message.actionLabel.isEmpty());
  // With no action to run, the message must not carry a callback either.
  EXPECT_FALSE(messages.shown[0]->message.onAction);
}

TEST_F(CommitReviewScreenTest, UndoBringsPhotosBackToTheEndInCommitOrderBeforeFinalizeRuns) {
  // The entries come in the order 2, 1, the reverse of the list, and photo 3 has none, so it
  // stays. Undo appends them in that order, giving 3, 2, 1; grouped by section this reads A with 3
  // and 1, then B with 2.
  commitAnswer = [](const QList<PhotoDto>& photos) {
    return CommitResult{{makeCommittedDelete("e2", photos[1], DeleteKind::systemTrash),
                         makeCommittedDelete("e1", photos[0], DeleteKind::zandelTrash)}};
  };
  auto screen = open({photo(1, "A"), photo(2, "B"), photo(3, "A")});
  QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("commit.commit")), Qt::LeftButton);
  testing::waitUntil([&] { return !messages.shown.isEmpty(); });
  EXPECT_EQ(rows(*screen), (QStringList{"[A]", "3"}));

  // The same two steps as a press on Undo: the action starts the undo, then the message closes and
  // thereby makes the finalize due while the undo is still held at the gate.
  messages.shown[0]->message.onAction();
  messages.close(0, CommitMessageClosed::action);
  // One turn of the event loop: the finalize must not start in it.
  QTest::qWait(0);
  EXPECT_EQ(calls, (QStringList{"commit 3", "undo"}));  // finalize waits for the undo

  undoGate.complete();
  testing::waitUntil([&] { return calls.contains(QStringLiteral("finalize")); });
  EXPECT_EQ(calls, (QStringList{"commit 3", "undo", "undone", "finalize"}));
  // Photo 2 was committed first; its emptied section comes back after A.
  EXPECT_EQ(rows(*screen), (QStringList{"[A]", "3", "1", "[B]", "2"}));
}

TEST_F(CommitReviewScreenTest, AHeldCommitShowsNothingAndKeepsTheList) {
  // An empty result, with neither deleted nor changed photos, stands for a commit that did not go
  // ahead.
  commitAnswer = [](const QList<PhotoDto>&) { return CommitResult{}; };
  auto screen = open({photo(1, "A"), photo(2, "B")});
  bool left = false;
  QObject::connect(screen.get(), &CommitReviewScreen::leaveRequested, [&] { left = true; });

  QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("commit.commit")), Qt::LeftButton);
  // The call is logged when the commit begins, so its presence alone does not show that the screen
  // has dealt with the result; it must be idle too.
  testing::waitUntil([&] { return calls.size() == 1 && !screen->busy(); });
  QTest::qWait(0);  // one turn of the event loop: no message may come of it

  EXPECT_TRUE(messages.shown.isEmpty());
  EXPECT_FALSE(left);
  EXPECT_EQ(rows(*screen), (QStringList{"[A]", "1", "[B]", "2"}));
}

TEST_F(CommitReviewScreenTest, AFailedCommitOffersTheReportAndAPartialOneAlsoDropsWhatWent) {
  auto screen = open({photo(1, "A"), photo(2, "A"), photo(3, "A")});
  commitAnswer = [](const QList<PhotoDto>&) -> CommitResult { throw std::runtime_error("first photo failed"); };
  QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("commit.commit")), Qt::LeftButton);
  // Two calls, the commit and the report. The second attempt adds two more, hence the wait for
  // four further down.
  testing::waitUntil([&] { return calls.size() == 2; });
  EXPECT_EQ(calls[1], QStringLiteral("diagnostics first photo failed"));
  EXPECT_TRUE(messages.shown.isEmpty());
  EXPECT_EQ(rows(*screen), (QStringList{"[A]", "1", "2", "3"}));

  // The exception carries the cause together with the entries that were already deleted. The
  // report must name the inner cause, while photos 1 and 2 leave the list and get the usual
  // message.
  commitAnswer = [](const QList<PhotoDto>& photos) -> CommitResult {
    throw PartialCommitException(std::make_exception_ptr(std::runtime_error("third photo failed")),
                                 {makeCommittedDelete("e1", photos[0], DeleteKind::systemTrash),
                                  makeCommittedDelete("e2", photos[1], DeleteKind::systemTrash)});
  };
  QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("commit.commit")), Qt::LeftButton);
  testing::waitUntil([&] { return calls.size() == 4; });
  EXPECT_EQ(calls[3], QStringLiteral("diagnostics third photo failed"));
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0]->message.text, QStringLiteral("2 photos moved to the desktop trash."));
  EXPECT_EQ(rows(*screen), (QStringList{"[A]", "3"}));
}

TEST_F(CommitReviewScreenTest, TheSyncedNoteNamesTheOneProviderOnceTheSettingsHaveLoaded) {
  // The Dropbox folder is placed under the real home directory. Photo 3 lies elsewhere, so the
  // note must count 2 of the 3 photos.
  const QString home = QDir::homePath();
  auto screen = open({PhotoDto{.id = 1, .path = (home + "/Dropbox/a.jpg").toStdString()},
                      PhotoDto{.id = 2, .path = (home + "/Dropbox/b.jpg").toStdString()}, photo(3, "A")});
  testing::waitUntil([&] { return screen->findChild<QWidget*>(QStringLiteral("commit.syncedNote")) != nullptr; });
  EXPECT_TRUE(screen->syncedNoteText().startsWith(
      QStringLiteral("2 of these photos are in a folder synced with Dropbox. Deleting them also removes them from "
                     "Dropbox and your other devices. ")));
}

// The delete-without-copy consent goes to the commit as the very object the
// person gave, so the commit can tell it from a consent it asked for itself.
TEST_F(CommitReviewScreenTest, PhotosOfAnotherDriveGetANoteWhoseSkipCopyCommitsWithThatConsent) {
  testing::OffDriveWorld world;
  world.freeBytes = 100 * testing::OffDriveWorld::kGiB;
  ConsentPtr given;
  CommitScreenCallbacks c = callbacks();
  // Grants consent for just the photos in the plan and keeps the pointer, so the test can later
  // ask whether the commit was given this very object.
  c.confirmSkipCopy = [&given](QWidget*, OffDriveSpacePlan plan) -> QCoro::Task<ConsentPtr> {
    QSet<std::int64_t> ids;
    for (const PhotoDto& photo : plan.photos()) ids.insert(photo.id);
    given = std::make_shared<const PermanentDeleteConsent>(ids);
    co_return ConsentPtr(given);
  };
  // Built by hand because open() would use the fixture's plain callbacks, without the consent set
  // above. Photo 1 lies on E: and photo 2 on C:, so only the first concerns the note.
  CommitReviewScreen screen(
      {testing::photoAt(1, "E:\\shots\\a.jpg", 1000), testing::photoAt(2, "C:\\Users\\pat\\b.jpg", 1000)}, c);
  screen.resize(600, 700);
  screen.show();
  waitUntil([&] { return screen.findChild<QPushButton*>(QStringLiteral("commit.skipCopy")) != nullptr; });
  EXPECT_TRUE(screen.findChild<QLabel*>(QStringLiteral("commit.offDriveNote.text"))
                  ->text()
                  .startsWith(QStringLiteral("1 photo from E: (1000 B) is copied to Zandel")));
  auto* skip = screen.findChild<QPushButton*>(QStringLiteral("commit.skipCopy"));
  EXPECT_EQ(skip->text(), QStringLiteral("Delete from E: without a copy"));

  QTest::mouseClick(skip, Qt::LeftButton);
  waitUntil([&] { return calls.size() == 1; });

  ASSERT_TRUE(given);
  // Comparing shared pointers compares addresses, so a copy with the same ids would fail here.
  EXPECT_EQ(lastConsent, given);
  EXPECT_EQ(given->photoIds(), QSet<std::int64_t>{1});
}

// A screen reader hears labels and tooltips, never identifiers.
TEST_F(CommitReviewScreenTest, ScreenReadersHearLabelsNotIdentifiers) {
  const QString home = QDir::homePath();
  auto screen = open({PhotoDto{.id = 1, .path = (home + "/Dropbox/a.jpg").toStdString()}, photo(2, "A")});
  // The note appears some time after the page does; waiting for it brings its texts into the check
  // as well.
  testing::waitUntil([&] { return screen->findChild<QWidget*>(QStringLiteral("commit.syncedNote")) != nullptr; });
  EXPECT_EQ(testing::accessibleNameProblems(screen.get()), "");
}

// What a screen reader says of the list's rows, in order: the name of each
// photo row and its description.
QStringList spokenRows(QListView* list) {
  QStringList out;
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list);
  // Without an accessible interface the result is an empty list, which lets a caller poll until
  // the rows are there.
  for (int i = 0; face && i < face->childCount(); ++i) {
    QAccessibleInterface* row = face->child(i);
    if (!row || row->role() != QAccessible::ListItem) continue;
    const QString name = row->text(QAccessible::Name);
    // Photo rows are recognised by the file name within their spoken name; section titles have
    // none and are left out.
    if (name.contains(QLatin1String(".jpg"))) out << name + QStringLiteral(" | ") + row->text(QAccessible::Description);
  }
  return out;
}

// Two photos of one name from two folders: each row shows its folder, and
// is heard with it.
TEST_F(CommitReviewScreenTest, TwoPhotosOfOneNameAreToldApartByTheirFolder) {
  const PhotoDto first{.id = 1, .path = "/photos/A/same.jpg"};
  const PhotoDto second{.id = 2, .path = "/photos/B/same.jpg"};
  auto screen = open({first, second});
  QListView* list = screen->listView();
  waitUntil([&] { return spokenRows(list).size() == 2; });
  EXPECT_EQ(spokenRows(list), (QStringList{"Remove from queue (back to undecided): same.jpg | /photos/A",
                                           "Remove from queue (back to undecided): same.jpg | /photos/B"}));
  // Drawn apart: the rows differ where their texts are.
  const PendingDeleteModel* model = screen->model();
  QList<QImage> drawn;
  for (int row = 0; row < model->rowCount(); ++row) {
    if (model->kindAt(row) != PendingDeleteModel::RowKind::photo) continue;
    const QRect rect = list->visualRect(model->index(row));
    // Cuts 80 pixels from either end of the row, so a row 600 wide is compared over its middle
    // 440.
    drawn << list->viewport()->grab(QRect(rect.left() + 80, rect.top(), rect.width() - 160, rect.height())).toImage();
  }
  ASSERT_EQ(drawn.size(), 2);
  EXPECT_NE(drawn[0], drawn[1]);
}

// The list by keys: Tab reaches it, the arrows go from photo to photo over
// the section titles, Space or Delete takes the photo back, and the keyboard
// stays in the list on the photo that took its place.
TEST_F(CommitReviewScreenTest, TheListIsWorkedByKeys) {
  auto screen = open({photo(1, "A"), photo(2, "B"), photo(3, "B"), photo(4, "C")});
  screen->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
  QListView* list = screen->listView();
  const QList<QWidget*> stops = testing::tabWalk(screen.get());
  ASSERT_TRUE(stops.contains(list)) << "Tab reaches the list";
  // The Tab walk has moved the focus about, so the list is given it again before the keys are
  // tried.
  list->setFocus();
  // Gives 0 when the list has no current row, which matches none of the ids used here.
  const auto currentId = [&] { return list->currentIndex().data(PendingDeleteModel::PhotoIdRole).toLongLong(); };
  EXPECT_EQ(currentId(), 1);
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(currentId(), 2) << "over the title of B";
  QTest::keyClick(list, Qt::Key_Space);
  waitUntil([&] { return !screen->busy() && removed.size() == 1; });
  EXPECT_EQ(removed, QList<std::int64_t>{2});
  EXPECT_TRUE(list->hasFocus());
  // Photo 3 moves up into the place of photo 2 and keeps section B alive.
  EXPECT_EQ(currentId(), 3);
  QTest::keyClick(list, Qt::Key_End);
  EXPECT_EQ(currentId(), 4);
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_EQ(currentId(), 3);
  // Photo 3 is the last of section B by now, so the title of B goes with it.
  QTest::keyClick(list, Qt::Key_Delete);
  waitUntil([&] { return !screen->busy() && removed.size() == 2; });
  EXPECT_EQ(removed, (QList<std::int64_t>{2, 3}));
  EXPECT_EQ(rows(*screen), (QStringList{"[A]", "1", "[C]", "4"}));
}

TEST_F(CommitReviewScreenTest, TabWalksThePageInReadingOrderAndEveryStopIsNamed) {
  const QString home = QDir::homePath();
  auto screen = open({PhotoDto{.id = 1, .path = (home + "/Dropbox/a.jpg").toStdString()}, photo(2, "A")});
  screen->activateWindow();
  // Tab moves the focus only within an active window, so the walk has to wait for the activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
  EXPECT_EQ(testing::tabWalkProblems(screen.get(), 3), "");
}

}  // namespace
}  // namespace zandel
