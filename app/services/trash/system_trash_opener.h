// Opens the operating system's trash in the file manager, for the trash
// screen's button beside the desktop-trash note.
//
// Windows: explorer.exe by its full path in the Windows folder (never looked
// up through the search path) with "shell:RecycleBinFolder". Elsewhere, in
// this order, each only where it works on this machine: gio on "trash:///"
// (where gvfs serves it), the file manager's D-Bus interface
// (org.freedesktop.FileManager1, through gdbus or dbus-send) showing the home
// trash's files folder, xdg-open on that folder. Every check asks without
// opening anything.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace zandel {

struct SystemTrashCommand {
  QString program;
  QStringList arguments;
  // Run to its end and judged by its exit status; otherwise started detached
  // (it may be the file manager itself), judged only by starting.
  bool awaitsAnswer = false;

  friend bool operator==(const SystemTrashCommand&, const SystemTrashCommand&) = default;
};

// The commands that can open the trash here, best first; none where nothing can.
QCoro::Task<QList<SystemTrashCommand>> systemTrashOpeners();

// Whether something here can open the trash.
QCoro::Task<bool> canOpenSystemTrash();

// Opens the trash through the first command that works. Raises when none
// did, naming each one's failure.
QCoro::Task<> openSystemTrash();

}  // namespace zandel
