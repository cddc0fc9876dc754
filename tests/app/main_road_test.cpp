// One cleanup through the real window, the real engine library and real
// files: pick a folder, scan, open the review from the summary, mark an exact
// copy for deletion, decide one similar photo in the swipe review, commit
// through the commit screen, then find the photo in the trash screen and
// restore it. The window is driven only through controls found by name.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/app_test_env.h"
#include "app/screens/screen_test_support.h"
#include "app/support/folder_answer.h"
#include "app/support/photo_fixtures.h"
#include "app/support/real_engine.h"
#include "screens/review/exact_group_view.h"
#include "screens/review/review_grid_view.h"
#include "screens/review/review_screen.h"
#include "screens/scan/scan_screen.h"
#include "screens/summary/scan_summary_screen.h"
#include "screens/trash/trash_entry_row.h"
#include "screens/trash/trash_screen.h"
#include "services/settings/locale_controller.h"
#include "services/settings/theme_controller.h"
#include "shell/app_navigator.h"
#include "support/await.h"
#include "support/files.h"
#include "widgets/file_dialogs.h"
#include "zandel_app.h"

namespace zandel {
namespace {

using testing::await;
using testing::readFileBytes;
using testing::waitUntil;

QString demoPhoto(const QString& name) {
  return testing::photoFixture(QStringLiteral("jpeg/kphotoalbum/demo/") + name);
}

// Names of the windows that showed while it lived.
class ShownWindows : public QObject {
 public:
  ShownWindows() { qApp->installEventFilter(this); }
  ~ShownWindows() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
      names << watched->objectName();
    }
    return false;
  }
  QStringList names;
};

class MainRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFileInfo::exists(demoPhoto(QStringLiteral("donna.jpg")))) GTEST_SKIP() << "photo fixtures not found";
    // A few distinct photos, an exact copy of one and a smaller, rougher
    // re-encode of another: an exact group and a similar group.
    for (const char* name : {"donna.jpg", "pool.jpg", "snow.jpg", "skagen.jpg", "sunset.jpg"}) {
      ASSERT_TRUE(QFile::copy(demoPhoto(QString::fromLatin1(name)), photos.filePath(QString::fromLatin1(name))));
    }
    ASSERT_TRUE(QDir(photos.path()).mkpath(QStringLiteral("copies")));
    ASSERT_TRUE(
        QFile::copy(demoPhoto(QStringLiteral("donna.jpg")), photos.filePath(QStringLiteral("copies/donna.jpg"))));
    ASSERT_TRUE(QDir(photos.path()).mkpath(QStringLiteral("variants")));
    const QImage pool(demoPhoto(QStringLiteral("pool.jpg")));
    ASSERT_FALSE(pool.isNull());
    ASSERT_TRUE(pool.scaledToWidth(pool.width() * 7 / 10, Qt::SmoothTransformation)
                    .save(photos.filePath(QStringLiteral("variants/pool_small.jpg")), "JPEG", 60));

    // The desktop trash of a private data folder.
    engine.emplace(testing::RealEngine::DesktopTrash::privateHome);
    appThemeMode().setValue(qEnvironmentVariableIsSet("ZANDEL_ROAD_DARK") ? ThemeMode::dark : ThemeMode::light);
    appLocale().setValue(LocaleTag::parse(u"en"));
    picker.folder = photos.path();
    FileDialogs::setForTesting(&picker);
    testing::clearMessages();

    window = std::make_unique<ZandelApp>();
    const QStringList size = qEnvironmentVariable("ZANDEL_ROAD_SIZE", QStringLiteral("1344x728")).split(u'x');
    window->resize(size.value(0).toInt(), size.value(1).toInt());
    window->show();
    auto* home = qobject_cast<ScanScreen*>(window->navigator()->widget(0));
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(waitUntil([&] { return home->isPrefillFinished(); }, 10000));
  }
  void TearDown() override {
    window.reset();
    testing::clearMessages();
    FileDialogs::setForTesting(nullptr);
    engine.reset();
    appLocale().setValue(std::nullopt);
  }

  QWidget* top() const { return window->navigator()->currentWidget(); }
  bool onTop(const QString& name) const { return top() && top()->objectName() == name; }
  // The shown control of that name inside `in` (the window when null),
  // waited for a little: new rows show from the event loop.
  template <class T = QWidget>
  T* shown(const QString& name, QWidget* in = nullptr) const {
    T* found = nullptr;
    waitUntil(
        [&] {
          for (T* w : (in ? in : window.get())->findChildren<T*>(name)) {
            if (w->isVisible()) {
              found = w;
              return true;
            }
          }
          return false;
        },
        5000);
    return found;
  }
  // With ZANDEL_ROAD_SHOTS set to a folder, each step's window is saved
  // there to be looked at (ZANDEL_ROAD_DARK and ZANDEL_ROAD_SIZE=WxH vary it).
  void snapshot(const QString& name) {
    const QString folder = qEnvironmentVariable("ZANDEL_ROAD_SHOTS");
    if (folder.isEmpty()) return;
    waitUntil([] { return false; }, 300);
    window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
  }
  void click(QWidget* control) {
    ASSERT_NE(control, nullptr);
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
  }

  testing::AppTestEnv env;
  QTemporaryDir photos;
  testing::FolderAnswer picker;
  std::optional<testing::RealEngine> engine;
  std::unique_ptr<ZandelApp> window;
};

