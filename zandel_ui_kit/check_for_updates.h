// The manual update check of the about screen.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include "zandel_ui_kit/update_dialog_strings.h"

class QWidget;

namespace zandel {

class UpdateChecker;

// Runs a check; when `context` is still shown afterwards, offers the update
// in the prompt, or shows `upToDateText` (also after a failed check).
QCoro::Task<> checkForUpdatesAndNotify(QWidget* context, UpdateChecker* checker, UpdateDialogStrings strings,
                                       QString upToDateText);

}  // namespace zandel
