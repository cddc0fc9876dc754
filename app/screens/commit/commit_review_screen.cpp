/*
 * Shows the photos queued for deletion and runs the commit, the removal of single photos and the
 * undo through callbacks given by the owner. The model holds the queue; notes about synced folders
 * and off-drive copies are widgets laid over rows of the same list. Work runs in detached
 * coroutines that hold the screen by QPointer and check it after waiting, because the user may
 * leave at any time. busy_ keeps commits and removals from overlapping, and each change of the
 * queue is followed by refreshOffDrive(), which works out the notes again.
 */
#include "screens/commit/commit_review_screen.h"

#include <QCoro/QCoroSignal>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

#include "l10n/app_localizations_ext.h"
#include "screens/commit/commit_texts.h"
#include "screens/commit/off_drive_dialogs.h"
#include "screens/commit/pending_delete_delegate.h"
#include "screens/commit/pending_delete_model.h"
#include "services/core/async.h"
#include "services/deletion/partial_commit_exception.h"
#include "services/deletion/photo_deletion.h"
#include "services/diagnostics/diagnostics_log.h"
#include "services/photos/original_file_name.h"
#include "services/settings/app_settings.h"
#include "shell/app_navigator.h"
#include "usage_counters/src/usage.h"
#include "utils/cloud_path.h"
#include "utils/formatters.h"
#include "utils/friendly_error.h"
#include "widgets/accessible_text.h"
#include "widgets/widget_colors.h"
#include "zandel_ui_kit/color_scheme.h"
#include "zandel_ui_kit/icon_view.h"
#include "zandel_ui_kit/material_icon.h"

namespace zandel {
namespace {

using Kind = PendingDeleteModel::RowKind;

// One Undo of a result message: pressed once, finished once.
class UndoRun : public QObject {
  Q_OBJECT

 public:
  // Set at the first press; the message can report one press in two ways, and the second must do
  // nothing.
  bool pressed = false;
  // Set before done() is emitted, so code that looks later sees the flag instead of waiting for a
  // signal that has already passed.
  bool finished = false;

 signals:
  // Wakes the message task when it has to wait for a running undo.
  void done();
};

// The card of a note, inset like the photo cards below it; `action`, when
// given, goes under the text.
QWidget* noteCard(const QString& id, MaterialIcon icon, QLabel** text, QWidget* action = nullptr) {
  // Returned without a parent: the caller gives it to the list with setIndexWidget(), which takes
  // ownership.
  auto* holder = new QWidget;
  auto* holderLayout = new QVBoxLayout(holder);
  holderLayout->setContentsMargins(4, 4, 4, 4);
  auto* card = new QFrame(holder);
  holderLayout->addWidget(card);
  card->setObjectName(id);
  card->setAttribute(Qt::WA_StyledBackground);
  // In a style sheet selector a dot starts a class name, so the dots of the object name are
  // escaped: "commit.syncedNote" is written "commit\.syncedNote".
  const QString selector = QString(id).replace(QLatin1Char('.'), QStringLiteral("\\."));
  setThemedStyleSheet(card, [selector](const ColorScheme& colors) {
    return QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }")
        .arg(selector, cssColor(colors.surfaceContainerHigh));
  });
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(12);
  row->addWidget(new IconView(icon, &ColorScheme::onSurfaceVariant, 24, card), 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  *text = new QLabel(card);
  (*text)->setWordWrap(true);
  (*text)->setTextFormat(Qt::PlainText);
  (*text)->setObjectName(id + QStringLiteral(".text"));
  column->addWidget(*text);
  if (action) column->addWidget(action, 0, Qt::AlignLeft);
  row->addLayout(column, 1);
  return holder;
}

}  // namespace

CommitReviewScreen::CommitReviewScreen(QList<PhotoDto> pending, CommitScreenCallbacks callbacks, QWidget* parent)
    : QWidget(parent), callbacks_(std::move(callbacks)) {
  setObjectName(QStringLiteral("commit"));
  // The owner may leave this callback empty; the standard dialog then asks, so
  // commitSkippingCopy() can call it without a check.
  if (!callbacks_.confirmSkipCopy) callbacks_.confirmSkipCopy = confirmSkipCopyOffDrive;
  // The model's function keeps its own copy of the callback and does not reach back into the
  // screen. Without a callback the section titles are empty.
  auto labelOf = callbacks_.categoryLabel;
  model_ =
      new PendingDeleteModel([labelOf](const PhotoDto& photo) { return labelOf ? labelOf(photo) : QString(); }, this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(8, 8, 16, 8);
  back_ = new QPushButton(this);
  back_->setObjectName(QStringLiteral("commit.back"));
  setToolTipAndName(back_, AppLocalizationsX::l10n().commonBack());
  back_->setIcon(materialIcon(MaterialIcon::arrowBack, &ColorScheme::onSurface));
  back_->setIconSize(QSize(22, 22));  // as the other pages' back buttons
  back_->setFlat(true);
  back_->setFixedSize(40, 40);
  connect(back_, &QPushButton::clicked, this, &CommitReviewScreen::leave);
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("commit.title"));
  QFont titleFont = title_->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.45);
  title_->setFont(titleFont);
  header->addWidget(back_);
  header->addSpacing(8);
  header->addWidget(title_, 1);
  layout->addLayout(header);

