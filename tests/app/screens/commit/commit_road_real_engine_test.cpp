// The commit road against the real engine on real file systems: photos on a
// second drive (a small tmpfs mounted in a private mount namespace, as in the
// trash's second-drive test), a trash drive too full for their copies, and a
// commit killed half-way. The tests run themselves again under `unshare`;
// where that is not allowed they are skipped.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QImage>

#include <chrono>
#include <cstdio>
#include <filesystem>

#ifndef _WIN32
#include <sys/mount.h>
#include <unistd.h>
#endif

#include "app/app_test_env.h"
#include "app/screens/commit/wait_until.h"
#include "app/support/log_lines.h"
#include "app/support/photo_fixtures.h"
#include "app/support/real_engine.h"
#include "l10n/app_localizations_ext.h"
#include "screens/commit/commit_review_screen.h"
#include "screens/commit/pending_delete_model.h"
#include "screens/commit/review_committer.h"
#include "services/deletion/delete_commit.h"
#include "services/settings/app_settings.h"
#include "services/storage/app_paths.h"
#include "services/storage/volume_roots.h"
#include "services/trash/trash_api.h"
#include "services/trash/trash_drive_store.h"
#include "support/await.h"
#include "support/files.h"
#include "support/private_mounts.h"

namespace zandel {
namespace {

using testing::await;
using testing::insidePrivateMounts;
using testing::runInPrivateMounts;
using testing::whyNoPrivateMounts;

// A helper process of the kill test: "commit" or "restore", in the folder
// named by kChildFolder.
constexpr char kChildRole[] = "ZANDEL_COMMIT_ROAD_CHILD";
constexpr char kChildFolder[] = "ZANDEL_COMMIT_ROAD_FOLDER";
constexpr char kLinePrefix[] = "commit-road: ";

QByteArray checksum(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(&file);
  return hash.result().toHex();
}

#ifndef _WIN32
// A tmpfs of `size` at `folder`, seen only inside this namespace. Its own
// trash is blocked (a file where the freedesktop trash folder would go), so
// its photos take the road for other drives: a copy into the application's
// trash.
void mountDrive(const QString& folder, const char* size) {
  ASSERT_TRUE(QDir().mkpath(folder));
  const QByteArray options = QByteArray("size=") + size;
  ASSERT_EQ(::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()), 0);
  testing::writeFileBytes(QDir(folder).filePath(QStringLiteral(".Trash-%1").arg(::getuid())), "no trash here");
}
#endif

// Real photo bytes when the fixtures are there, each file made unique.
QList<PhotoDto> writePhotos(const QString& folder, int count) {
  QByteArray base = testing::readFileBytes(testing::photoFixture(QStringLiteral("jpeg/kphotoalbum/demo/snow.jpg")));
  if (base.isEmpty()) base = QByteArray(40000, 'p');
  QList<PhotoDto> photos;
  for (int i = 1; i <= count; ++i) {
    const QString path = QDir(folder).filePath(QStringLiteral("DCIM/%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
    testing::writeFileBytes(path, base + QByteArray::number(i));
    photos << PhotoDto{.id = i, .path = path.toStdString(), .sizeBytes = QFileInfo(path).size()};
  }
  return photos;
}

// Distinct photos written to `folder` and scanned by the real engine: the
// photos as a review gets them, in path order.
QList<PhotoDto> scannedPhotos(const QString& folder, int count) {
  for (int i = 1; i <= count; ++i) {
    QImage image(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        image.setPixel(x, y, qRgb((x * (i + 3) + y * y) % 256, (y * (i * 7 + 1) + x) % 256, ((x ^ y) * i) % 256));
      }
    }
    EXPECT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("IMG_%1.jpg").arg(i)), "JPEG", 90));
  }
  const ScanSummaryDto summary = await(testing::scanFolder(folder, AppSettings{}.toScanOptions()));
  QList<PhotoDto> photos;
  const auto add = [&photos](const WireList<PhotoDto>& list) {
    if (list) photos.append(QList<PhotoDto>(list->begin(), list->end()));
  };
  if (summary.groups) {
    for (const GroupDto& group : *summary.groups) add(group.photos);
  }
  add(summary.screenshots);
  add(summary.unusable);
  add(summary.ungrouped);
  std::sort(photos.begin(), photos.end(), [](const PhotoDto& a, const PhotoDto& b) { return a.path < b.path; });
  EXPECT_EQ(photos.size(), count);
  return photos;
}

