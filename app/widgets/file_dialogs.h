// The platform's folder picker and save-file dialog behind one replaceable
// object, so that tests can answer them.
#pragma once

#include <QCoro/QCoroTask>
#include <QStandardPaths>
#include <QString>

#include <optional>

class QWidget;

namespace zandel {

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;

  // The chosen folder, or nothing when the person cancelled.
  virtual QCoro::Task<std::optional<QString>> pickFolder(QWidget* parent, QString title);
  // The chosen file path, or nothing when the person cancelled.
  virtual QCoro::Task<std::optional<QString>> saveFile(QWidget* parent, QString title, QString suggestedName);

  // The folder a dialog opens in: `location` when it exists, else the home
  // folder (a dialog told of a missing folder would open the working folder).
  static QString startFolder(QStandardPaths::StandardLocation location);

  // The dialogs in use: the platform's, unless a test replaced them.
  static FileDialogs& current();
  // `dialogs` stays owned by the caller; null restores the platform's.
  static void setForTesting(FileDialogs* dialogs);
};

}  // namespace zandel
