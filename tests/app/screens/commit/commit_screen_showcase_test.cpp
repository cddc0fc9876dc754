// Shows the commit screen and its dialogs in a window of their own, to be
// looked at (screenshots under a virtual display). Does nothing unless
// ZANDEL_COMMIT_SHOWCASE names what to show: "screen", "noRoom", "step1",
// "step2", "skipCopy" or "spaceFreed"; ZANDEL_COMMIT_SHOWCASE_DARK=1 uses the dark theme.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "app/app_test_env.h"
#include "app/screens/commit/wait_until.h"
#include "l10n/app_localizations_ext.h"
#include "screens/commit/commit_review_screen.h"
#include "screens/commit/off_drive_dialogs.h"
#include "screens/commit/space_freed_dialog.h"
#include "zandel_ui_kit/zandel_theme.h"

namespace zandel {
namespace {

// Polls until a visible dialog with that object name exists anywhere below the given widget.
// Visibility is checked because a closed dialog may still be there as a hidden child. If several
// are visible the last one found wins; null means the wait ended without one.
QDialog* openDialog(QWidget* over, const QString& id) {
  QDialog* found = nullptr;
  testing::waitUntil([&] {
    for (QDialog* dialog : over->findChildren<QDialog*>(id)) {
      if (dialog->isVisible()) found = dialog;
    }
    return found != nullptr;
  });
  return found;
}

// Both the dialog and the button must exist, as they are used directly. click() runs the connected
// slots before it returns and does nothing on a disabled button.
void press(QDialog* dialog, const QString& id) { dialog->findChild<QPushButton*>(id)->click(); }

TEST(CommitScreenShowcase, Show) {
  const QString what = qEnvironmentVariable("ZANDEL_COMMIT_SHOWCASE");
  // Skipping returns from the test here, so an ordinary test run builds no window and never enters
  // an event loop that waits for a person.
  if (what.isEmpty()) GTEST_SKIP() << "only run to look at the screens";
  testing::AppTestEnv env;
  AppLocalizationsX::install(AppLocalizations::lookup(LocaleTag::parse(QStringLiteral("en"))));
  loadKitFonts();
  const ZandelTheme& theme =
      qEnvironmentVariableIntValue("ZANDEL_COMMIT_SHOWCASE_DARK") ? zandelDarkTheme() : zandelTheme();
  QApplication::setPalette(theme.palette());
  QApplication::setFont(theme.font);

  // Holds the copied pictures and removes them when the test returns. That is after the event loop
  // has ended, so the files stay readable while the screen is up.
  QTemporaryDir photos;
  const QString fixtures =
      QDir(qEnvironmentVariable("ZANDEL_PHOTO_FIXTURES")).filePath(QStringLiteral("jpeg/kphotoalbum/demo"));
  const char* names[] = {"donna.jpg", "skagen.jpg", "pool.jpg", "jesper.jpg", "bar55.jpg", "blackie.jpg"};
  const char* sections[] = {"Similar group", "Similar group", "Screenshots",
                            "Low quality",   "Similar group", "Low quality"};
  QList<PhotoDto> pending;
  QHash<std::int64_t, QString> labels;
  // Ids run from 1 to 6; the first two photos go to Dropbox/Camera, the other four to Pictures.
  // The sizes are made up, not read from the files: 2,400,000 bytes for id 1 and 310,000 more for
  // each next one, so id 6 has 3,950,000.
  for (int i = 0; i < 6; ++i) {
    const QString folder =
        QDir(photos.path()).filePath(i < 2 ? QStringLiteral("Dropbox/Camera") : QStringLiteral("Pictures"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QString::fromLatin1(names[i]));
    QFile::copy(QDir(fixtures).filePath(QString::fromLatin1(names[i])), path);
    pending << PhotoDto{.id = i + 1, .path = path.toStdString(), .sizeBytes = 2'400'000 + i * 310'000};
    labels.insert(i + 1, QString::fromLatin1(sections[i]));
  }

  CommitScreenCallbacks callbacks;
  callbacks.categoryLabel = [labels](const PhotoDto& photo) { return labels.value(photo.id); };
  auto* screen = new CommitReviewScreen(pending, callbacks);
  screen->setWindowTitle(QStringLiteral("Zandel"));
  screen->resize(qEnvironmentVariableIntValue("ZANDEL_COMMIT_SHOWCASE_WIDTH") > 0
                     ? qEnvironmentVariableIntValue("ZANDEL_COMMIT_SHOWCASE_WIDTH")
                     : 1344,
                 728);
  screen->show();

  // Built by hand from ids 1 to 3. The drive names come from this map and not from the photos'
  // paths, which lie in the temporary folder.
  const OffDriveSpacePlan plan{pending.mid(0, 3),
                               {{1, QStringLiteral("/media/pat/CARD")},
                                {2, QStringLiteral("/media/pat/CARD")},
                                {3, QStringLiteral("/media/pat/CARD")}},
                               512LL * 1024 * 1024};
  // A later dialog is reached by answering the ones before it: "step1" presses noRoom.delete,
  // "step2" presses that and then step1.continue. The dialog that opens last is left unanswered
  // for the event loop below.
  if (what == QStringLiteral("noRoom") || what == QStringLiteral("step1") || what == QStringLiteral("step2")) {
    auto flow = confirmPermanentDeleteOffDrive(screen, plan);
    if (what != QStringLiteral("noRoom"))
      press(openDialog(screen, QStringLiteral("offDrive.noRoom")), QStringLiteral("offDrive.noRoom.delete"));
    if (what == QStringLiteral("step2"))
      press(openDialog(screen, QStringLiteral("offDrive.step1")), QStringLiteral("offDrive.step1.continue"));
    QApplication::exec();
  } else if (what == QStringLiteral("skipCopy")) {
    auto flow = confirmSkipCopyOffDrive(screen, plan);
    QApplication::exec();
  } else if (what == QStringLiteral("spaceFreed")) {
    auto flow = showSpaceFreedDialogOnce(screen, {DeleteKind::zandelTrash});
    QApplication::exec();
  } else {
    QApplication::exec();
  }
}

}  // namespace
}  // namespace zandel