  auto* bodyHost = new QWidget(this);
  auto* bodyLayout = new QVBoxLayout(bodyHost);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  body_ = new QStackedWidget(bodyHost);
  bodyLayout->addWidget(body_);
  list_ = new QListView(body_);
  list_->setObjectName(QStringLiteral("commit.list"));
  list_->setModel(model_);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  // The keyboard walks the photo rows; a key takes the row's photo back.
  list_->setFocusPolicy(Qt::StrongFocus);
  list_->installEventFilter(this);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setResizeMode(QListView::Adjust);
  list_->setMouseTracking(true);
  list_->setContentsMargins(12, 0, 12, 8);
  list_->viewport()->setAutoFillBackground(false);
  // The delegate cannot measure a widget row itself, so it asks here. The 8 pixels are the
  // holder's margins of 4 on either side: a width of 400 in a viewport of 380 measures the note at
  // 372, and never below 120. A row whose card does not exist yet gets height 0 until
  // updateNotes() has made the card and lays the list out again.
  auto* delegate = new PendingDeleteDelegate(
      [this](int row, int width) {
        QWidget* note = list_->indexWidget(model_->index(row));
        if (!note) return 0;
        const int inner = std::max(120, std::min(width, list_->viewport()->width()) - 8);
        return note->heightForWidth(inner) + 8;
      },
      this);
  list_->setItemDelegate(delegate);
  connect(delegate, &PendingDeleteDelegate::removeRequested, this, [this](qint64 photoId) {
    // A click on a row during a commit or another removal is dropped, not queued.
    if (busy_) return;
    for (const PhotoDto& photo : model_->photos()) {
      if (photo.id == photoId) {
        spawnDetached(removeFromQueue(photo), QStringLiteral("commit_remove"));
        return;
      }
    }
  });
  // A loaded thumbnail repaints the whole viewport; qOverload<>() picks the update() without
  // arguments.
  connect(delegate, &PendingDeleteDelegate::thumbnailLoaded, list_->viewport(), qOverload<>(&QWidget::update));
  connect(model_, &QAbstractItemModel::modelReset, this, &CommitReviewScreen::updateNotes);
  body_->addWidget(list_);
  empty_ = new QLabel(body_);
  empty_->setObjectName(QStringLiteral("commit.empty"));
  empty_->setAlignment(Qt::AlignCenter);
  body_->addWidget(empty_);

