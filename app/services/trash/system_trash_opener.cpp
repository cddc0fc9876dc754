#include "services/trash/system_trash_opener.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "services/platform/platform.h"

namespace zandel {
namespace {

// A check answers at once on a working desktop; opening may wait for the file manager to start.
constexpr int kCheckMs = 5000;
constexpr int kOpenMs = 15000;

const QString kFileManagerBus = QStringLiteral("org.freedesktop.FileManager1");

using FindOpener = QCoro::Task<std::optional<SystemTrashCommand>> (*)();

// Programs are looked up in the PATH the platform reports, so that tests can
// give their own.
QString findProgram(const QString& name) {
  const std::optional<QString> path = Platform::instance().environment(QStringLiteral("PATH"));
  if (!path || path->isEmpty()) return {};
  return QStandardPaths::findExecutable(name, path->split(QDir::listSeparator(), Qt::SkipEmptyParts));
}

QCoro::Task<ProcessResult> runProgram(QString program, QStringList arguments, int timeoutMs) {
  auto running = Platform::instance().run(std::move(program), std::move(arguments), timeoutMs);
  co_return co_await std::move(running);
}

QCoro::Task<std::optional<SystemTrashCommand>> explorerOpener() {
  // The Windows folder is the parent of the system folder (System32).
  QString system = Platform::instance().systemFolder();
  while (system.endsWith(u'\\') || system.endsWith(u'/')) system.chop(1);
  const qsizetype cut = std::max(system.lastIndexOf(u'\\'), system.lastIndexOf(u'/'));
  if (cut <= 0) co_return std::nullopt;
  co_return SystemTrashCommand{system.left(cut) + QStringLiteral("\\explorer.exe"),
                               {QStringLiteral("shell:RecycleBinFolder")}};
}

// Without gvfs gio knows no "trash:///" and opens nothing; asking for its information shows whether it does.
QCoro::Task<std::optional<SystemTrashCommand>> gioOpener() {
  const QString gio = findProgram(QStringLiteral("gio"));
  if (gio.isEmpty()) co_return std::nullopt;
  auto checking = runProgram(gio, {QStringLiteral("info"), QStringLiteral("trash:///")}, kCheckMs);
  if (!(co_await std::move(checking)).ok()) co_return std::nullopt;
  co_return SystemTrashCommand{gio, {QStringLiteral("open"), QStringLiteral("trash:///")}, true};
}

// Every file manager shows the home trash's files folder, gvfs or not; none when it does not exist.
std::optional<QString> homeTrashFiles() {
  std::optional<QString> dataHome = Platform::instance().environment(QStringLiteral("XDG_DATA_HOME"));
  if (!dataHome || !dataHome->startsWith(u'/')) {
    const std::optional<QString> home = Platform::instance().environment(QStringLiteral("HOME"));
    if (!home || !home->startsWith(u'/')) return std::nullopt;
    dataHome = QDir(*home).filePath(QStringLiteral(".local/share"));
  }
  const QString files = QDir(*dataHome).filePath(QStringLiteral("Trash/files"));
  if (!QFileInfo(files).isDir()) return std::nullopt;
  return files;
}

// Only unreserved characters and slashes stay as they are, so no quote or comma of the path reaches the
// argument syntax of the bus tools.
QString fileUri(const QString& path) {
  return QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
}

// The two command-line tools of the session bus, each with its way of writing a call.
struct BusTool {
  QString name;
  QStringList (*busCall)(const QString& method);
  QStringList (*showFolders)(const QString& uri);
};

const BusTool kBusTools[] = {
    {QStringLiteral("gdbus"),
     [](const QString& method) {
       return QStringList{QStringLiteral("call"),          QStringLiteral("--session"),
                          QStringLiteral("--dest"),        QStringLiteral("org.freedesktop.DBus"),
                          QStringLiteral("--object-path"), QStringLiteral("/org/freedesktop/DBus"),
                          QStringLiteral("--method"),      QStringLiteral("org.freedesktop.DBus.") + method};
     },
     [](const QString& uri) {
       return QStringList{QStringLiteral("call"),
                          QStringLiteral("--session"),
                          QStringLiteral("--dest"),
                          kFileManagerBus,
                          QStringLiteral("--object-path"),
                          QStringLiteral("/org/freedesktop/FileManager1"),
                          QStringLiteral("--method"),
                          kFileManagerBus + QStringLiteral(".ShowFolders"),
                          QStringLiteral("['") + uri + QStringLiteral("']"),
                          QStringLiteral("''")};
     }},
    {QStringLiteral("dbus-send"),
     [](const QString& method) {
       return QStringList{QStringLiteral("--session"), QStringLiteral("--print-reply"),
                          QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                          QStringLiteral("org.freedesktop.DBus.") + method};
     },
     [](const QString& uri) {
       return QStringList{QStringLiteral("--session"),
                          QStringLiteral("--print-reply"),
                          QStringLiteral("--dest=") + kFileManagerBus,
                          QStringLiteral("/org/freedesktop/FileManager1"),
                          kFileManagerBus + QStringLiteral(".ShowFolders"),
                          QStringLiteral("array:string:") + uri,
                          QStringLiteral("string:")};
     }},
};

// Both tools print each bus name in quotes.
bool namesTheFileManager(const QByteArray& output) {
  const QByteArray name = kFileManagerBus.toLatin1();
  return output.contains('\'' + name + '\'') || output.contains('"' + name + '"');
}

// A file manager that serves the interface now, or one the bus starts when it is called.
QCoro::Task<std::optional<SystemTrashCommand>> fileManagerBusOpener() {
  const std::optional<QString> files = homeTrashFiles();
  if (!files) co_return std::nullopt;
  for (const BusTool& tool : kBusTools) {
    const QString program = findProgram(tool.name);
    if (program.isEmpty()) continue;
    for (const QString& method : {QStringLiteral("ListNames"), QStringLiteral("ListActivatableNames")}) {
      auto asking = runProgram(program, tool.busCall(method), kCheckMs);
      const ProcessResult names = co_await std::move(asking);
      if (names.ok() && namesTheFileManager(names.standardOutput)) {
        co_return SystemTrashCommand{program, tool.showFolders(fileUri(*files)), true};
      }
    }
    co_return std::nullopt;  // the other tool would ask the same bus
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<SystemTrashCommand>> xdgOpenOpener() {
  const std::optional<QString> files = homeTrashFiles();
  if (!files) co_return std::nullopt;
  const QString xdgOpen = findProgram(QStringLiteral("xdg-open"));
  if (xdgOpen.isEmpty()) co_return std::nullopt;
  co_return SystemTrashCommand{xdgOpen, {*files}};
}

QList<FindOpener> openerFinders() {
  if (Platform::instance().isWindows()) return {&explorerOpener};
  return {&gioOpener, &fileManagerBusOpener, &xdgOpenOpener};
}

// Why the command did not open the trash; none when it did.
QCoro::Task<std::optional<QString>> tryOpening(SystemTrashCommand command) {
  const QString name = QFileInfo(command.program).fileName();
  if (!command.awaitsAnswer) {
    bool started = false;
    try {
      started = Platform::instance().startDetached(command.program, command.arguments);
    } catch (const std::exception& error) {
      co_return name + QStringLiteral(" did not start: ") + QString::fromUtf8(error.what());
    }
    if (!started) co_return name + QStringLiteral(" did not start");
    co_return std::nullopt;
  }
  auto running = runProgram(command.program, command.arguments, kOpenMs);
  const ProcessResult result = co_await std::move(running);
  switch (result.status) {
    case ProcessResult::Status::NotStarted:
      co_return name + QStringLiteral(" did not start");
    case ProcessResult::Status::TimedOut:
      co_return name + QStringLiteral(" did not answer");
    case ProcessResult::Status::Exited:
      break;
  }
  if (result.ok()) co_return std::nullopt;
  co_return name + QStringLiteral(" failed (%1): ").arg(result.exitCode) +
      QString::fromUtf8(result.standardError).trimmed();
}

}  // namespace

QCoro::Task<QList<SystemTrashCommand>> systemTrashOpeners() {
  QList<SystemTrashCommand> commands;
  for (const FindOpener find : openerFinders()) {
    auto finding = find();
    if (std::optional<SystemTrashCommand> command = co_await std::move(finding)) commands << *command;
  }
  co_return commands;
}

QCoro::Task<bool> canOpenSystemTrash() {
  for (const FindOpener find : openerFinders()) {
    auto finding = find();
    if (co_await std::move(finding)) co_return true;
  }
  co_return false;
}

QCoro::Task<> openSystemTrash() {
  QStringList failures;
  for (const FindOpener find : openerFinders()) {
    auto finding = find();
    const std::optional<SystemTrashCommand> command = co_await std::move(finding);
    if (!command) continue;
    auto opening = tryOpening(*command);
    const std::optional<QString> failure = co_await std::move(opening);
    if (!failure) co_return;
    failures << *failure;
  }
  if (failures.isEmpty()) throw std::runtime_error("nothing on this machine opens the trash");
  throw std::runtime_error(("cannot open the trash: " + failures.join(QStringLiteral("; "))).toStdString());
}

}  // namespace zandel
