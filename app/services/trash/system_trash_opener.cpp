#include "services/trash/system_trash_opener.h"

#include <QDir>

#include <QStandardPaths>
#include <algorithm>

#include "services/platform/platform.h"

namespace zandel {
namespace {

// Programs are looked up in the PATH the platform reports, so that tests can
// give their own.
QString findProgram(const QString& name) {
  const std::optional<QString> path = Platform::instance().environment(QStringLiteral("PATH"));
  if (!path || path->isEmpty()) return {};
  return QStandardPaths::findExecutable(name, path->split(QDir::listSeparator(), Qt::SkipEmptyParts));
}

std::optional<SystemTrashCommand> windowsCommand() {
  // The Windows folder is the parent of the system folder (System32).
  QString system = Platform::instance().systemFolder();
  while (system.endsWith(u'\\') || system.endsWith(u'/')) system.chop(1);
  const qsizetype cut = std::max(system.lastIndexOf(u'\\'), system.lastIndexOf(u'/'));
  if (cut <= 0) return std::nullopt;
  return SystemTrashCommand{system.left(cut) + QStringLiteral("\\explorer.exe"),
                            {QStringLiteral("shell:RecycleBinFolder")}};
}

std::optional<SystemTrashCommand> freedesktopCommand(const std::optional<QString>& home) {
  if (const QString gio = findProgram(QStringLiteral("gio")); !gio.isEmpty()) {
    return SystemTrashCommand{gio, {QStringLiteral("open"), QStringLiteral("trash:///")}};
  }
  const QString xdgOpen = findProgram(QStringLiteral("xdg-open"));
  if (xdgOpen.isEmpty()) return std::nullopt;
  // Without gvfs or KIO a file manager cannot show "trash:///", but every one
  // shows the home trash's files folder.
  std::optional<QString> dataHome = Platform::instance().environment(QStringLiteral("XDG_DATA_HOME"));
  if (!dataHome || !dataHome->startsWith(u'/')) {
    dataHome.reset();
    if (home && home->startsWith(u'/')) dataHome = QDir(*home).filePath(QStringLiteral(".local/share"));
  }
  if (!dataHome) return SystemTrashCommand{xdgOpen, {QStringLiteral("trash:///")}};
  return SystemTrashCommand{xdgOpen, {QDir(*dataHome).filePath(QStringLiteral("Trash/files"))}};
}

std::optional<SystemTrashCommand> currentCommand() {
  return systemTrashOpenCommand(Platform::instance().environment(QStringLiteral("HOME")));
}

}  // namespace

std::optional<SystemTrashCommand> systemTrashOpenCommand(const std::optional<QString>& home) {
  if (Platform::instance().isWindows()) return windowsCommand();
  return freedesktopCommand(home);
}

bool canOpenSystemTrash() { return currentCommand().has_value(); }

QCoro::Task<> openSystemTrash() {
  const std::optional<SystemTrashCommand> command = currentCommand();
  if (!command) co_return;
  try {
    Platform::instance().startDetached(command->program, command->arguments);
  } catch (...) {
    // Opening the trash is a convenience: nothing to report.
  }
}

}  // namespace zandel