  // Belongs to no layout, so that it can lie over the list; resizeEvent() gives it its size. It
  // covers only the body: the back button stays usable, and leaving during a commit is allowed.
  busyLayer_ = new QWidget(bodyHost);
  busyLayer_->setObjectName(QStringLiteral("commit.busy"));
  busyLayer_->setAttribute(Qt::WA_StyledBackground);
  setThemedStyleSheet(busyLayer_, [](const ColorScheme& colors) {
    return QStringLiteral("QWidget#commit\\.busy { background: %1; }").arg(cssColor(colors.scrim, 110 / 255.0));
  });
  auto* busyLayout = new QVBoxLayout(busyLayer_);
  auto* progress = new QProgressBar(busyLayer_);
  // An empty range makes the bar show activity without a value.
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setFixedWidth(160);
  busyLayout->addWidget(progress, 0, Qt::AlignCenter);
  busyLayer_->hide();
  layout->addWidget(bodyHost, 1);

  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(16, 8, 16, 16);
  commitButton_ = new QPushButton(this);
  commitButton_->setObjectName(QStringLiteral("commit.commit"));
  commitButton_->setIcon(materialIcon(MaterialIcon::deleteForever, &ColorScheme::onPrimary));
  commitButton_->setIconSize(QSize(20, 20));
  commitButton_->setMaximumWidth(480);
  commitButton_->setMinimumHeight(44);
  setThemedStyleSheet(commitButton_, [](const ColorScheme& colors) {
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: none; border-radius: 22px;"
               " padding: 8px 24px; font-weight: 600; }"
               "QPushButton:disabled { background: %3; color: %4; }")
        .arg(cssColor(colors.primary), cssColor(colors.onPrimary), cssColor(colors.surfaceContainerHighest),
             cssColor(colors.onSurfaceVariant));
  });
  connect(commitButton_, &QPushButton::clicked, this,
          [this] { spawnDetached(commit(nullptr), QStringLiteral("commit")); });
  // The stretches 1, 3 and 1 centre the button and give it about three fifths of the width until
  // it reaches its maximum: 500 pixels give 300, 1000 give 480.
  footer->addStretch(1);
  footer->addWidget(commitButton_, 3);
  footer->addStretch(1);
  layout->addLayout(footer);

  // The photos go in before their names are asked for, because each name is stored in the model
  // under its photo's id.
  model_->setPhotos(pending);
  resolveNames(pending);
  updateTexts();

  const QPointer<CommitReviewScreen> self(this);
  // The lambda captures nothing and takes the pointer as a parameter: a coroutine keeps its
  // parameters, but captures would die with the lambda object when the constructor returns.
  auto loadSettings = [](QPointer<CommitReviewScreen> self) -> QCoro::Task<> {
    try {
      const AppSettings settings = co_await AppSettings::load();
      // Checked after the wait, when the page may be deleted or left.
      if (self && self->mounted()) {
        self->autoEmptyTrashDays_ = settings.autoEmptyTrashDays;
        self->updateNotes();
      }
    } catch (...) {
      // Without the settings the synced note stays away.
    }
  };
  spawnDetached(loadSettings(self), QStringLiteral("commit_settings"));
  spawnDetached(refreshOffDrive(), QStringLiteral("commit_off_drive"));
}

CommitReviewScreen::~CommitReviewScreen() = default;

const QList<PhotoDto>& CommitReviewScreen::pending() const { return model_->photos(); }

// Alive and not yet left; the page may still be waiting to be shown.
bool CommitReviewScreen::mounted() const { return !left_; }

// The single place that changes busy_, so that the layer and the buttons cannot disagree with it.
void CommitReviewScreen::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  busyLayer_->setVisible(busy);
  busyLayer_->raise();
  updateTexts();
}

void CommitReviewScreen::leave() {
  // Set before the signal and the pop, so that whatever they set off, and coroutines that resume
  // later, already find the page left.
  left_ = true;
  emit leaveRequested();
  if (AppNavigator* navigator = AppNavigator::of(this); navigator && navigator->holds(this)) {
    navigator->popPage(this);
  }
}

