/*
 * Checks which ways of opening the system trash are offered and in what order they are tried,
 * against a fake platform posing as a Linux or a Windows machine. On Linux, useLinux puts program
 * files in a temporary folder, points PATH and XDG_DATA_HOME there and installs the function that
 * answers each program run. The opener functions then query that machine, and the tests compare
 * the commands offered with the commands used. Programs run and waited for end up in `opened`,
 * detached ones in `platform.started`, so the two kinds of opening can be told apart.
 */
#include "services/trash/system_trash_opener.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/fake_platform.h"
#include "support/await.h"
#include "support/files.h"

namespace zandel {
namespace {

using testing::await;
using testing::FakePlatform;
using testing::waitForFailure;
using testing::writeFileBytes;

// Records what would be started detached instead of starting it.
class StartRecordingPlatform : public FakePlatform {
 public:
  // The command is recorded before the failure is thrown, so `started` lists attempts, including
  // those that did not succeed.
  bool startDetached(const QString& program, const QStringList& arguments) override {
    started << SystemTrashCommand{program, arguments};
    if (failStart) throw std::runtime_error("cannot start");
    return true;
  }
  QList<SystemTrashCommand> started;
  bool failStart = false;
};

// A Linux machine as the opener sees it: the programs on its PATH and how they answer.
struct Machine {
  const char* name;
  QStringList programs;
  bool gvfs = false;              // gio knows "trash:///"
  bool fileManagerOnBus = false;  // the session bus names org.freedesktop.FileManager1
  bool trashFolder = false;       // the home trash's files folder exists
  QStringList openers;            // the programs that can open the trash here, best first
};

class SystemTrashOpenerTest : public ::testing::Test {
 protected:
  // The machine's programs go into `binFolder`, its data home is `dataHome` (with the trash's files folder when
  // it has one), and its bus answers as it says.
  void useLinux(const Machine& machine, const QString& binFolder, const QString& dataHome) {
    ASSERT_TRUE(QDir().mkpath(binFolder));
    for (const QString& name : machine.programs) {
      const QString file = QDir(binFolder).filePath(name);
      // The script body does not matter: runs go to the `onRun` function below, which answers by
      // the program's file name.
      writeFileBytes(file, "#!/bin/sh\n");
      // The execute bit makes the file count as a program; a PATH search that checks for it would
      // pass the file over otherwise.
      QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner);
    }
    if (machine.trashFolder) {
      ASSERT_TRUE(QDir().mkpath(QDir(dataHome).filePath(QStringLiteral("Trash/files"))));
    }
    platform.os = QStringLiteral("linux");
    platform.environmentValues.insert(QStringLiteral("PATH"), binFolder);
    // HOME deliberately differs from the data home: a trash folder worked out from HOME would not
    // match the paths the tests expect under XDG_DATA_HOME.
    platform.environmentValues.insert(QStringLiteral("HOME"), QStringLiteral("/nowhere"));
    platform.environmentValues.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    // `machine` is captured by value because the function stays in `platform` after useLinux
    // returns, and some callers pass a temporary.
    platform.onRun = [this, machine](const FakePlatform::Call& call) -> QCoro::Task<ProcessResult> {
      const QString program = QFileInfo(call.program).fileName();
      const QString arguments = call.arguments.join(u' ');
      // The question whether gio can serve the trash: exit code 0 means yes, 2 means no. It
      // returns before `opened` is touched, so asking does not count as opening.
      if (program == QLatin1String("gio") && call.arguments.value(0) == QLatin1String("info")) {
        co_return testing::exited(machine.gvfs ? 0 : 2);
      }
      // A substring test on the joined arguments, because each bus tool words the call in its own
      // way.
      if (arguments.contains(QLatin1String("org.freedesktop.DBus.List"))) {
        // gdbus prints names in single quotes, dbus-send in double quotes. With a file manager on
        // the bus, gdbus gets 'org.freedesktop.DBus', 'org.freedesktop.FileManager1'.
        const QByteArray quote = program == QLatin1String("gdbus") ? "'" : "\"";
        // Without a file manager the call still succeeds and lists another name, so the opener has
        // to read the reply and not just the exit code.
        const QByteArray name = machine.fileManagerOnBus ? "org.freedesktop.FileManager1" : "org.freedesktop.Notify";
        co_return testing::exited(0, quote + "org.freedesktop.DBus" + quote + ", " + quote + name + quote);
      }
      // Whatever is neither of the two questions above is a request to open the trash, recorded
      // whether or not it then fails.
      opened << program;
      co_return failingToOpen.contains(program) ? testing::exited(1) : testing::exited(0);
    };
  }
  // Drops the folder of each program, which is a temporary one, so lists can be compared with
  // plain names in order.
  QStringList programsOf(const QList<SystemTrashCommand>& commands) const {
    QStringList names;
    for (const SystemTrashCommand& command : commands) names << QFileInfo(command.program).fileName();
    return names;
  }