// Puts another file of the same size at the photo's place: other bytes, and
// a modification time `later` than the scanned one (0: the very same time).
void replaceKeepingSize(const PhotoDto& photo, std::chrono::nanoseconds later) {
  const std::filesystem::path path(photo.path);
  const auto scannedTime = std::filesystem::last_write_time(path);
  QByteArray bytes = testing::readFileBytes(QString::fromStdString(photo.path));
  ASSERT_EQ(bytes.size(), photo.sizeBytes);
  bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5A);
  const std::filesystem::path other = path.parent_path() / ".replacement";
  testing::writeFileBytes(QString::fromStdString(other.string()), bytes);
  std::filesystem::last_write_time(other, scannedTime + later);
  std::filesystem::rename(other, path);
}

// Three photos of `folder` as the real engine scanned them; the second is
// then replaced as replaceKeepingSize does.
struct ChangedSinceScan {
  QList<PhotoDto> photos;
  QString changedPath;  // the second photo's
  QByteArray replaced;  // what the other file at its place holds
};

ChangedSinceScan scanAndReplaceTheSecond(const QString& folder, std::chrono::nanoseconds later) {
  ChangedSinceScan scanned{scannedPhotos(folder, 3), {}, {}};
  if (scanned.photos.size() != 3) return scanned;
  replaceKeepingSize(scanned.photos[1], later);
  scanned.changedPath = QString::fromStdString(scanned.photos[1].path);
  scanned.replaced = testing::readFileBytes(scanned.changedPath);
  return scanned;
}

// The commit screen over the real commit road, with the app-wide message area
// and the diagnostics offer recorded.
struct CommitScreenOnRealRoad {
  explicit CommitScreenOnRealRoad(QList<PhotoDto> photos) {
    AppLocalizationsX::install(AppLocalizations::lookup(LocaleTag::parse(QStringLiteral("en"))));
    committer = std::make_shared<ReviewCommitter>(
        CommitDecisionsOwner{[] { return true; }, [](bool) {}, [](std::int64_t) {}, [](std::int64_t) {},
                             [](std::int64_t) {}, [](std::exception_ptr) {}},
        [](OffDriveSpacePlan) -> QCoro::Task<ConsentPtr> { co_return ConsentPtr(); },
        [](const PhotoDto&) { return UsageTab::other; }, ReviewCommitter::Clock::now());
    CommitScreenCallbacks callbacks;
    callbacks.categoryLabel = [](const PhotoDto&) { return QStringLiteral("Photos"); };
    callbacks.removeFromQueue = [this](PhotoDto photo) { return committer->clearPendingDelete(std::move(photo)); };
    callbacks.commit = [this](QList<PhotoDto> photos, ConsentPtr consent) {
      return committer->commit(std::move(photos), std::move(consent));
    };
    callbacks.undo = [this](CommittedDeletes entries) { return committer->undo(std::move(entries)); };
    callbacks.finalize = [this](CommittedDeletes entries) { return committer->finalize(std::move(entries)); };
    callbacks.showMessage = [this](CommitMessage message) -> QCoro::Task<CommitMessageClosed> {
      messages << message.text;
      co_return CommitMessageClosed::timeout;
    };
    callbacks.offerDiagnosticsReport = [this](std::exception_ptr) -> QCoro::Task<> {
      ++diagnosticsOffers;
      co_return;
    };
    // Delete without a copy: the person agrees for every photo of the other drive.
    callbacks.confirmSkipCopy = [](QWidget*, OffDriveSpacePlan plan) -> QCoro::Task<ConsentPtr> {
      QSet<std::int64_t> ids;
      for (const PhotoDto& photo : plan.photos()) ids.insert(photo.id);
      co_return std::make_shared<const PermanentDeleteConsent>(ids);
    };
    screen = std::make_unique<CommitReviewScreen>(std::move(photos), std::move(callbacks));
  }

