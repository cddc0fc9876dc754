// The page between the review and the trash: the photos queued for deletion
// under their section titles, notes on synced folders and other drives,
// taking single photos back out of the queue, and the commit itself. The
// screen owns no decisions: every change goes through the callbacks the
// review hands it. The result message of a commit lives in the app-wide
// message area, so its Undo and the finalize when it closes still run after
// this page has gone.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

#include "services/deletion/commit_result.h"
#include "services/deletion/off_drive_space.h"
#include "services/deletion/permanent_delete_consent.h"
#include "wire/photo_dto.h"

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;

namespace zandel {

class PendingDeleteModel;

// One transient message of the app-wide message area.
struct CommitMessage {
  QString text;
  QString actionLabel;  // empty: no action
  std::function<void()> onAction;
  int durationMs = 5000;
  QString objectName;
};
enum class CommitMessageClosed { timeout, action, dismissed, replaced };
// Shows a message in the app-wide area and completes when it closes.
using ShowCommitMessage = std::function<QCoro::Task<CommitMessageClosed>(CommitMessage)>;

struct CommitScreenCallbacks {
  // The section title of a photo.
  std::function<QString(const PhotoDto&)> categoryLabel;
  // Clears one pending delete in the review; raises when it fails.
  std::function<QCoro::Task<>(PhotoDto)> removeFromQueue;
  // Runs the commit sequence; raises the failure, or PartialCommitException.
  std::function<QCoro::Task<CommitResult>(QList<PhotoDto>, ConsentPtr)> commit;
  std::function<QCoro::Task<>(CommittedDeletes)> undo;
  std::function<QCoro::Task<>(CommittedDeletes)> finalize;
  // The app-wide message area.
  ShowCommitMessage showMessage;
  // Offers a diagnostics report after a failed commit; when absent the
  // failure is shown as a message.
  std::function<QCoro::Task<>(std::exception_ptr)> offerDiagnosticsReport;
  // Asks for the delete-without-copy consent; the off-drive dialogs when absent.
  std::function<QCoro::Task<ConsentPtr>(QWidget*, OffDriveSpacePlan)> confirmSkipCopy;
};

class CommitReviewScreen : public QWidget {
  Q_OBJECT

 public:
  CommitReviewScreen(QList<PhotoDto> pending, CommitScreenCallbacks callbacks, QWidget* parent = nullptr);
  ~CommitReviewScreen() override;

  const QList<PhotoDto>& pending() const;
  bool busy() const { return busy_; }
  PendingDeleteModel* model() const { return model_; }
  QListView* listView() const { return list_; }

  // Runs one commit of the queued photos; `skipCopy` is the consent of
  // delete-without-copy.
  QCoro::Task<> commit(ConsentPtr skipCopy = nullptr);
  QCoro::Task<> commitSkippingCopy();
  QCoro::Task<> removeFromQueue(PhotoDto photo);
  QCoro::Task<> refreshOffDrive();

  // The synced note's text; empty when it does not apply.
  QString syncedNoteText() const;

 signals:
  // The page asks to leave (back, or nothing left after a commit).
  void leaveRequested();

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The list's keys: Up, Down, Home and End go from photo to photo; Space,
  // Enter and Delete take the photo back out of the queue.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool mounted() const;
  void setBusy(bool busy);
  void leave();
  void updateTexts();
  // Shows `message` through the screen's message callback (which must be set).
  void showErrorMessage(CommitMessage message);
  void updateNotes();
  void removeCommitted(const CommittedDeletes& entries);
  // The result message of a commit; `changedSinceScan` photos were left in place.
  void startResultMessage(CommittedDeletes entries, qint64 changedSinceScan);
  QCoro::Task<> showFailure(std::exception_ptr failure);
  void resolveNames(const QList<PhotoDto>& photos);

  CommitScreenCallbacks callbacks_;
  bool busy_ = false;
  bool left_ = false;
  std::optional<qint64> autoEmptyTrashDays_;
  OffDriveSpacePlan offDrivePlan_;
  QSet<std::int64_t> systemTrashIds_;
  quint64 offDriveGeneration_ = 0;

  PendingDeleteModel* model_;
  QLabel* title_;
  QPushButton* back_;
  QStackedWidget* body_;
  QListView* list_;
  QLabel* empty_;
  QWidget* busyLayer_;
  QPushButton* commitButton_;
  QLabel* syncedText_ = nullptr;
  QLabel* offDriveText_ = nullptr;
  QPushButton* skipCopy_ = nullptr;
};

}  // namespace zandel
