// Opens the operating system's trash in the file manager, for the trash
// screen's button beside the Recycle Bin note.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace zandel {

struct SystemTrashCommand {
  QString program;
  QStringList arguments;

  friend bool operator==(const SystemTrashCommand&, const SystemTrashCommand&) = default;
};

// The command that opens the system trash, or absent where there is none.
// Windows: explorer.exe by its full path in the Windows folder (never looked
// up through the search path) with "shell:RecycleBinFolder"; `home` is not
// used there. Linux: "gio open trash:///" when gio is installed, else
// xdg-open on the trash's files folder under the data home (XDG_DATA_HOME,
// else `home`/.local/share), or on "trash:///" when neither is known.
std::optional<SystemTrashCommand> systemTrashOpenCommand(const std::optional<QString>& home);

// Whether the current environment (HOME) gives a command.
bool canOpenSystemTrash();

// Starts the command detached: not waited for, no output read. A failure to
// start is swallowed.
QCoro::Task<> openSystemTrash();

}  // namespace zandel