  bool markedChanged(std::int64_t photoId) const {
    const PendingDeleteModel* model = screen->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      const QModelIndex index = model->index(row);
      if (index.data(PendingDeleteModel::PhotoIdRole).toLongLong() == photoId) {
        return index.data(PendingDeleteModel::ChangedSinceScanRole).toBool();
      }
    }
    return false;
  }

  std::shared_ptr<ReviewCommitter> committer;
  std::unique_ptr<CommitReviewScreen> screen;
  QStringList messages;
  int diagnosticsOffers = 0;
};

// The real engine in this process, with its data in `folder` and no desktop trash.
testing::RealEngine realEngineIn(const QString& folder) {
  return testing::RealEngine(testing::RealEngine::DesktopTrash::none, QDir(folder).filePath(QStringLiteral("engine")));
}

// Each test in a temporary folder; a helper process of the kill test runs none.
class CommitRoadRealEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qEnvironmentVariableIsEmpty(kChildRole)) GTEST_SKIP() << "a helper process";
    ASSERT_TRUE(base.isValid());
  }

  // Inside a private mount namespace: mounts a drive of `size` at `card` and
  // says true. Outside one: the test runs again inside one (or is skipped
  // where none can be had), and false says this run ends here.
  bool onCard(const char* size) {
    if (!insidePrivateMounts()) {
      runAgainInPrivateMounts();
      return false;
    }
#ifndef _WIN32
    card = QDir(QFileInfo(base.path()).canonicalFilePath()).filePath(QStringLiteral("CARD"));
    mountDrive(card, size);
#endif
    return !HasFatalFailure();
  }

  QTemporaryDir base;
  QString card;

 private:
  void runAgainInPrivateMounts() {
    if (const QString reason = whyNoPrivateMounts(); !reason.isEmpty()) GTEST_SKIP() << reason.toStdString();
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    runInPrivateMounts((std::string(test->test_suite_name()) + "." + test->name()).c_str());
  }
};

TEST_F(CommitRoadRealEngine, PhotosOfAnotherDriveAreCopiedIntoTheTrashAndAFullTrashDriveHoldsTheCommit) {
  if (!onCard("16m")) return;
#ifndef _WIN32
  testing::AppTestEnv env;
  const testing::RealEngine engine = realEngineIn(base.path());
  const QList<PhotoDto> photos = writePhotos(card, 3);
  QHash<std::int64_t, QByteArray> sums;
  for (const PhotoDto& photo : photos) sums.insert(photo.id, checksum(QString::fromStdString(photo.path)));

  int asked = 0;
  auto committer = std::make_shared<ReviewCommitter>(
      CommitDecisionsOwner{[] { return true; }, [](bool) {}, [](std::int64_t) {}, [](std::int64_t) {},
                           [](std::int64_t) {}, [](std::exception_ptr) {}},
      [&asked](OffDriveSpacePlan) -> QCoro::Task<ConsentPtr> {
        ++asked;
        co_return ConsentPtr();
      },
      [](const PhotoDto&) { return UsageTab::other; }, ReviewCommitter::Clock::now());

  // Room enough on the trash drive: each photo is copied there, and its
  // drive is remembered for the restore.
  const CommitResult result = await(committer->commit(photos, nullptr));
  ASSERT_EQ(result.committed(), 3);
  EXPECT_EQ(asked, 0);
  for (const CommittedDeletePtr& entry : result.committedEntries) {
    EXPECT_EQ(entry->kind, DeleteKind::zandelTrash);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(entry->photo.path)));
  }
  const std::vector<TrashDriveRecord> records = await(TrashDriveStore::load()).records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].root, card);

  await(committer->undo(result.committedEntries));
  for (const PhotoDto& photo : photos) EXPECT_EQ(checksum(QString::fromStdString(photo.path)), sums[photo.id]);
  EXPECT_TRUE(await(TrashApi().list()).empty());

  // The trash drive is full: nothing moves, and nobody is asked twice.
  const QString small = QDir(QFileInfo(base.path()).canonicalFilePath()).filePath(QStringLiteral("SMALL"));
  mountDrive(small, "4m");
  testing::writeFileBytes(QDir(small).filePath(QStringLiteral("filler")), QByteArray(3 * 1024 * 1024, 'f'));
  AppPaths::overrideSupportRootForTesting(small);
  testing::AppTestEnv::restartServices();
  const CommitResult held = await(committer->commit(photos, nullptr));
  EXPECT_EQ(held.committed(), 0);
  EXPECT_EQ(asked, 1);
  for (const PhotoDto& photo : photos) EXPECT_EQ(checksum(QString::fromStdString(photo.path)), sums[photo.id]);
  EXPECT_TRUE(await(TrashApi().list()).empty());
  EXPECT_EQ(testing::findEvent(testing::readLogLines(env.root()), QStringLiteral("commit_held_no_room")).event,
            QStringLiteral("commit_held_no_room"));
  AppPaths::overrideSupportRootForTesting(env.root());
  testing::AppTestEnv::restartServices();
  ASSERT_EQ(::umount2(QFile::encodeName(small).constData(), MNT_DETACH), 0);
  ASSERT_EQ(::umount2(QFile::encodeName(card).constData(), MNT_DETACH), 0);
