// The prompt that offers a newer version: Later, or Update now, which opens
// the download address in the browser. Nothing is downloaded here.
#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QString>

#include "zandel_ui_kit/update_dialog_strings.h"
#include "zandel_ui_kit/update_release.h"

class QLabel;

namespace zandel {

class UpdatePromptDialog : public QDialog {
  Q_OBJECT

 public:
  UpdatePromptDialog(const QString& productName, const UpdateRelease& release, const UpdateDialogStrings& strings,
                     QWidget* parent);
  ~UpdatePromptDialog() override;

  bool updateChosen() const { return updateChosen_; }

 signals:
  // Once, when the dialog is closed in any way (also when destroyed open).
  void closed(bool updateChosen);

 protected:
  void done(int result) override;

 private:
  bool updateChosen_ = false;
  bool closedSent_ = false;
};

// Shows the prompt over `context` and returns when it is closed. "Update now"
// opens the release's download address; when there is none, it is not an
// http(s) address or the system cannot open it, strings.couldNotOpen is shown
// while `context` is still shown.
QCoro::Task<> showUpdatePromptDialog(QWidget* context, QString productName, UpdateRelease release,
                                     UpdateDialogStrings strings);

}  // namespace zandel