  StartRecordingPlatform platform;
  QTemporaryDir data;
  QStringList opened;         // programs asked to open the trash and waited for
  QStringList failingToOpen;  // of those, the ones that fail
};

TEST_F(SystemTrashOpenerTest, EachWayCountsOnlyWhereItReallyOpensTheTrash) {
  const QStringList all{"gio", "gdbus", "dbus-send", "xdg-open"};
  // Each row takes something away. Without gvfs gio drops out; without the file manager on the bus
  // both bus tools do; without the trash folder the bus tools and xdg-open have nothing to show,
  // so that row expects no way at all. The first row expects gdbus but not dbus-send although both
  // are installed: one bus tool is enough.
  const QList<Machine> machines{
      {"GvfsServesTheTrash", all, true, true, true, {"gio", "gdbus", "xdg-open"}},
      {"WithoutGvfsTheFileManagerOnTheBus", all, false, true, true, {"gdbus", "xdg-open"}},
      {"OnlyDbusSendAsksTheBus", {"dbus-send"}, false, true, true, {"dbus-send"}},
      {"NoFileManagerOnTheBus", all, false, false, true, {"xdg-open"}},
      {"NoTrashFolderToShow", all, false, true, false, {}},
      {"GioAloneWithoutGvfs", {"gio"}, false, false, true, {}},
  };
  for (const Machine& machine : machines) {
    SCOPED_TRACE(machine.name);
    // Every row gets its own folder, so programs and a Trash/files folder made for an earlier row
    // cannot leak into a later one.
    const QString folder = data.filePath(QString::fromLatin1(machine.name));
    const QString dataHome = QDir(folder).filePath(QStringLiteral("share"));
    useLinux(machine, QDir(folder).filePath(QStringLiteral("bin")), dataHome);

    const QList<SystemTrashCommand> openers = await(systemTrashOpeners());
    EXPECT_EQ(programsOf(openers), machine.openers);
    EXPECT_EQ(await(canOpenSystemTrash()), !machine.openers.isEmpty());
    // `opened` is not cleared between rows, so one program opened by a check would fail this row
    // and the following ones.
    EXPECT_TRUE(opened.isEmpty()) << "a check opens nothing";
    for (const SystemTrashCommand& command : openers) {
      if (QFileInfo(command.program).fileName() == QLatin1String("xdg-open")) {
        EXPECT_EQ(command.arguments, QStringList{QDir(dataHome).filePath(QStringLiteral("Trash/files"))});
      }
    }
  }
}

// Three rounds on one machine: the first way works, then just the last one, then none.
TEST_F(SystemTrashOpenerTest, OpeningFallsThroughToWhatWorksAndSaysWhyNothingDid) {
  // The expected openers stay empty here because useLinux does not read them.
  useLinux({"Everything", {"gio", "gdbus", "xdg-open"}, true, true, true, {}}, data.filePath(QStringLiteral("bin")),
           data.path());
  const QString folder = data.filePath(QStringLiteral("Trash/files"));

  await(openSystemTrash());
  // gio succeeds, so the ways after it are not tried.
  EXPECT_EQ(opened, QStringList{"gio"});
  EXPECT_TRUE(platform.started.isEmpty());

  opened.clear();
  // Both programs now exit with 1. xdg-open is started detached rather than waited for, so it
  // shows up in `platform.started` and not in `opened`.
  failingToOpen = QStringList{"gio", "gdbus"};
  await(openSystemTrash());
  EXPECT_EQ(opened, (QStringList{"gio", "gdbus"}));
  EXPECT_EQ(platform.started, (QList<SystemTrashCommand>{{data.filePath(QStringLiteral("bin/xdg-open")), {folder}}}));

  // `failingToOpen` still holds gio and gdbus from the round before, so with this every way fails.
  platform.failStart = true;
  const std::exception_ptr failure = waitForFailure(openSystemTrash());
  ASSERT_TRUE(failure);
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    const QString text = QString::fromUtf8(error.what());
    // The error has to name every way that was tried, not just the last one.
    for (const char* way : {"gio failed", "gdbus failed", "xdg-open did not start"}) {
      EXPECT_TRUE(text.contains(QLatin1String(way))) << text.toStdString();
    }
  }
}

