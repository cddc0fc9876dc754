// The deletion road against the real engine library, in temporary folders:
// real photo files go to the freedesktop trash or the application's trash and
// come back.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <filesystem>

#include "app/app_test_env.h"
#include "app/support/log_lines.h"
#include "app/support/photo_fixtures.h"
#include "app/support/real_engine.h"
#include "screens/commit/review_committer.h"
#include "services/core/clock.h"
#include "services/deletion/committed_delete.h"
#include "services/deletion/delete_commit.h"
#include "services/diagnostics/engine_event_log.h"
#include "services/trash/trash_api.h"
#include "services/trash/trash_maintenance.h"
#include "support/await.h"
#include "support/files.h"

namespace zandel {
namespace {

using testing::await;
using testing::photoFixture;
using testing::readFileBytes;
using testing::RealEngine;
using testing::writeFileBytes;

// Gives each test a photo folder and a real engine of its own. The engine is optional because
// SetUp can skip before it is made, and it is declared last so that the environment and the
// folders exist before it and outlive it.
class RealEngineTrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFileInfo::exists(photoFixture(kDonna))) GTEST_SKIP() << "photo fixtures not found";
    engine.emplace(RealEngine::DesktopTrash::privateHome);
  }
  // Runs after a skipped SetUp too, where resetting the empty optional does nothing. The clock is
  // put back here because a test that moves it may stop early at a failed ASSERT.
  void TearDown() override {
    engine.reset();
    Clock::setForTesting({});
  }

  // No trash of the desktop.
  void withoutSystemTrash() { engine->removeDesktopTrash(); }

  // The photo lies in the temporary folder, so the fixture stays behind as the reference that
  // restored bytes are compared with.
  PhotoDto photo(std::int64_t id, const QString& fixturePath) {
    return testing::fixturePhotoIn(photos.path(), fixturePath, id);
  }
  CommitResult commit(QList<PhotoDto> targets) { return testing::commitWithoutConsent(std::move(targets)); }

  static inline const QString kDonna = QStringLiteral("jpeg/kphotoalbum/demo/donna_2.jpg");
  static inline const QString kSnow = QStringLiteral("jpeg/kphotoalbum/demo/snow.jpg");

  testing::AppTestEnv env;
  QTemporaryDir photos;
  const TrashApi api;
  std::optional<RealEngine> engine;
};

TEST_F(RealEngineTrashTest, CommittedPhotosGoToTheDesktopTrashAndUndoPutsThemBack) {
  const PhotoDto donna = photo(1, kDonna);
  const PhotoDto snow = photo(2, kSnow);

  const CommitResult result = commit({donna, snow});

  ASSERT_EQ(result.committed(), 2);
  for (const CommittedDeletePtr& entry : result.committedEntries) {
    EXPECT_EQ(entry->kind, DeleteKind::systemTrash);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(entry->photo.path)));
  }
  EXPECT_EQ(await(api.list()).size(), 2u);

  // Of the three callbacks only the second does any work: it hands the entry id to the trash API,
  // which moves the file back. The others supply nothing, so the files can only have returned
  // through that restore.
  await(undoCommittedDeletes(
      result.committedEntries, [](const CommittedDelete&) { return std::nullopt; },
      [this](QString entryId) { return api.restore(std::move(entryId)); },
      [](CommittedDeletePtr) -> QCoro::Task<> { co_return; }));

  for (const CommittedDeletePtr& entry : result.committedEntries) EXPECT_TRUE(entry->undone);
  EXPECT_EQ(readFileBytes(QString::fromStdString(donna.path)), readFileBytes(photoFixture(kDonna)));
  EXPECT_EQ(readFileBytes(QString::fromStdString(snow.path)), readFileBytes(photoFixture(kSnow)));
  EXPECT_TRUE(await(api.list()).empty());
}

TEST_F(RealEngineTrashTest, WithoutADesktopTrashPhotosKeepACopyThatMaintenanceEmptiesAfterTheRetention) {
  withoutSystemTrash();
  const PhotoDto donna = photo(1, kDonna);

  const CommitResult result = commit({donna});

  ASSERT_EQ(result.committed(), 1);
  EXPECT_EQ(result.committedEntries[0]->kind, DeleteKind::zandelTrash);
  const std::vector<TrashEntryDto> listed = await(api.list());
  ASSERT_EQ(listed.size(), 1u);
  // Kept now, because once the entry is purged the list can no longer tell where its file was.
  const QString stored = QString::fromStdString(listed[0].trashPath);
  EXPECT_EQ(await(loadTrashSummary()), (TrashSummary{1, donna.sizeBytes}));

  AppSettings settings;  // 30 days
  // A fresh entry has to survive a run, otherwise the purge below would prove nothing about the
  // retention.
  EXPECT_EQ(await(runTrashMaintenance(settings)), 0);
  // Only the clock moves, by 31 days against a retention of 30; the entry keeps the time at which
  // it was really trashed, so it is now one day too old.
  Clock::setForTesting([] { return std::chrono::system_clock::now() + std::chrono::hours(24 * 31); });
  EXPECT_EQ(await(runTrashMaintenance(settings)), 1);

  EXPECT_TRUE(await(api.list()).empty());
  EXPECT_FALSE(QFileInfo::exists(stored));
}