TEST_F(MainRoadTest, FoldersScanSummaryReviewSwipeCommitTrashAndRestore) {
  // Folders and scan.
  snapshot(QStringLiteral("1-home"));
  click(shown(QStringLiteral("home.addFolder")));
  snapshot(QStringLiteral("2-folder"));
  click(shown(QStringLiteral("home.scanFolders")));
  ASSERT_TRUE(waitUntil([&] { return onTop(QStringLiteral("summary.screen")); }, 120000));
  snapshot(QStringLiteral("3-summary"));

  // Summary -> review.
  click(shown(QStringLiteral("summary.reviewPhotos"), top()));
  ASSERT_TRUE(waitUntil([&] { return onTop(QStringLiteral("review.screen")); }, 10000));
  auto* review = qobject_cast<ReviewScreen*>(top());
  ASSERT_NE(review, nullptr);
  ReviewDecisions& decisions = review->state().decisions();
  snapshot(QStringLiteral("4-review"));

  // Mark the second exact copy for deletion in the grid.
  click(shown(QStringLiteral("review.tab.exact"), review));
  ReviewGridView* exactGrid = review->gridFor(SwipeTabKind::exactDuplicates);
  exactGrid->bindNow();
  auto* exact = shown<ExactGroupView>(QStringLiteral("review.exactGroup"), exactGrid);
  ASSERT_NE(exact, nullptr);
  const QList<QWidget*> rows = exact->findChildren<QWidget*>(QStringLiteral("review.exactCopyRow"));
  ASSERT_EQ(rows.size(), 2);
  const PhotoDto copy = exact->photos()[1];
  const QString copyPath = QString::fromStdString(copy.path);
  const QByteArray copyBytes = readFileBytes(copyPath);
  ASSERT_FALSE(copyBytes.isEmpty());
  click(rows[1]->findChild<QWidget*>(QStringLiteral("photoCard.delete")));
  ASSERT_TRUE(waitUntil([&] { return decisions.decisionOf(copy.id) == PhotoAction::remove && !decisions.busy(); }));

  // One swipe step in the similar group: keep the opened photo with the key.
  click(shown(QStringLiteral("review.tab.similar"), review));
  ReviewGridView* similarGrid = review->gridFor(SwipeTabKind::similar);
  ASSERT_TRUE(waitUntil([&] {
    similarGrid->bindNow();
    return similarGrid->isVisible() && !similarGrid->boundCards().empty();
  }));
  ReviewPhotoCard* card = similarGrid->boundCards().front();
  const qint64 swiped = card->state().photo.id;
  click(shown(QStringLiteral("photoCard.open"), card));
  ASSERT_TRUE(waitUntil([&] { return onTop(QStringLiteral("swipe.screen")); }, 10000));
  QWidget* swipe = top();
  snapshot(QStringLiteral("5-swipe"));
  QTest::keyClick(swipe, Qt::Key_Right);
  ASSERT_TRUE(waitUntil([&] { return decisions.decisionOf(swiped) == PhotoAction::keep && !decisions.busy(); }));
  QTest::keyClick(top(), Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return onTop(QStringLiteral("review.screen")); }, 10000));
  // The grid's card shows the decision the swipe made.
  ASSERT_TRUE(waitUntil([&] {
    similarGrid->bindNow();
    for (ReviewPhotoCard* shownCard : similarGrid->boundCards()) {
      if (shownCard->state().photo.id == swiped) return shownCard->state().decision == PhotoAction::keep;
    }
    return false;
  }));

  // The pending-commit bar opens the commit screen; commit.
  click(shown(QStringLiteral("review.reviewAndCommit"), review));
  ASSERT_TRUE(waitUntil([&] { return onTop(QStringLiteral("commit")); }, 10000));
  snapshot(QStringLiteral("6-commit"));
  click(shown(QStringLiteral("commit.commit"), top()));
  ASSERT_TRUE(waitUntil([&] { return !QFileInfo::exists(copyPath); }, 20000));
  // Where the photo went is explained once.
  QDialog* explained = testing::waitForDialog(QStringLiteral("spaceFreed"));
  ASSERT_NE(explained, nullptr);
  ASSERT_TRUE(testing::clickIn(explained, QStringLiteral("spaceFreed.ok")));
  ASSERT_TRUE(waitUntil([&] { return onTop(QStringLiteral("review.screen")); }, 10000));
  EXPECT_TRUE(decisions.isRemoved(copy.id));

  // The trash button of the review's app bar -> restore.
  click(shown(QStringLiteral("nav.trash"), review));
  ASSERT_TRUE(waitUntil([&] { return onTop(QStringLiteral("trash.screen")); }, 10000));
  auto* trash = qobject_cast<TrashScreen*>(top());
  ASSERT_NE(trash, nullptr);
  ASSERT_TRUE(waitUntil([&] { return !trash->busy() && trash->entries().size() == 1u; }, 15000));
  const TrashEntryDto entry = trash->entries()[0];
  snapshot(QStringLiteral("7-trash"));
  auto* row = trash->findChild<TrashEntryRow*>(QStringLiteral("entry-") + QString::fromStdString(entry.entryId));
  ASSERT_NE(row, nullptr);
  click(row->findChild<QToolButton*>(QStringLiteral("trash.restore")));
  ASSERT_TRUE(waitUntil([&] { return trash->entries().empty() && !trash->busy(); }, 15000));
  EXPECT_EQ(readFileBytes(copyPath), copyBytes);

  // Back to the scan screen, page by page.
  click(shown(QStringLiteral("nav.back"), trash));
  ASSERT_TRUE(waitUntil([&] { return onTop(QStringLiteral("review.screen")); }));
  click(shown(QStringLiteral("nav.back"), top()));
  ASSERT_TRUE(waitUntil([&] { return onTop(QStringLiteral("summary.screen")); }));
  QPointer<QWidget> firstSummary = top();
  click(shown(QStringLiteral("nav.back"), top()));
  ASSERT_TRUE(waitUntil([&] { return onTop(QStringLiteral("scan.screen")) && !firstSummary; }));

  // The engine kept the swipe's decision: the next scan leaves that photo out,
  // and showing it again rescans under the progress dialog.
  click(shown(QStringLiteral("home.scanFolders")));
  ASSERT_TRUE(waitUntil([&] { return onTop(QStringLiteral("summary.screen")); }, 120000));
  QPointer<ScanSummaryScreen> second = qobject_cast<ScanSummaryScreen*>(top());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->summary().previouslyKeptExcluded, 1);
  ShownWindows dialogs;
  click(shown(QStringLiteral("summary.showKeptPhotos"), second));
  ASSERT_TRUE(waitUntil([&] { return !second && onTop(QStringLiteral("summary.screen")); }, 120000));
  EXPECT_TRUE(dialogs.names.contains(QStringLiteral("scan.progressDialog")));
  auto* third = qobject_cast<ScanSummaryScreen*>(top());
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->summary().previouslyKeptExcluded, 0);
}

}  // namespace
}  // namespace zandel