void CommitReviewScreen::updateTexts() {
  const AppLocalizations& texts = AppLocalizationsX::l10n();
  const qint64 count = model_->photos().size();
  title_->setText(texts.commitReviewScreenTitle(count));
  list_->setAccessibleName(title_->text());
  empty_->setText(texts.commitReviewScreenEmptyMessage());
  // The two branches have different widget types, so one is cast to give the expression a common
  // type.
  body_->setCurrentWidget(count == 0 ? static_cast<QWidget*>(empty_) : list_);
  commitButton_->setText(texts.commitReviewScreenCommitButton(count));
  commitButton_->setAccessibleName(commitButton_->text());
  commitButton_->setVisible(count > 0);
  commitButton_->setEnabled(!busy_ && count > 0);
  // Null while there is no off-drive note.
  if (skipCopy_) skipCopy_->setEnabled(!busy_);
}

// Builds two sentences: how many photos lie in synced folders, and where they can be restored
// from. It is empty until the settings are loaded, or when no queued photo is synced, and an empty
// text takes the note away.
QString CommitReviewScreen::syncedNoteText() const {
  if (!autoEmptyTrashDays_) return {};
  const AppLocalizations& texts = AppLocalizationsX::l10n();
  qint64 synced = 0;
  QSet<QString> providers;
  bool unknownProvider = false;
  bool allToSystemTrash = true;
  for (const PhotoDto& photo : model_->photos()) {
    const QString path = QString::fromStdString(photo.path);
    if (!looksLikeCloudSyncedPath(path)) continue;
    ++synced;
    if (const std::optional<QString> name = cloudProviderName(path)) {
      providers.insert(*name);
    } else {
      unknownProvider = true;
    }
    // One synced photo outside systemTrashIds_ is enough to make this false. Until
    // refreshOffDrive() has filled that set it is empty, so the text first speaks of the
    // application's own trash.
    allToSystemTrash = allToSystemTrash && systemTrashIds_.contains(photo.id);
  }
  if (synced == 0) return {};
  // A provider is named only if it covers each synced photo: three photos of one provider and a
  // fourth of an unknown one give the generic text with the count 4.
  const QString first = providers.size() == 1 && !unknownProvider
                            ? texts.commitReviewScreenSyncedNote(synced, *providers.cbegin())
                            : texts.commitReviewScreenSyncedNoteGeneric(synced);
#ifdef Q_OS_WIN
  allToSystemTrash = true;
#endif
  QString second;
  if (allToSystemTrash) {
    second = texts.commitReviewScreenSyncedRestoreRecycleBin(kAppName);
  } else if (*autoEmptyTrashDays_ < 1) {
    // Below one there is no number of days to tell, so the text without a count is used.
    second = texts.commitReviewScreenSyncedRestoreUntilEmptied(kAppName);
  } else {
    second = texts.commitReviewScreenSyncedRestoreDays(kAppName, *autoEmptyTrashDays_);
  }
  return first + QLatin1Char(' ') + second;
}

