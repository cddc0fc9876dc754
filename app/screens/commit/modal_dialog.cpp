/*
 * Hands the dialog to the shell's awaitDialog and returns that task.
 */
#include "screens/commit/modal_dialog.h"

#include "shell/dialogs.h"

namespace zandel {

QCoro::Task<int> showModalDialog(QDialog* dialog) { return awaitDialog(dialog); }

}  // namespace zandel