#endif
}

// A photo replaced after the scan by another file of the same size is left
// where it is: the commit screen marks it changed since the scan and says so
// beside the result of the others, and offers no failure report.
TEST_F(CommitRoadRealEngine, APhotoReplacedSinceTheScanIsLeftInPlaceAndShownAsChanged) {
  testing::AppTestEnv env;
  const testing::RealEngine engine = realEngineIn(base.path());
  const auto [photos, changedPath, replaced] =
      scanAndReplaceTheSecond(QDir(base.path()).filePath(QStringLiteral("photos")), std::chrono::seconds(5));
  ASSERT_EQ(photos.size(), 3);

  CommitScreenOnRealRoad road(photos);
  await(road.screen->commit());
  testing::waitUntil([&road] { return !road.messages.isEmpty(); });
  EXPECT_EQ(
      road.messages.value(0),
      QStringLiteral("2 photos moved to Zandel\u2019s Trash. 1 photo changed since the scan, so it was left where "
                     "it is. Scan again to review it."));
  EXPECT_EQ(road.diagnosticsOffers, 0);
  ASSERT_EQ(road.screen->pending().size(), 1);
  EXPECT_EQ(road.screen->pending()[0].id, photos[1].id);
  EXPECT_TRUE(road.markedChanged(photos[1].id));
  EXPECT_EQ(testing::readFileBytes(changedPath), replaced) << "the other file stays untouched";
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(photos[0].path)));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(photos[2].path)));
  EXPECT_EQ(await(TrashApi().list()).size(), 2u);
  EXPECT_EQ(testing::findEvent(testing::readLogLines(env.root()), QStringLiteral("commit_changed_since_scan")).event,
            QStringLiteral("commit_changed_since_scan"));
}

// A folder swapped for a link after the scan leads out of the chosen folders:
// the commit never follows it, and the photos show as changed since the scan.
TEST_F(CommitRoadRealEngine, AFolderSwappedForALinkAfterTheScanIsNeverFollowed) {
  testing::AppTestEnv env;
  const testing::RealEngine engine = realEngineIn(base.path());
  const std::filesystem::path album = std::filesystem::path(base.path().toStdString()) / "photos" / "album";
  const QList<PhotoDto> photos = scannedPhotos(QString::fromStdString(album.string()), 2);
  ASSERT_EQ(photos.size(), 2);
  const std::filesystem::path outside = std::filesystem::path(base.path().toStdString()) / "outside";
  std::filesystem::rename(album, album.parent_path() / "album-moved");
  std::filesystem::create_directories(outside);
  for (const PhotoDto& photo : photos) {
    testing::writeFileBytes(QString::fromStdString((outside / std::filesystem::path(photo.path).filename()).string()),
                            QByteArray(photo.sizeBytes, 'o'));
  }
  std::filesystem::create_directory_symlink(outside, album);

  CommitScreenOnRealRoad road(photos);
  await(road.screen->commit());
  testing::waitUntil([&road] { return !road.messages.isEmpty(); });
  EXPECT_EQ(road.messages.value(0), QStringLiteral("2 photos changed since the scan, so they were left where they are. "
                                                   "Scan again to review them."));
  EXPECT_EQ(road.diagnosticsOffers, 0);
  EXPECT_EQ(road.screen->pending().size(), 2);
  for (const PhotoDto& photo : photos) {
    const std::filesystem::path name = std::filesystem::path(photo.path).filename();
    EXPECT_EQ(testing::readFileBytes(QString::fromStdString((outside / name).string())),
              QByteArray(photo.sizeBytes, 'o'));
    EXPECT_TRUE(std::filesystem::exists(album.parent_path() / "album-moved" / name));
  }
  EXPECT_TRUE(await(TrashApi().list()).empty());
}