// Runs in a fixed order: the model first decides which note rows exist, then the cards are put on
// those rows, and the list is laid out last, when the delegate can measure them.
void CommitReviewScreen::updateNotes() {
  const QString synced = syncedNoteText();
  const bool offDrive = !offDrivePlan_.photos().isEmpty();
  model_->setNotes(!synced.isEmpty(), offDrive);
  const AppLocalizations& texts = AppLocalizationsX::l10n();
  // A model reset drops the row widgets; they are made again each time.
  if (const int row = model_->rowOfNote(Kind::syncedNote); row >= 0) {
    QWidget* card = list_->indexWidget(model_->index(row));
    // A card that survived is kept and only its text is set again. A new one also renews the label
    // pointer, which would otherwise point at a deleted label.
    if (!card) {
      card = noteCard(QStringLiteral("commit.syncedNote"), MaterialIcon::cloud, &syncedText_);
      list_->setIndexWidget(model_->index(row), card);
    }
    syncedText_->setText(synced);
  }
  if (const int row = model_->rowOfNote(Kind::offDriveNote); row >= 0) {
    QWidget* card = list_->indexWidget(model_->index(row));
    if (!card) {
      skipCopy_ = new QPushButton;
      skipCopy_->setObjectName(QStringLiteral("commit.skipCopy"));
      skipCopy_->setFlat(true);
      skipCopy_->setCursor(Qt::PointingHandCursor);
      setThemedStyleSheet(skipCopy_, [](const ColorScheme& colors) {
        return QStringLiteral(
                   "QPushButton { color: %1; border: none; padding: 4px 0; "
                   "text-align: left; font-weight: 600; }"
                   "QPushButton:disabled { color: %2; }")
            .arg(cssColor(colors.error), cssColor(colors.outline));
      });
      connect(skipCopy_, &QPushButton::clicked, this,
              [this] { spawnDetached(commitSkippingCopy(), QStringLiteral("commit_skip_copy")); });
      card = noteCard(QStringLiteral("commit.offDriveNote"), MaterialIcon::hardDrive, &offDriveText_, skipCopy_);
      list_->setIndexWidget(model_->index(row), card);
    }
    const QString drives = offDrivePlan_.driveNames();
    offDriveText_->setText(texts.commitReviewScreenOffDriveNote(offDrivePlan_.photos().size(), drives,
                                                                formatBytes(offDrivePlan_.neededBytes()), kAppName));
    skipCopy_->setText(texts.commitReviewScreenSkipCopyButton(drives));
    skipCopy_->setAccessibleName(skipCopy_->text());
  } else {
    // The button went away with its card; clearing the pointer keeps updateTexts() from touching
    // it.
    skipCopy_ = nullptr;
  }
  updateTexts();
  list_->doItemsLayout();
}

void CommitReviewScreen::resolveNames(const QList<PhotoDto>& photos) {
  const QPointer<CommitReviewScreen> self(this);
  // One detached task for each photo, so a slow lookup does not hold up the others. Rows get their
  // names in whatever order the lookups finish.
  for (const PhotoDto& photo : photos) {
    auto resolve = [](QPointer<CommitReviewScreen> screen, PhotoDto photo) -> QCoro::Task<> {
      const QString path = QString::fromStdString(photo.path);
      const OriginalFileName name = co_await resolveOriginalFileName(path);
      if (screen) {
        screen->model_->setName(photo.id, shownFileName(name, path, AppLocalizationsX::l10n().commonUnknown()),
                                name.folder);
      }
    };
    spawnDetached(resolve(self, photo), QStringLiteral("commit_name"));
  }
}

void CommitReviewScreen::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    model_->setPhotos(model_->photos());  // section titles in the new language
    updateNotes();
  } else if (event->type() == QEvent::PaletteChange) {
    // The rows are painted by the delegate and not by widgets, so new colours need a repaint.
    list_->viewport()->update();
  }
  QWidget::changeEvent(event);
}

bool CommitReviewScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched != list_) return QWidget::eventFilter(watched, event);
  // When focus arrives and there is no photo at or after the current row, the first photo becomes
  // current, so that the keys have a row to act on.
  if (event->type() == QEvent::FocusIn && model_->photoRowFrom(list_->currentIndex().row(), +1) < 0) {
    const int first = model_->photoRowFrom(0, +1);
    if (first >= 0) list_->setCurrentIndex(model_->index(first));
  }
  // Returning false lets the list handle its own focus and other events as usual.
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const int current = list_->currentIndex().row();
  int target = -1;
  switch (key->key()) {
    case Qt::Key_Down:
      // photoRowFrom() looks from the given row in the given direction and passes over rows that
      // are not photos, such as notes. A negative result leaves the current row as it is.
      target = model_->photoRowFrom(current + 1, +1);
      break;
    case Qt::Key_Up:
      target = model_->photoRowFrom(current - 1, -1);
      break;
    case Qt::Key_Home:
      target = model_->photoRowFrom(0, +1);
      break;
    case Qt::Key_End:
      target = model_->photoRowFrom(model_->rowCount() - 1, -1);
      break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
      // Ignoring auto-repeat means one press takes back one photo, however long the key is held.
      // The comparison holds only if the current row is itself a photo.
      if (!key->isAutoRepeat() && model_->photoRowFrom(current, +1) == current && current >= 0) {
        const qint64 id = model_->index(current).data(PendingDeleteModel::PhotoIdRole).toLongLong();
        for (const PhotoDto& photo : model_->photos()) {
          if (photo.id == id) spawnDetached(removeFromQueue(photo), QStringLiteral("commit_remove"));
        }
      }
      return true;
    default:
      return false;
  }
  if (target >= 0) {
    list_->setCurrentIndex(model_->index(target));
    list_->scrollTo(model_->index(target));
  }
  // The key is consumed even without a target; otherwise the list's own handling could move onto a
  // row that is not a photo.
  return true;
}

void CommitReviewScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The layer is in no layout, so it is fitted to the body by hand.
  busyLayer_->setGeometry(busyLayer_->parentWidget()->rect());
  // The height of the wrapped notes depends on the width, so the rows are measured again.
  list_->doItemsLayout();
}

QCoro::Task<> CommitReviewScreen::refreshOffDrive() {
  const QPointer<CommitReviewScreen> self(this);
  // Refreshes may overlap; only the latest one's plan counts.
  const quint64 generation = ++offDriveGeneration_;
  const QList<PhotoDto> photos = model_->photos();
  OffDriveSpacePlan plan;
  QList<PhotoDto> candidates;
  try {
    auto sorting = photosOutsideSystemTrash(photos);
    candidates = co_await std::move(sorting);
    if (!self || generation != offDriveGeneration_) co_return;
    auto planning = planOffDriveSpace(candidates);
    plan = co_await std::move(planning);
  } catch (...) {
    co_return;  // the previous plan stands
  }
  if (!self || !self->mounted() || generation != offDriveGeneration_) co_return;
  QSet<std::int64_t> outside;
  for (const PhotoDto& photo : candidates) outside.insert(photo.id);
  QSet<std::int64_t> systemTrash;
  // Whatever the sorting did not return goes to the system trash.
  for (const PhotoDto& photo : photos) {
    if (!outside.contains(photo.id)) systemTrash.insert(photo.id);
  }
  // Plan and set are replaced together, after the last check, so the notes never mix results of
  // two photo lists.
  offDrivePlan_ = std::move(plan);
  systemTrashIds_ = std::move(systemTrash);
  updateNotes();
}

QCoro::Task<> CommitReviewScreen::commitSkippingCopy() {
  if (busy_) co_return;
  const QPointer<CommitReviewScreen> self(this);
  auto asking = callbacks_.confirmSkipCopy(this, offDrivePlan_);
  ConsentPtr consent = co_await std::move(asking);
  // No consent means the user declined. The page may also have gone while the question was open,
  // so it is checked before commit() is called on it.
  if (!consent || !self || !self->mounted()) co_return;
  co_await commit(std::move(consent));
}

// Commits the queue as it stands; a null skipCopy is the ordinary commit. Success sets only the
// result, complete failure only the error, and a partial commit both. If 7 of 10 photos are done
// before a failure, the 7 leave the list and get the result message, the other 3 stay, and the
// failure is shown as well.
QCoro::Task<> CommitReviewScreen::commit(ConsentPtr skipCopy) {
  const QList<PhotoDto> targets = model_->photos();
  if (targets.isEmpty() || busy_) co_return;
  const QPointer<CommitReviewScreen> self(this);
  setBusy(true);
  std::optional<CommitResult> result;
  std::exception_ptr error;
  try {
    auto committing = callbacks_.commit(targets, std::move(skipCopy));
    result = co_await std::move(committing);
  } catch (const PartialCommitException& partial) {
    result = CommitResult{partial.committedEntries()};
    error = partial.cause();
  } catch (...) {
    error = std::current_exception();
  }
  // A screen that was left shows nothing more; the review holds the outcome.
  if (!self || !self->mounted()) co_return;
  setBusy(false);
  if (!result) {
    co_await showFailure(error);
    co_return;
  }
  removeCommitted(result->committedEntries);
  model_->markChangedSinceScan(result->changedSinceScan);
  // Fewer photos may need less space on the other drives, or none, so the notes are worked out
  // again.
  spawnDetached(refreshOffDrive(), QStringLiteral("commit_off_drive"));
  const qint64 changed = result->changedSinceScan.size();
  // The count of changed photos is joined to the result message when there is one, and gets a
  // message of its own when nothing was committed.
  if (!result->committedEntries.isEmpty()) {
    startResultMessage(result->committedEntries, changed);
  } else if (changed > 0 && callbacks_.showMessage) {
    showErrorMessage(CommitMessage{AppLocalizationsX::l10n().commitSnackbarChangedSinceScan(changed),
                                   {},
                                   {},
                                   5000,
                                   QStringLiteral("commit.changedSinceScan")});
  }
  if (!error) {
    // Leaving does not cut the result message short: its task holds its own copies of the entries
    // and callbacks.
    if (model_->photos().isEmpty()) leave();
    co_return;
  }
  co_await showFailure(error);
}

