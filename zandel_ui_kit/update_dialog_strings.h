// The texts of the update prompt, given by the screen that opens it.
#pragma once

#include <QString>

#include <functional>

namespace zandel {

struct UpdateDialogStrings {
  QString title;
  // The message from the product name and the offered version.
  std::function<QString(const QString& productName, const QString& version)> message;
  QString later;
  QString updateNow;
  // Shown when the download address cannot be opened.
  QString couldNotOpen;
};

}  // namespace zandel
