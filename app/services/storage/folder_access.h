// Lasting access to folders the person picked. Desktop systems grant it
// without asking, so both operations complete at once and do nothing.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace zandel {

class FolderAccess {
 public:
  static FolderAccess& instance();

  QCoro::Task<> restoreAll();
  QCoro::Task<> remember(QString folder);
  QCoro::Task<> remember(QStringList folders);

 private:
  FolderAccess() = default;
};

}  // namespace zandel
