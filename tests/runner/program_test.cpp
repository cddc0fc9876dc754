// The Zandel program as a person starts and ends it: a child process on the
// offscreen platform with a private home folder.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "trash/trash_store.h"

namespace {

class ProgramTest : public ::testing::Test {
 protected:
  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home_.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home_.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZANDEL_ENGINE_DATA_DIR"), home_.path() + QStringLiteral("/engine"));
    return env;
  }

  // Every zandel.log under the private home folder, wherever the program keeps it.
  QString log() const {
    QString text;
    QDirIterator found(home_.path(), {QStringLiteral("zandel.log")}, QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (found.hasNext()) {
      QFile file(found.next());
      if (file.open(QIODevice::ReadOnly)) text += QString::fromUtf8(file.readAll());
    }
    return text;
  }

  // Waits until the program's log holds `text` `times` times, woken by every
  // change of the files and folders under the private home folder; false
  // when the program ends first or a minute passes.
  bool waitForLog(QProcess& process, QLatin1String text, qsizetype times = 1) {
    const auto logged = [&] { return log().count(text) >= times; };
    QFileSystemWatcher watcher;
    QEventLoop loop;
    const auto watchEverything = [&] {
      const QStringList watched = watcher.files() + watcher.directories();
      QStringList paths{home_.path()};
      QDirIterator found(home_.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
      while (found.hasNext()) paths << found.next();
      for (const QString& path : paths) {
        if (!watched.contains(path)) watcher.addPath(path);
      }
    };
    // New folders and files are watched before the log is read again, so no write goes unseen.
    const auto look = [&] {
      watchEverything();
      if (logged()) loop.quit();
    };
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, look);
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &loop, look);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    watchEverything();
    if (!logged() && process.state() == QProcess::Running) loop.exec();
    return logged();
  }

  // Starts the program and waits until its start-up has logged the session. A
  // SIGTERM from then on is held until the root view is shown, which it closes.
  void startAndWaitForSession(QProcess& process) {
    const QLatin1String sessionStart("\"session_start\"");
    const qsizetype sessions = log().count(sessionStart);
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral(ZANDEL_PROGRAM), {QStringLiteral("--some-argument")});
    ASSERT_TRUE(process.waitForStarted(10000));
    ASSERT_TRUE(waitForLog(process, sessionStart, sessions + 1)) << process.readAllStandardError().toStdString();
  }

  QTemporaryDir home_;
};

TEST_F(ProgramTest, SigtermEndsTheSessionCleanlyAndTheNextStartReportsNothing) {
  {
    QProcess process;
    startAndWaitForSession(process);
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(log().contains(QLatin1String("\"session_end\"")));
  }
  QProcess second;
  startAndWaitForSession(second);
  EXPECT_FALSE(log().contains(QLatin1String("previous_session_unclean")));
  ::kill(static_cast<pid_t>(second.processId()), SIGTERM);
  ASSERT_TRUE(second.waitForFinished(20000));
  EXPECT_EQ(second.exitCode(), 0);
}

// A preferences file filled with NUL bytes, as a crash can leave it on some
// file systems: the next start keeps it aside, logs it and starts afresh.
TEST_F(ProgramTest, DamagedPreferencesAreKeptAsideAndLoggedAtTheNextStart) {
  {
    QProcess process;
    startAndWaitForSession(process);
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(20000));
  }
  QDirIterator found(home_.path(), {QStringLiteral("preferences.ini")}, QDir::Files, QDirIterator::Subdirectories);
  ASSERT_TRUE(found.hasNext());
  const QString path = found.next();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  const QByteArray zeros(file.size(), '\0');
  file.write(zeros);
  file.close();

  QProcess second;
  startAndWaitForSession(second);
  ::kill(static_cast<pid_t>(second.processId()), SIGTERM);
  ASSERT_TRUE(second.waitForFinished(20000));
  const QString text = log();
  const qsizetype damaged = text.indexOf(QLatin1String("\"ev\":\"preferences_damaged\""));
  ASSERT_GE(damaged, 0) << text.toStdString();
  EXPECT_GT(damaged, text.lastIndexOf(QLatin1String("\"session_start\"")));
  EXPECT_TRUE(text.contains(QLatin1String("\"reason\":\"NUL bytes\"")));
  QFile aside(path + QStringLiteral(".bad"));
  ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
  EXPECT_EQ(aside.readAll(), zeros);
  // The new session wrote a fresh file of its own.
  QFile fresh(path);
  ASSERT_TRUE(fresh.open(QIODevice::ReadOnly));
  EXPECT_TRUE(fresh.readAll().contains("diagnostics.installId"));
}

TEST_F(ProgramTest, AFailedStartUpExitsAtOnceWithItsMessageOnStandardError) {
  // The program alone in a folder: no engine library beside it.
  QTemporaryDir folder;
  const QString lone = folder.filePath(QStringLiteral("Zandel"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(ZANDEL_PROGRAM), lone));
  QProcess process;
  process.setProcessEnvironment(environment());
  // Debug builds also look for the engine in the working folder's build/bin.
  process.setWorkingDirectory(folder.path());
  process.start(lone, {});
  const bool finished = process.waitForFinished(30000);
  if (!finished) process.kill();
  ASSERT_TRUE(finished) << "a failed start-up must never wait for an answer";
  EXPECT_EQ(process.exitCode(), 1);
  EXPECT_TRUE(process.readAllStandardError().contains("Zandel"));
}

TEST_F(ProgramTest, StartingWithALostTrashIndexListsEveryTrashedPhotoAgainAndLogsIt) {
  // Five photos in the application's trash, then the index is lost while the program is away.
  namespace fs = std::filesystem;
  const fs::path engine = (home_.path() + QStringLiteral("/engine")).toStdString();
  const fs::path photos = (home_.path() + QStringLiteral("/photos")).toStdString();
  fs::create_directories(photos);
  std::vector<fs::path> trashed;
  {
    auto store = zandel::engine::trash::TrashStore::open(engine, nullptr);
    ASSERT_TRUE(store.ok()) << store.error();
    for (int i = 0; i < 5; ++i) {
      trashed.push_back(photos / ("IMG_" + std::to_string(i) + ".jpg"));
      std::ofstream(trashed.back()) << "photo " << i;
      ASSERT_TRUE(store.value()->trashPhoto(trashed.back().string(), std::nullopt, false).ok());
    }
  }
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(engine / "trash" / (std::string("index.sqlite") + suffix));

  QProcess process;
  startAndWaitForSession(process);
  // The start-up's trash maintenance opens the trash.
  EXPECT_TRUE(waitForLog(process, QLatin1String("\"trash_purge\"")));
  ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
  ASSERT_TRUE(process.waitForFinished(20000));
  EXPECT_TRUE(log().contains(QLatin1String("\"trash_purge\",\"f\":{\"ok\":true}")));
  EXPECT_EQ(log().count(QLatin1String("\"trash_entry_adopted\"")), 5);

  auto store = zandel::engine::trash::TrashStore::open(engine, nullptr);
  ASSERT_TRUE(store.ok()) << store.error();
  const auto listed = store.value()->listTrash().value();
  ASSERT_EQ(listed.size(), 5u) << "every trashed photo is listed again";
  for (const auto& entry : listed) {
    auto restored = store.value()->restoreFromTrash(entry.entryId);
    ASSERT_TRUE(restored.ok()) << restored.error();
  }
  for (const fs::path& photo : trashed) EXPECT_TRUE(fs::exists(photo)) << photo;
}

}  // namespace

#endif
