// File dialogs that answer every folder pick with one folder and cancel every
// save.
#pragma once

#include <QString>

#include <optional>

#include "widgets/file_dialogs.h"

namespace zandel::testing {

class FolderAnswer : public FileDialogs {
 public:
  QCoro::Task<std::optional<QString>> pickFolder(QWidget*, QString) override {
    co_return std::optional<QString>(folder);
  }
  QCoro::Task<std::optional<QString>> saveFile(QWidget*, QString, QString) override { co_return std::nullopt; }

  QString folder;
};

}  // namespace zandel::testing
