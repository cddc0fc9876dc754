// Shows a dialog modally over its parent and waits for its answer without a
// nested event loop. A dialog destroyed while open answers Rejected.
#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>

namespace zandel {

// The shell's wait, kept under the name the commit screens use.
QCoro::Task<int> showModalDialog(QDialog* dialog);

}  // namespace zandel