TEST_F(RealEngineTrashTest, RestoringIntoAFolderCopiesTheStoredPhotoUnderAFreeNameAndEmptiesTheEntry) {
  withoutSystemTrash();
  const PhotoDto snow = photo(1, kSnow);
  commit({snow});
  const TrashEntryDto entry = await(api.list()).at(0);
  QTemporaryDir folder;
  // Takes the photo's own name in the folder, so the restore has to move on to "snow (2).jpg" and
  // leave this file's bytes alone.
  writeFileBytes(folder.filePath(QStringLiteral("snow.jpg")), "another photo");

  const QString restored = await(api.restoreToFolder(entry, folder.path()));

  EXPECT_EQ(restored, folder.filePath(QStringLiteral("snow (2).jpg")));
  EXPECT_EQ(readFileBytes(restored), readFileBytes(photoFixture(kSnow)));
  EXPECT_EQ(readFileBytes(folder.filePath(QStringLiteral("snow.jpg"))), QByteArray("another photo"));
  EXPECT_TRUE(await(api.list()).empty());
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(entry.trashPath)));
}

TEST_F(RealEngineTrashTest, AfterTheTrashIndexIsLostMaintenanceListsEveryPhotoAgainAndTheLogSaysSo) {
  withoutSystemTrash();
  const PhotoDto donna = photo(1, kDonna);
  const PhotoDto snow = photo(2, kSnow);
  ASSERT_EQ(commit({donna, snow}).committed(), 2);

  // The engine starts again on its data folder, whose trash index is lost.
  QTemporaryDir restarted;
  const QDir trash(QDir(engine->dataFolder()).filePath(QStringLiteral("trash")));
  // Hidden files are included so that the copied trash lacks nothing but its index.
  QDirIterator files(trash.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString file = files.next();
    // The prefix also matches the files SQLite keeps beside a database, such as
    // "index.sqlite-wal", from which entries could otherwise come back.
    if (QFileInfo(file).fileName().startsWith(QLatin1String("index.sqlite"))) continue;
    // The path relative to the trash is kept, so each stored file has the same place below the new
    // data folder as below the old one.
    const QString copy = QDir(restarted.filePath(QStringLiteral("trash"))).filePath(trash.relativeFilePath(file));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).absolutePath()));
    ASSERT_TRUE(QFile::copy(file, copy));
  }
  // Both steps come before maintenance: the engine has to be pointed at the copied folder, and its
  // events have to be logged, when the entries are adopted.
  qputenv("ZANDEL_ENGINE_DATA_DIR", restarted.path().toLocal8Bit());
  logEngineEvents();

  EXPECT_EQ(await(runTrashMaintenance(AppSettings{})), 0) << "nothing is purged";
  // Reads the log file afresh on each call, so the wait below can use it to poll.
  const auto adopted = [this] {
    QList<testing::LogLine> lines;
    for (const auto& line : testing::readLogLines(env.root())) {
      if (line.event == QLatin1String("trash_entry_adopted")) lines << line;
    }
    return lines;
  };
  // The log lines may be written after maintenance has returned, so the test keeps the event loop
  // running until both are there.
  ASSERT_TRUE(QTest::qWaitFor([&] { return adopted().size() == 2; }));
  QStringList originals;
  for (const auto& line : adopted()) {
    EXPECT_EQ(line.level, QStringLiteral("warn"));
    EXPECT_EQ(line.fields.value(QStringLiteral("placeKnown")).toBool(), true);
    originals << line.fields.value(QStringLiteral("originalPath")).toString();
  }
  // Both lists are sorted because the order in which entries are adopted is not part of what is
  // tested.
  originals.sort();
  QStringList expected{QString::fromStdString(donna.path), QString::fromStdString(snow.path)};
  expected.sort();
  EXPECT_EQ(originals, expected);

  const std::vector<TrashEntryDto> listed = await(api.list());
  ASSERT_EQ(listed.size(), 2u);
  // Restoring by the ids of the rebuilt list shows that the recovered places are usable: each
  // photo has to return to its first path with its first bytes.
  for (const TrashEntryDto& entry : listed) await(api.restore(QString::fromStdString(entry.entryId)));
  EXPECT_EQ(readFileBytes(QString::fromStdString(donna.path)), readFileBytes(photoFixture(kDonna)));
  EXPECT_EQ(readFileBytes(QString::fromStdString(snow.path)), readFileBytes(photoFixture(kSnow)));
}

// Every road back from either trash, as the trash screen and the commit's undo take it.
enum class RoadBack { toItsPlace, intoItsOwnFolder, undoOfTheCommit };

