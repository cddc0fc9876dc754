// The consent to delete photos of another drive for good, asked step by
// step: no room for their copies (or the person's own wish to skip the copy),
// then what that means, then a last confirmation that must be ticked. Every
// refusal, dismissal or vanished screen answers no consent, and nothing is
// deleted.
#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QString>

#include "services/deletion/off_drive_space.h"
#include "services/deletion/permanent_delete_consent.h"

class QCheckBox;
class QPushButton;

namespace zandel {

// Two actions: Cancel (focused, the default) and the confirm button, which
// Enter never triggers. `destructive` draws the confirm text in the error
// colour.
class OffDriveConfirmDialog : public QDialog {
  Q_OBJECT

 public:
  struct Setup {
    QString id;  // the dialog's identifier; Cancel is id + ".cancel"
    QString title;
    QString body;
    QString confirmId;
    QString confirmLabel;
    bool destructive = false;
  };

  OffDriveConfirmDialog(const Setup& setup, QWidget* parent);
};

// The last step: the delete button stays disabled until the person ticks
// that the photos will be gone for good.
class OffDriveFinalConfirmDialog : public QDialog {
  Q_OBJECT

 public:
  OffDriveFinalConfirmDialog(qint64 count, const QString& size, const QString& drive, QWidget* parent);

  bool understood() const;

 private:
  QCheckBox* understand_;
  QPushButton* delete_;
};

// After the off-drive copies did not fit: the no-room dialog, step 1, then
// the final confirmation. A consent holds every photo of the plan.
QCoro::Task<ConsentPtr> confirmPermanentDeleteOffDrive(QWidget* context, OffDriveSpacePlan plan);

// The commit screen's delete-without-copy: the skip-copy dialog, then the
// final confirmation.
QCoro::Task<ConsentPtr> confirmSkipCopyOffDrive(QWidget* context, OffDriveSpacePlan plan);

}  // namespace zandel