// Deleting for good compares the bytes the scan hashed: another file of the
// same size with the very same modification time is not the photo.
TEST_F(CommitRoadRealEngine, APhotoOfAnotherDriveReplacedWithTheSameSizeAndTimeIsNotDeletedForGood) {
  if (!onCard("16m")) return;
#ifndef _WIN32
  testing::AppTestEnv env;
  const testing::RealEngine engine = realEngineIn(base.path());
  const auto [photos, changedPath, replaced] =
      scanAndReplaceTheSecond(QDir(card).filePath(QStringLiteral("DCIM")), std::chrono::nanoseconds(0));
  ASSERT_EQ(photos.size(), 3);

  CommitScreenOnRealRoad road(photos);
  await(road.screen->refreshOffDrive());
  await(road.screen->commitSkippingCopy());
  testing::waitUntil([&road] { return !road.messages.isEmpty(); });
  EXPECT_EQ(road.messages.value(0),
            QStringLiteral("2 photos permanently deleted. 1 photo changed since the scan, so it was left where it is. "
                           "Scan again to review it."));
  EXPECT_EQ(road.diagnosticsOffers, 0);
  EXPECT_TRUE(road.markedChanged(photos[1].id));
  EXPECT_EQ(testing::readFileBytes(changedPath), replaced) << "the other file is not deleted for good";
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(photos[0].path)));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(photos[2].path)));
  road.screen.reset();
  ASSERT_EQ(::umount2(QFile::encodeName(card).constData(), MNT_DETACH), 0);
#endif
}

// The helper process of the kill test. Does nothing in a normal run.
TEST(CommitRoadChild, Run) {
  const QString role = qEnvironmentVariable(kChildRole);
  if (role.isEmpty()) GTEST_SKIP() << "only run by the kill test";
  const QString folder = qEnvironmentVariable(kChildFolder);
  AppPaths::overrideSupportRootForTesting(QDir(folder).filePath(QStringLiteral("support")));
  testing::AppTestEnv::restartServices();
  const testing::RealEngine engine = realEngineIn(folder);
  const auto say = [](const QString& line) {
    std::printf("%s%s\n", kLinePrefix, line.toUtf8().constData());
    std::fflush(stdout);
  };
  if (role == QStringLiteral("commit")) {
    QList<PhotoDto> photos;
    std::int64_t id = 0;
    for (const QString& path :
         QString::fromUtf8(testing::readFileBytes(QDir(folder).filePath(QStringLiteral("photos"))))
             .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      photos << PhotoDto{.id = ++id, .path = path.toStdString(), .sizeBytes = QFileInfo(path).size()};
    }
    int committed = 0;
    CommitHooks hooks;
    hooks.started = [&] { say(QStringLiteral("started")); };
    hooks.committed = [&](const CommittedDeletePtr&) { say(QStringLiteral("committed %1").arg(++committed)); };
    const CommitResult result = await(commitDeletes(
        photos, nullptr, [](OffDriveSpacePlan) -> QCoro::Task<ConsentPtr> { co_return ConsentPtr(); }, hooks));
    say(QStringLiteral("done %1").arg(result.committed()));
    return;
  }
  // A second start: whatever the engine finds in its trash goes back.
  const TrashApi api;
  const std::vector<TrashEntryDto> entries = await(api.list());
  int restored = 0;
  for (const TrashEntryDto& entry : entries) {
    await(api.restore(QString::fromStdString(entry.entryId)));
    ++restored;
  }
  say(QStringLiteral("restored %1 of %2").arg(restored).arg(entries.size()));
}

