/*
 * Lists the trash and carries out restoring and emptying. `load` is the one place that fills
 * `entries_` and `storedBytes_`; it runs at construction and again after an action passed through
 * `guarded`, so the rows come from a new listing and not from local edits. A row's button starts
 * `restore`, which may turn to `restoreToFolder`, and the floating button starts
 * `confirmEmptyTrash`. `showState` derives what is visible from `busy_` and `entries_`. The work
 * runs in detached coroutines that can outlast the screen, so they check that it is still there
 * before touching it after a wait.
 */
#include "screens/trash/trash_screen.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "l10n/app_localizations_ext.h"
#include "screens/trash/trash_entry_row.h"
#include "screens/trash/trash_screen_texts.h"
#include "services/app_info/package_info.h"
#include "services/core/async.h"
#include "services/diagnostics/diagnostics_log.h"
#include "services/trash/system_trash_opener.h"
#include "services/trash/trash_api.h"
#include "services/trash/trash_drive_not_connected.h"
#include "services/trash/trash_entry_gone.h"
#include "services/trash/trash_listing.h"
#include "services/trash/trash_maintenance.h"
#include "shell/alive_guard.h"
#include "shell/app_navigator.h"
#include "shell/message_area.h"
#include "usage_counters/src/usage.h"
#include "utils/formatters.h"
#include "widgets/file_dialogs.h"
#include "widgets/modal_dialog.h"
#include "widgets/page_header.h"
#include "widgets/screen_message.h"
#include "zandel_ui_kit/material_icon.h"

namespace zandel {
namespace {

constexpr int kColumnWidth = 720;
// Blank space under the last row, so that it can be scrolled clear of the floating button. The
// button sits 24 px above the bottom, which leaves 64 px for its height and a gap.
constexpr int kFloatingRoom = 88;

const AppLocalizations& loc() { return AppLocalizationsX::l10n(); }

// The button waits, hidden, until something on this machine is known to open the trash.
QCoro::Task<> offerWhereTheTrashOpens(QPointer<QWidget> button) {
  auto asking = canOpenSystemTrash();
  const bool opens = co_await std::move(asking);
  // The pointer turns null if the button is deleted during the check.
  if (button) button->setVisible(opens);
}

// A trash that does not open is said, never passed over in silence.
QCoro::Task<> openDesktopTrash(QPointer<QWidget> screen) {
  try {
    auto opening = openSystemTrash();
    co_await std::move(opening);
  } catch (...) {
    DiagnosticsLog::instance().error(QStringLiteral("trash_open"), std::current_exception());
    // The failure is logged in any case; the message needs a screen that still exists and is
    // visible.
    if (screen && screen->isVisible()) {
      showScreenMessage(screen, loc().trashScreenActionFailed(), QStringLiteral("trash.openFailed"));
    }
  }
}

QLabel* smallBody(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * 0.92);
  label->setFont(font);
  return label;
}

}  // namespace