void CommitReviewScreen::removeCommitted(const CommittedDeletes& entries) {
  // Ids are collected first, so that the pass over the queue needs one lookup for each photo. The
  // remaining photos keep their order.
  QSet<std::int64_t> ids;
  for (const CommittedDeletePtr& entry : entries) ids.insert(entry->photo.id);
  QList<PhotoDto> left;
  for (const PhotoDto& photo : model_->photos()) {
    if (!ids.contains(photo.id)) left << photo;
  }
  model_->setPhotos(left);
  updateTexts();
}

QCoro::Task<> CommitReviewScreen::showFailure(std::exception_ptr failure) {
  // The report offer takes the place of the plain message, so the user is told of a failure once.
  if (callbacks_.offerDiagnosticsReport) {
    auto offering = callbacks_.offerDiagnosticsReport(failure);
    co_await std::move(offering);
    co_return;
  }
  if (!callbacks_.showMessage) co_return;
  CommitMessage message{friendlyError(failure, QStringLiteral("commit")), {}, {}, 5000, QStringLiteral("commit.error")};
  showErrorMessage(std::move(message));
}

// Callers check first that showMessage is set. The callback is copied into the task, which
// therefore does not need the screen.
void CommitReviewScreen::showErrorMessage(CommitMessage message) {
  // Nobody waits for the message to close.
  spawnDetached(
      [](ShowCommitMessage show, CommitMessage message) -> QCoro::Task<> {
        auto showing = show(std::move(message));
        co_await std::move(showing);
      }(callbacks_.showMessage, std::move(message)),
      QStringLiteral("commit_error_message"));
}

// The photo is taken by value, because the model's own copy may be gone before the coroutine ends.
QCoro::Task<> CommitReviewScreen::removeFromQueue(PhotoDto photo) {
  if (busy_) co_return;
  const QPointer<CommitReviewScreen> self(this);
  setBusy(true);
  std::exception_ptr failure;
  try {
    auto removing = callbacks_.removeFromQueue(photo);
    co_await std::move(removing);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || !self->mounted()) co_return;
  // A photo whose decision could not be cleared is still queued in the
  // review, so its row stays too.
  const int row = list_->currentIndex().row();
  // The row is read before the removal. With photos on rows 2, 3 and 4 and row 3 current, removing
  // that photo moves the last one up to row 3, which becomes current. If nothing follows, the
  // search goes backwards from the end.
  if (!failure && model_->removePhoto(photo.id) && row >= 0) {
    // The keyboard goes on with the photo that took the row's place.
    int next = model_->photoRowFrom(std::min(row, model_->rowCount() - 1), +1);
    if (next < 0) next = model_->photoRowFrom(model_->rowCount() - 1, -1);
    if (next >= 0) list_->setCurrentIndex(model_->index(next));
  }
  // Released before the refresh below, which may take a while and does not need the page locked.
  setBusy(false);
  updateTexts();
  if (failure && callbacks_.showMessage) {
    CommitMessage message{
        friendlyError(failure, QStringLiteral("commit_remove")), {}, {}, 5000, QStringLiteral("commit.removeError")};
    showErrorMessage(std::move(message));
  }
  co_await refreshOffDrive();
}

