// Which of some folder paths exist as folders right now.
#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

namespace zandel {

// The paths that name existing directories, in their given order; the checks
// run off the UI thread.
QCoro::Task<QStringList> existingFolders(QStringList paths);

}  // namespace zandel