// The folder reaches the bus as a file URI in which no quote, comma or space of its path is left to be misread
// as the tools' own argument syntax.
TEST_F(SystemTrashOpenerTest, TheBusShowsTheTrashFolderAsAPlainFileUri) {
  const QString dataHome = data.filePath(QStringLiteral("pat's, data"));
  // The apostrophe becomes %27, the comma %2C and the space %20. One arg() call fills the lowest
  // marker only, which is %1; a second call would take the escapes for markers and damage the URI.
  const QString uri = QStringLiteral("file://%1/pat%27s%2C%20data/Trash/files").arg(data.path());
  const QList<std::pair<QString, QStringList>> tools{
      {QStringLiteral("gdbus"), {"--method", "org.freedesktop.FileManager1.ShowFolders", "['" + uri + "']", "''"}},
      {QStringLiteral("dbus-send"), {"org.freedesktop.FileManager1.ShowFolders", "array:string:" + uri, "string:"}},
  };
  for (const auto& [tool, ending] : tools) {
    SCOPED_TRACE(tool.toStdString());
    // Each tool has its own program folder, so the tool of the previous round is not on PATH and
    // exactly one opener is found.
    useLinux({"Bus", {tool}, false, true, true, {}}, data.filePath(tool), dataHome);
    const QList<SystemTrashCommand> openers = await(systemTrashOpeners());
    ASSERT_EQ(openers.size(), 1);
    // Compares just the tail of the arguments, leaving the options before the method name open.
    EXPECT_EQ(openers[0].arguments.mid(openers[0].arguments.size() - ending.size()), ending);
    EXPECT_TRUE(openers[0].awaitsAnswer);
  }
}

TEST_F(SystemTrashOpenerTest, WindowsStartsExplorerFromTheWindowsFolderAndSaysWhenItCannot) {
  platform.pretendWindows();
  // No value at all for HOME, so the Windows way must work without it.
  platform.environmentValues.insert(QStringLiteral("HOME"), std::nullopt);
  const SystemTrashCommand explorer{QStringLiteral("C:\\Windows\\explorer.exe"),
                                    {QStringLiteral("shell:RecycleBinFolder")}};

  EXPECT_EQ(await(systemTrashOpeners()), QList<SystemTrashCommand>{explorer});
  EXPECT_TRUE(await(canOpenSystemTrash()));
  await(openSystemTrash());
  // Exactly one start, although the openers were also listed and checked before: those two calls
  // start nothing.
  EXPECT_EQ(platform.started, QList<SystemTrashCommand>{explorer});

  platform.failStart = true;
  EXPECT_TRUE(waitForFailure(openSystemTrash()));
  // Covers every call since the test began, the failed opening included.
  EXPECT_TRUE(platform.calls().isEmpty()) << "nothing is asked on Windows";
}

}  // namespace
}  // namespace zandel