TrashScreen::TrashScreen(std::shared_ptr<const TrashApi> api, QWidget* parent) : QWidget(parent), api_(std::move(api)) {
  setObjectName(QStringLiteral("trash.screen"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(new PageHeader(loc().commonTrash(), this));

  // The column is at most 720 px wide, centred at the top.
  auto* centring = new QHBoxLayout;
  centring->setContentsMargins(0, 0, 0, 0);
  column_ = new QWidget(this);
  column_->setMaximumWidth(kColumnWidth);
  centring->addWidget(column_);
  outer->addLayout(centring, 1);

  auto* column = new QVBoxLayout(column_);
  column->setContentsMargins(16, 8, 16, 0);
  column->setSpacing(8);

  progress_ = new QProgressBar(column_);
  progress_->setObjectName(QStringLiteral("trash.loading"));
  // An empty range makes Qt show a busy indicator instead of a percentage.
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedWidth(160);
  column->addWidget(progress_, 0, Qt::AlignHCenter);

  recycleNote_ = new QWidget(column_);
  recycleNote_->setObjectName(QStringLiteral("trash.recycleBinNote"));
  auto* note = new QVBoxLayout(recycleNote_);
  note->setContentsMargins(0, 0, 0, 0);
  note->addWidget(smallBody(loc().trashScreenRecycleBinNote(), recycleNote_));
  auto* open = new QPushButton(materialIcon(MaterialIcon::openInNew, &ColorScheme::primary),
                               loc().trashScreenOpenRecycleBin(), recycleNote_);
  open->setObjectName(QStringLiteral("trash.openSystemTrash"));
  open->setFlat(true);
  // An explicit hide outlasts the showing of the parent, so `showState` can reveal the note
  // without revealing this button.
  open->setVisible(false);
  connect(open, &QPushButton::clicked, this,
          [this] { spawnDetached(openDesktopTrash(QPointer<QWidget>(this)), QStringLiteral("trash_open")); });
  note->addWidget(open, 0, Qt::AlignLeft);
  spawnDetached(offerWhereTheTrashOpens(QPointer<QWidget>(open)), QStringLiteral("trash_open_check"));
  column->addWidget(recycleNote_);

  summary_ = smallBody(QString(), column_);
  summary_->setObjectName(QStringLiteral("trash.summary"));
  column->addWidget(summary_);

  list_ = new QScrollArea(column_);
  list_->setObjectName(QStringLiteral("trash.list"));
  list_->setFrameShape(QFrame::NoFrame);
  // The body follows the viewport's width, so rows narrow with the window and shorten their
  // contents; there is no sideways scrolling.
  list_->setWidgetResizable(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* listBody = new QWidget(list_);
  rows_ = new QVBoxLayout(listBody);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
  list_->setWidget(listBody);
  column->addWidget(list_, 1);

  emptyMessage_ = new QLabel(loc().trashScreenEmptyMessage(), column_);
  emptyMessage_->setObjectName(QStringLiteral("trash.emptyMessage"));
  emptyMessage_->setAlignment(Qt::AlignCenter);
  // Has the same stretch as the list. After loading just one of the two is visible, and it takes
  // all the remaining height.
  column->addWidget(emptyMessage_, 1);

  // A child of the screen and in no layout, so it floats over the column; `placeEmptyButton` gives
  // it its position.
  emptyButton_ = new QPushButton(materialIcon(MaterialIcon::deleteForever, &ColorScheme::onError),
                                 loc().trashScreenEmptyTrashButton(), this);
  emptyButton_->setObjectName(QStringLiteral("trash.empty"));
  styleFilledButton(emptyButton_, /*danger=*/true);
  MessageArea::markFloatingButton(emptyButton_);
  connect(emptyButton_, &QPushButton::clicked, this,
          [this] { spawnDetached(confirmEmptyTrash(), QStringLiteral("trash_empty")); });

  // Has to stay last: a QCoro task runs at once up to its first wait, so `load` calls `showState`
  // before this constructor returns, and that touches nearly all the widgets made above.
  spawnDetached(load(), QStringLiteral("trash_load"));
}

TrashScreen::~TrashScreen() = default;

QCoro::Task<> TrashScreen::openOver(QWidget* from) {
  AppNavigator* navigator = AppNavigator::of(from);
  // When no navigator is found for `from`, no screen is created and the task simply ends.
  if (!navigator) co_return;
  auto pushing = navigator->pushPage(new TrashScreen(std::make_shared<TrashApi>()));
  co_await std::move(pushing);
}

// Collects the new listing in locals and replaces the members only at the end, in one go without a
// wait between, so the count, the size and the rows belong together. A failure ends as an empty
// list with a message.
QCoro::Task<> TrashScreen::load() {
  AliveGuard guard(this);
  busy_ = true;
  showState();
  // Runs before the listing, so that the list shows the trash as maintenance left it.
  co_await runTrashMaintenanceQuietly();
  if (!guard.shown()) co_return;

  std::vector<TrashEntryDto> listed;
  qint64 bytes = 0;
  try {
    auto listing = api_->list();
    const std::vector<TrashEntryDto> all = co_await std::move(listing);
    for (const TrashEntryDto& entry : all) {
      if (isListedInTrash(entry)) listed.push_back(entry);
    }
    // Sized from the filtered entries, so the summary's count and size speak of the same photos.
    auto sizing = trashStoredBytes(listed);
    bytes = co_await std::move(sizing);
  } catch (...) {
    DiagnosticsLog::instance().error(QStringLiteral("trash_load"), std::current_exception());
    // A failure while sizing also drops a listing that had succeeded; entries are not shown with a
    // wrong total.
    listed.clear();
    bytes = 0;
    if (guard.shown()) showScreenMessage(this, loc().trashScreenActionFailed(), QStringLiteral("trash.actionFailed"));
  }
  if (!guard.shown()) co_return;
  entries_ = std::move(listed);
  storedBytes_ = bytes;
  busy_ = false;
  // The rows and the visible state both read the members set just above. The signal comes last,
  // when the widgets match them.
  rebuildRows();
  showState();
  emit loaded();
}

// Runs one action, turns an exception into a log entry and a message, then reloads either way,
// since a failed action may have changed part of the trash. The action is taken by value on
// purpose: a coroutine lambda reads its captures from the lambda object, which therefore has to
// live in this frame until the run is over.
template <typename Action>
QCoro::Task<> TrashScreen::guarded(Action action) {
  AliveGuard guard(this);
  try {
    auto running = action();
    co_await std::move(running);
  } catch (...) {
    DiagnosticsLog::instance().error(QStringLiteral("trash_action"), std::current_exception());
    if (guard.shown()) showScreenMessage(this, loc().trashScreenActionFailed(), QStringLiteral("trash.actionFailed"));
  }
  if (!guard.shown()) co_return;
  co_await load();
}

// Takes the entry by value because the wait can outlast the row and the list it came from. It
// checks the drive first, and asks about another folder either then or when the restore itself
// finds the drive gone.
QCoro::Task<> TrashScreen::restore(TrashEntryDto entry) {
  AliveGuard guard(this);
  // A copy the trash found again without its former place (only its name is known) can only go into a folder
  // the person picks.
  if (!QDir::isAbsolutePath(QString::fromStdString(entry.originalPath))) {
    co_await restoreToFolder(entry);
    co_return;
  }
  RestoreDriveCheck drive;
  try {
    auto checking = api_->checkRestoreDrive(entry);
    drive = co_await std::move(checking);
  } catch (...) {
    // A check that throws is not reported here; the default result decides how the restore goes
    // on.
    drive = {};
  }
  if (!guard.shown()) co_return;

  if (drive.check != DriveCheck::ok) {
    auto asking = confirmRestoreElsewhere(drive.check, drive.drive, entry.systemTrash);
    const bool elsewhere = co_await std::move(asking);
    // Declining ends here without a reload, since nothing has been changed.
    if (guard.shown() && elsewhere) co_await restoreToFolder(entry);
    co_return;
  }

  // A drive that turns out not to be connected offers the folder only for an
  // entry whose copy lies in the application's trash.
  bool driveGone = false;
  // `driveGone` is captured by reference, which holds because this coroutine waits for `guarded`
  // and its frame stays alive meanwhile. An entry that is gone gets its own message, and the
  // reload follows. A missing drive is only noted for the question below. Other exceptions pass on
  // to `guarded` and its general message.
  auto restoring = [this, guard, entry, &driveGone]() -> QCoro::Task<> {
    try {
      auto put = api_->restore(QString::fromStdString(entry.entryId));
      co_await std::move(put);
      Usage::count(UsageCounter::trashRestored);
      if (guard.shown()) showScreenMessage(this, loc().trashScreenRestored(), QStringLiteral("trash.restoredSnackbar"));
    } catch (const TrashEntryGone&) {
      if (guard.shown())
        showScreenMessage(this, loc().trashScreenNoLongerInRecycleBin(), QStringLiteral("trash.entryGone"));
    } catch (const TrashDriveNotConnected&) {
      driveGone = true;
    }
  };
  co_await guarded(restoring);
  // The list has been reloaded by now, so the question works from this coroutine's own copy of the
  // entry.
  if (!guard.shown() || !driveGone) co_return;
  auto asking = confirmRestoreElsewhere(DriveCheck::missing, trashDriveName(QString::fromStdString(entry.originalPath)),
                                        entry.systemTrash);
  const bool elsewhere = co_await std::move(asking);
  if (guard.shown() && elsewhere && !entry.systemTrash) co_await restoreToFolder(entry);
}

// Gives true only for the button that restores to a folder, whose value is 1.
QCoro::Task<bool> TrashScreen::confirmRestoreElsewhere(DriveCheck check, QString driveName, bool inRecycleBin) {
  const bool missing = check == DriveCheck::missing;
  DialogSetup setup;
  setup.objectName = missing ? QStringLiteral("trash.driveMissing") : QStringLiteral("trash.driveDifferent");
  setup.title = missing ? loc().trashRestoreDriveMissingTitle() : loc().trashRestoreDriveDifferentTitle();
  // An entry in the system trash gets the same text for either kind of drive trouble, and no
  // folder button, so its dialog only informs.
  if (inRecycleBin) {
    setup.text = loc().trashRestoreDriveMissingBodySystem(driveName);
  } else if (missing) {
    setup.text = loc().trashRestoreDriveMissingBody(driveName);
  } else {
    setup.text = loc().trashRestoreDriveDifferentBody(driveName, kAppName);
  }
  setup.buttons << DialogButton{loc().commonCancel(), QStringLiteral("trash.drive.cancel"), 0,
                                DialogButton::Style::text, true};
  if (!inRecycleBin) {
    setup.buttons << DialogButton{loc().trashRestoreToFolderButton(), QStringLiteral("trash.restoreToFolder"), 1,
                                  DialogButton::Style::filled, false};
  }
  auto asking = askChoice(this, setup);
  // `co_await` binds tighter than `==`, so it is the answer that is compared with 1.
  co_return co_await std::move(asking) == 1;
}

QCoro::Task<> TrashScreen::restoreToFolder(TrashEntryDto entry) {
  AliveGuard guard(this);
  auto picking = FileDialogs::current().pickFolder(this, loc().trashRestoreToFolderPickerTitle());
  const std::optional<QString> folder = co_await std::move(picking);
  // Leaving the picker without a folder ends here, with no message and no reload.
  if (!guard.shown() || !folder) co_return;
  auto copying = [this, guard, entry, folder = *folder]() -> QCoro::Task<> {
    auto copy = api_->restoreToFolder(entry, folder);
    const QString restored = co_await std::move(copy);
    // An empty result is neither counted nor announced, but `guarded` still reloads the list.
    if (restored.isEmpty()) co_return;
    Usage::count(UsageCounter::trashRestored);
    if (guard.shown()) {
      showScreenMessage(this, loc().trashRestoredToFolder(folder), QStringLiteral("trash.restoredToFolderSnackbar"));
    }
  };
  co_await guarded(copying);
}

QCoro::Task<> TrashScreen::confirmEmptyTrash() {
  AliveGuard guard(this);
  const EmptyTrashTexts texts = emptyTrashTexts(loc(), entries_);
  DialogSetup setup;
  setup.objectName = QStringLiteral("trash.emptyDialog");
  setup.title = loc().trashScreenEmptyTrashDialogTitle();
  setup.text = texts.body;
  setup.buttons << DialogButton{loc().commonCancel(), QStringLiteral("trash.cancelEmpty"), 0, DialogButton::Style::text,
                                true}
                << DialogButton{texts.confirmLabel, QStringLiteral("trash.confirmEmpty"), 1,
                                DialogButton::Style::danger, false};
  auto asking = askChoice(this, setup);
  const int answer = co_await std::move(asking);
  if (!guard.shown() || answer != 1) co_return;

  // The ids come from the listed entries, so whatever `load` filtered out is not among them. The
  // action keeps its own copy, independent of the reload that replaces `entries_`.
  QStringList ids;
  for (const TrashEntryDto& entry : entries_) ids << QString::fromStdString(entry.entryId);
  auto emptying = [this, ids]() -> QCoro::Task<> {
    auto removing = api_->remove(ids);
    co_await std::move(removing);
    // Reached only when the removal did not throw, so failed attempts are not counted.
    Usage::count(UsageCounter::trashEmptied);
  };
  co_await guarded(emptying);
}

// There are three states: while busy only the progress bar shows; with entries the summary, list
// and floating button do; otherwise the empty message does. The note about the system trash joins
// in when at least one entry lies there.
void TrashScreen::showState() {
  progress_->setVisible(busy_);
  const bool hasEntries = !entries_.empty();
  const bool anyInSystemTrash =
      std::any_of(entries_.begin(), entries_.end(), [](const TrashEntryDto& e) { return e.systemTrash; });
  recycleNote_->setVisible(!busy_ && anyInSystemTrash);
  summary_->setVisible(!busy_ && hasEntries);
  if (hasEntries) {
    summary_->setText(
        loc().trashScreenItemCountSummary(static_cast<qint64>(entries_.size()), formatBytes(storedBytes_)));
  }
  list_->setVisible(!busy_ && hasEntries);
  emptyMessage_->setVisible(!busy_ && !hasEntries);
  emptyButton_->setVisible(!busy_ && hasEntries);
  placeEmptyButton();
}

void TrashScreen::rebuildRows() {
  while (QLayoutItem* item = rows_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // Deletion waits for the event loop, so the old row is hidden at once to keep it from
      // showing among the new ones. Deleting later also spares a row whose click handler may still
      // be running.
      widget->hide();
      widget->deleteLater();
    }
    // `takeAt` hands the item over to the caller. Spacings and the stretch have no widget, so for
    // them this is all there is to remove.
    delete item;
  }
  for (const TrashEntryDto& entry : entries_) {
    // The callback holds its own copy of the entry, because the next load replaces `entries_`.
    rows_->addWidget(
        new TrashEntryRow(entry, [this, entry] { spawnDetached(restore(entry), QStringLiteral("trash_restore")); }));
  }
  if (!entries_.empty()) rows_->addSpacing(kFloatingRoom);
  // Takes up the spare height, so that a few rows stay at the top instead of spreading out.
  rows_->addStretch(1);
}

void TrashScreen::placeEmptyButton() {
  // Sized first, since the position depends on it: in an 800 x 600 screen a 140 x 40 button goes
  // to (636, 536). Raising it keeps it above the column.
  emptyButton_->adjustSize();
  emptyButton_->move(width() - emptyButton_->width() - 24, height() - emptyButton_->height() - 24);
  emptyButton_->raise();
}

void TrashScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeEmptyButton();
}

}  // namespace zandel
