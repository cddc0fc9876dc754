#include "services/trash/system_trash_opener.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/fake_platform.h"
#include "support/await.h"
#include "support/files.h"

namespace zandel {
namespace {

using testing::await;
using testing::FakePlatform;
using testing::writeFileBytes;

// Records what would be started instead of starting it.
class StartRecordingPlatform : public FakePlatform {
 public:
  bool startDetached(const QString& program, const QStringList& arguments) override {
    started << SystemTrashCommand{program, arguments};
    if (failStart) throw std::runtime_error("cannot start");
    return true;
  }
  QList<SystemTrashCommand> started;
  bool failStart = false;
};

class SystemTrashOpenerTest : public ::testing::Test {
 protected:
  void installProgram(const QString& name) {
    const QString file = bin.filePath(name);
    writeFileBytes(file, "#!/bin/sh\n");
    QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner);
  }
  void useLinux(const std::optional<QString>& home) {
    platform.os = QStringLiteral("linux");
    platform.environmentValues.insert(QStringLiteral("PATH"), bin.path());
    platform.environmentValues.insert(QStringLiteral("HOME"), home);
    platform.environmentValues.insert(QStringLiteral("XDG_DATA_HOME"), std::nullopt);
  }

  StartRecordingPlatform platform;
  QTemporaryDir bin;
};

TEST_F(SystemTrashOpenerTest, WindowsStartsExplorerFromTheWindowsFolderEvenWithoutHome) {
  platform.pretendWindows();
  platform.environmentValues.insert(QStringLiteral("HOME"), std::nullopt);
  const SystemTrashCommand expected{QStringLiteral("C:\\Windows\\explorer.exe"),
                                    {QStringLiteral("shell:RecycleBinFolder")}};

  EXPECT_EQ(systemTrashOpenCommand(std::nullopt), expected);
  EXPECT_TRUE(canOpenSystemTrash());
  await(openSystemTrash());

  EXPECT_EQ(platform.started, QList<SystemTrashCommand>{expected});
}

TEST_F(SystemTrashOpenerTest, LinuxPrefersGioAndFallsBackToXdgOpenOnTheTrashFolder) {
  useLinux(QStringLiteral("/home/pat"));
  installProgram(QStringLiteral("xdg-open"));
  EXPECT_EQ(systemTrashOpenCommand(QStringLiteral("/home/pat")),
            (SystemTrashCommand{bin.filePath(QStringLiteral("xdg-open")), {"/home/pat/.local/share/Trash/files"}}));
  platform.environmentValues.insert(QStringLiteral("XDG_DATA_HOME"), QStringLiteral("/data/pat"));
  EXPECT_EQ(systemTrashOpenCommand(QStringLiteral("/home/pat"))->arguments, QStringList{"/data/pat/Trash/files"});

  installProgram(QStringLiteral("gio"));
  const SystemTrashCommand gio{bin.filePath(QStringLiteral("gio")), {"open", "trash:///"}};
  EXPECT_EQ(systemTrashOpenCommand(std::nullopt), gio);
  await(openSystemTrash());
  EXPECT_EQ(platform.started, QList<SystemTrashCommand>{gio});
}

TEST_F(SystemTrashOpenerTest, WithoutAnOpenerNothingIsStarted) {
  useLinux(QStringLiteral("/home/pat"));
  EXPECT_FALSE(systemTrashOpenCommand(QStringLiteral("/home/pat")));
  EXPECT_FALSE(canOpenSystemTrash());
  await(openSystemTrash());
  EXPECT_TRUE(platform.started.isEmpty());
}

TEST_F(SystemTrashOpenerTest, AFailureToStartIsSwallowed) {
  platform.pretendWindows();
  platform.failStart = true;
  EXPECT_NO_THROW(await(openSystemTrash()));
  EXPECT_EQ(platform.started.size(), 1);
}

}  // namespace
}  // namespace zandel