// Runs one committed batch to its end: show the message, undo if asked, then finalize. The task
// gets the callbacks and entries by value, so it goes on after the page is left; the page is
// touched only to put restored photos back.
void CommitReviewScreen::startResultMessage(CommittedDeletes entries, qint64 changedSinceScan) {
  if (!callbacks_.showMessage) return;
  const QPointer<CommitReviewScreen> screen(this);
  auto run = [](QPointer<CommitReviewScreen> screen, CommittedDeletes entries, qint64 changedSinceScan,
                ShowCommitMessage show, std::function<QCoro::Task<>(CommittedDeletes)> undo,
                std::function<QCoro::Task<>(CommittedDeletes)> finalize) -> QCoro::Task<> {
    // Shared, because the message's action, the undo task and this waiting task each need it for a
    // time of their own.
    auto undoRun = std::make_shared<UndoRun>();
    auto runUndo = [](std::shared_ptr<UndoRun> undoRun, QPointer<CommitReviewScreen> screen, CommittedDeletes entries,
                      std::function<QCoro::Task<>(CommittedDeletes)> undo) -> QCoro::Task<> {
      try {
        if (undo) {
          auto undoing = undo(entries);
          co_await std::move(undoing);
        }
      } catch (...) {
        // A failed undo is logged and the task goes on, so done() is still emitted and the
        // finalize step is not left waiting.
        DiagnosticsLog::instance().error(QStringLiteral("commit_undo"), std::current_exception(), std::nullopt, {},
                                         QStringLiteral("warn"));
      }
      if (screen && screen->mounted()) {
        QList<PhotoDto> back;
        for (const CommittedDeletePtr& entry : entries) {
          // Only entries marked as undone come back, so an undo that restored part of the batch
          // returns just that part to the list.
          if (entry->undone) back << entry->photo;
        }
        screen->model_->appendPhotos(back);
        screen->resolveNames(back);
        screen->updateTexts();
        spawnDetached(screen->refreshOffDrive(), QStringLiteral("commit_off_drive"));
      }
      undoRun->finished = true;
      emit undoRun->done();
    };
    auto pressUndo = [undoRun, screen, entries, undo, runUndo] {
      if (undoRun->pressed) return;
      undoRun->pressed = true;
      Usage::count(UsageCounter::undo);
      spawnDetached(runUndo(undoRun, screen, entries, undo), QStringLiteral("commit_undo"));
    };

    CommitMessage message;
    message.text = commitSnackbarText(AppLocalizationsX::l10n(), entries);
    // The photos the commit left alone are told in the same message: one shows at a time.
    if (changedSinceScan > 0) {
      message.text += QLatin1Char(' ') + AppLocalizationsX::l10n().commitSnackbarChangedSinceScan(changedSinceScan);
    }
    message.durationMs = 5000;
    message.objectName = QStringLiteral("commit.result");
    // Without an entry that can be undone the message has no button.
    if (commitCanBeUndone(entries)) {
      message.actionLabel = AppLocalizationsX::l10n().commonUndo();
      message.onAction = pressUndo;
    }
    auto showing = show(std::move(message));
    const CommitMessageClosed closed = co_await std::move(showing);
    // The message may report the press only through the way it closed, without having called
    // onAction; the undo is then started here.
    if (closed == CommitMessageClosed::action && !undoRun->pressed && commitCanBeUndone(entries)) pressUndo();
    // Finalize never starts before the undo it follows has finished.
    if (undoRun->pressed && !undoRun->finished) co_await qCoro(undoRun.get(), &UndoRun::done);
    // Gets the whole batch, undone entries included; each entry carries its own undone mark.
    if (finalize) {
      auto finalizing = finalize(entries);
      co_await std::move(finalizing);
    }
  };
  spawnDetached(
      run(screen, std::move(entries), changedSinceScan, callbacks_.showMessage, callbacks_.undo, callbacks_.finalize),
      QStringLiteral("commit_result_message"));
}

}  // namespace zandel

#include "commit_review_screen.moc"
