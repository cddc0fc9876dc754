// Choosing a folder: the system's folder dialog, behind an interface so tests
// answer it themselves.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace zandel {

class FolderPicker {
 public:
  virtual ~FolderPicker() = default;
  // The chosen folder, or nothing when the person cancelled.
  virtual QCoro::Task<std::optional<QString>> pickFolder(QWidget* parent, QString title) = 0;
};

// The platform's folder dialog, modal to the window, with no start folder.
class SystemFolderPicker : public FolderPicker {
 public:
  QCoro::Task<std::optional<QString>> pickFolder(QWidget* parent, QString title) override;
};

}  // namespace zandel