struct RestoreRoad {
  const char* name;
  bool desktopTrash;
  RoadBack road;
};

// GoogleTest finds this by its name and prints the road's name in messages instead of the bytes of
// the struct.
void PrintTo(const RestoreRoad& road, std::ostream* out) { *out << road.name; }

class RestoredPhotoDecisionTest : public RealEngineTrashTest, public ::testing::WithParamInterface<RestoreRoad> {
 protected:
  // The photo at `path` as a scan of its folder finds it.
  std::optional<PhotoDto> scanned(const std::string& path) {
    // The scan covers the whole photo folder, and the photo may turn up in a group or in any of
    // the three other lists, so all of them are joined before the search. A list may be absent,
    // which counts as empty. The result is nullopt when no list holds the path.
    const ScanSummaryDto summary = await(testing::scanFolder(photos.path(), AppSettings{}.toScanOptions()));
    std::vector<PhotoDto> all;
    const auto add = [&all](const WireList<PhotoDto>& list) {
      if (list) all.insert(all.end(), list->begin(), list->end());
    };
    if (summary.groups) {
      for (const GroupDto& group : *summary.groups) add(group.photos);
    }
    add(summary.screenshots);
    add(summary.unusable);
    add(summary.ungrouped);
    for (const PhotoDto& photo : all) {
      if (photo.path == path) return photo;
    }
    return std::nullopt;
  }
};

// A person who restores a committed photo from the trash has taken its delete back: the next scan shows it
// undecided. The commit's undo takes back the commit only: its photo is queued for deletion again, as the review
// shows it.
TEST_P(RestoredPhotoDecisionTest, TheNextScanShowsWhatTheRoadBackLeft) {
  // Has to come before the commit, which is what chooses the trash.
  if (!GetParam().desktopTrash) withoutSystemTrash();
  const std::string path = photo(1, kSnow).path;
  // Whole seconds, as photos copied from a camera's card have them: a copy keeps that time exactly.
  const auto time = std::filesystem::last_write_time(path);
  std::filesystem::last_write_time(path, std::chrono::floor<std::chrono::seconds>(time));
  // The committer is given the photo as the scan reports it, not the one built by the fixture, so
  // that the later scan is compared with a photo the engine itself has found undecided.
  const std::optional<PhotoDto> found = scanned(path);
  ASSERT_TRUE(found);
  ASSERT_FALSE(found->decision);

  ReviewCommitter committer({}, {}, {}, ReviewCommitter::Clock::now());
  const CommitResult result = await(committer.commit({*found}, nullptr));
  ASSERT_EQ(result.committed(), 1);
  EXPECT_EQ(result.committedEntries[0]->kind,
            GetParam().desktopTrash ? DeleteKind::systemTrash : DeleteKind::zandelTrash);
  // A committed photo is gone from its folder, so what the scan finds later was brought back by
  // the road.
  ASSERT_EQ(scanned(path), std::nullopt);

  switch (GetParam().road) {
    case RoadBack::toItsPlace:
      await(api.restore(result.committedEntries[0]->entryId));
      break;
    case RoadBack::intoItsOwnFolder:
      // The commit has freed the photo's name in its folder, so no number is added and the copy
      // gets exactly the old path.
      EXPECT_EQ(await(api.restoreToFolder(await(api.list()).at(0), photos.path())).toStdString(), path);
      break;
    case RoadBack::undoOfTheCommit:
      await(committer.undo(result.committedEntries));
      EXPECT_TRUE(result.committedEntries[0]->undone);
      break;
  }

  const std::optional<PhotoDto> again = scanned(path);
  ASSERT_TRUE(again);
  // Only the undo leaves "delete" on the photo; after either restore the decision is empty, as it
  // was before the commit.
  if (GetParam().road == RoadBack::undoOfTheCommit) {
    EXPECT_EQ(again->decision, std::optional<std::string>("delete"));
  } else {
    EXPECT_EQ(again->decision, std::nullopt);
  }
  EXPECT_TRUE(await(api.list()).empty());
}

// Three roads from each of the two trashes make six cases. The names become part of the test
// names, so they have to differ and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(EveryRoad, RestoredPhotoDecisionTest,
                         ::testing::Values(RestoreRoad{"AppTrashToItsPlace", false, RoadBack::toItsPlace},
                                           RestoreRoad{"DesktopTrashToItsPlace", true, RoadBack::toItsPlace},
                                           RestoreRoad{"AppTrashIntoItsOwnFolder", false, RoadBack::intoItsOwnFolder},
                                           RestoreRoad{"DesktopTrashIntoItsOwnFolder", true,
                                                       RoadBack::intoItsOwnFolder},
                                           RestoreRoad{"AppTrashUndo", false, RoadBack::undoOfTheCommit},
                                           RestoreRoad{"DesktopTrashUndo", true, RoadBack::undoOfTheCommit}),
                         [](const ::testing::TestParamInfo<RestoreRoad>& info) { return info.param.name; });

}  // namespace
}  // namespace zandel