TEST_F(CommitRoadRealEngine, ACommitKilledHalfWayLeavesEveryPhotoInPlaceOrRestorable) {
  if (!onCard("64m")) return;
#ifndef _WIN32

  // Killed as the commit starts, after the first photo, in the middle and near
  // the end; some a moment later, so the kill lands inside a photo's move.
  struct KillPoint {
    int killAfter;
    int delayUs;
  };
  for (const KillPoint point : {KillPoint{0, 0}, KillPoint{1, 0}, KillPoint{9, 300}, KillPoint{17, 1000},
                                KillPoint{25, 3000}, KillPoint{33, 0}, KillPoint{41, 6000}, KillPoint{49, 0}}) {
    const int killAfter = point.killAfter;
    SCOPED_TRACE(::testing::Message() << killAfter << " +" << point.delayUs << "us");
    const QString folder = QDir(base.path()).filePath(QStringLiteral("round%1").arg(killAfter));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QList<PhotoDto> photos = writePhotos(QDir(card).filePath(QStringLiteral("round%1").arg(killAfter)), 50);
    QStringList paths;
    QHash<QString, QByteArray> sums;
    for (const PhotoDto& photo : photos) {
      paths << QString::fromStdString(photo.path);
      sums.insert(paths.last(), checksum(paths.last()));
    }
    testing::writeFileBytes(QDir(folder).filePath(QStringLiteral("photos")), paths.join(QLatin1Char('\n')).toUtf8());

    const auto start = [&folder](const QString& role, QProcess& child) {
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert(QString::fromLatin1(kChildRole), role);
      environment.insert(QString::fromLatin1(kChildFolder), folder);
      child.setProcessEnvironment(environment);
      child.setProcessChannelMode(QProcess::MergedChannels);
      child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CommitRoadChild.Run")});
      return child.waitForStarted(10000);
    };

    QProcess committing;
    ASSERT_TRUE(start(QStringLiteral("commit"), committing));
    const QByteArray mark = killAfter == 0 ? QByteArray(kLinePrefix) + "started"
                                           : QByteArray(kLinePrefix) + "committed " + QByteArray::number(killAfter);
    QByteArray seen;
    while (!seen.contains(mark) && committing.state() == QProcess::Running) {
      committing.waitForReadyRead(100);
      seen += committing.readAll();
    }
    ASSERT_TRUE(seen.contains(mark)) << seen.toStdString();
    // Not a wait for anything: the pause only moves where the kill lands.
    if (point.delayUs > 0) ::usleep(static_cast<useconds_t>(point.delayUs));
    committing.kill();  // SIGKILL: no clean-up of any kind
    ASSERT_TRUE(committing.waitForFinished(10000));

    int away = 0;
    for (const QString& path : paths) away += QFileInfo::exists(path) ? 0 : 1;
    EXPECT_GE(away, killAfter);

    QProcess restoring;
    ASSERT_TRUE(start(QStringLiteral("restore"), restoring));
    ASSERT_TRUE(restoring.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(restoring.readAll());
    EXPECT_EQ(restoring.exitCode(), 0) << output.toStdString();
    // A move the kill cut short is finished or undone when the engine opens its
    // trash again, so the trash may hold one photo more than had left.
    const QRegularExpressionMatch counts =
        QRegularExpression(QStringLiteral("restored (\\d+) of (\\d+)")).match(output);
    ASSERT_TRUE(counts.hasMatch()) << output.toStdString();
    EXPECT_EQ(counts.captured(1), counts.captured(2));
    EXPECT_GE(counts.captured(1).toInt(), killAfter);

    for (const QString& path : paths) EXPECT_EQ(checksum(path), sums[path]) << path.toStdString();
  }
  ASSERT_EQ(::umount2(QFile::encodeName(card).constData(), MNT_DETACH), 0);
#endif
}

}  // namespace
}  // namespace zandel
