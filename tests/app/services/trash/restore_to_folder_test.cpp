/*
 * Checks the copying of a stored trash file into a chosen folder: the name it gets, the equality
 * of its bytes, and what remains when the copy fails. Each test writes a stored file, runs
 * copyVerifiedToFolder on it and then looks at the target folder as well as at the result. The
 * target folder has to be made first, and the stored file lies outside it, so whatever is found
 * there came from the test's setup or from the copy.
 */
#include "services/trash/restore_to_folder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/fake_platform.h"
#include "services/storage/file_system_error.h"
#include "support/await.h"
#include "support/files.h"

namespace zandel {
namespace {

using testing::await;
using testing::readFileBytes;
using testing::writeFileBytes;

class RestoreToFolderTest : public ::testing::Test {
 protected:
  QString path(const QString& relative) const { return dir.filePath(relative); }
  // Writes to the same stored file on each call, so a later call replaces the bytes of an earlier
  // one.
  QString source(const QByteArray& bytes) {
    writeFileBytes(path(QStringLiteral("trash/stored.bin")), bytes);
    return path(QStringLiteral("trash/stored.bin"));
  }
  QTemporaryDir dir;
};

struct NameCase {
  QString name;
  QStringList taken;  // files already in the folder; a trailing "/" is a folder
  QString expected;
};

TEST_F(RestoreToFolderTest, TheFirstFreeNameCountsFromTwoBeforeTheExtension) {
  // The number goes before the last dot, as in "archive.tar (2).gz", but a leading dot starts no
  // extension, hence ".hidden (2)". A folder takes a name just as a file does.
  const NameCase cases[] = {
      {"IMG_0042.jpg", {}, "IMG_0042.jpg"},
      {"IMG_0042.jpg", {"IMG_0042.jpg"}, "IMG_0042 (2).jpg"},
      {"IMG_0042.jpg", {"IMG_0042.jpg", "IMG_0042 (2).jpg"}, "IMG_0042 (3).jpg"},
      {"IMG_0042.jpg", {"IMG_0042.jpg/"}, "IMG_0042 (2).jpg"},
      {"README", {"README"}, "README (2)"},
      {".hidden", {".hidden"}, ".hidden (2)"},
      {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar (2).gz"},
      // As long as a file name may be: the copy on its way has no longer one.
      {QString(251, u'a') + ".jpg", {}, QString(251, u'a') + ".jpg"},
  };
  int round = 0;
  for (const NameCase& c : cases) {
    // A folder for each case, "out1", "out2" and so on, keeps the names taken in one from counting
    // in the next.
    const QString folder = path(QStringLiteral("out%1").arg(++round));
    QDir().mkpath(folder);
    for (const QString& taken : c.taken) {
      if (taken.endsWith(u'/')) {
        QDir(folder).mkpath(taken);
      } else {
        writeFileBytes(QDir(folder).filePath(taken), "existing " + taken.toUtf8());
      }
    }

    const QString restored = await(copyVerifiedToFolder(source("photo"), folder, c.name));

    EXPECT_EQ(restored, QDir(folder).filePath(c.expected)) << c.name.toStdString();
    EXPECT_EQ(readFileBytes(restored), QByteArray("photo"));
    // Files that were there before have to keep their bytes, so a copy that wrote over one would
    // show here.
    for (const QString& taken : c.taken) {
      if (!taken.endsWith(u'/')) {
        EXPECT_EQ(readFileBytes(QDir(folder).filePath(taken)), "existing " + taken.toUtf8());
      }
    }
  }
}

TEST_F(RestoreToFolderTest, CopiesAtPieceBoundariesAreEqualAndKeepTheModificationTime) {
  constexpr qsizetype kMiB = 1024 * 1024;
  const QDateTime stamp = QDateTime::fromSecsSinceEpoch(1'600'000'000);
  // An empty file, exactly 1 MiB, one byte more, and 3145721 bytes, which is 7 short of 3 MiB.
  for (const qsizetype size : {qsizetype(0), kMiB, kMiB + 1, 3 * kMiB - 7}) {
    QByteArray bytes(size, '\0');
    // The pattern repeats every 251 bytes, which does not divide 1 MiB, so a piece written twice
    // or in the wrong place changes the content: byte 0 is 0, while byte 1048576 is 101.
    for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 % 251);
    const QString stored = source(bytes);
    {
      // The inner block closes the file before the copy starts, so that nothing touches its time
      // afterwards.
      QFile file(stored);
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    const QString folder = path(QStringLiteral("size%1").arg(size));
    QDir().mkpath(folder);

    const QString restored = await(copyVerifiedToFolder(stored, folder, QStringLiteral("p.jpg")));

    EXPECT_EQ(readFileBytes(restored), bytes) << size;
    EXPECT_EQ(QFileInfo(restored).lastModified(), stamp) << size;
    EXPECT_TRUE(await(sameBytes(stored, restored)));
    // The copy only reads the stored file; removing it is left to the caller.
    EXPECT_TRUE(QFile::exists(stored));
  }
}

TEST_F(RestoreToFolderTest, FilesThatDifferInOneByteOrInLengthAreNotTheSame) {
  QByteArray bytes(2 * 1024 * 1024, 'x');
  writeFileBytes(path(QStringLiteral("a")), bytes);
  // The last byte differs, so the answer is right only if the files are read to their end.
  bytes[bytes.size() - 1] = 'y';
  writeFileBytes(path(QStringLiteral("b")), bytes);
  // The file "b" is the whole beginning of "c", so only the extra byte at the end tells them
  // apart.
  writeFileBytes(path(QStringLiteral("c")), bytes + 'z');

  EXPECT_FALSE(await(sameBytes(path(QStringLiteral("a")), path(QStringLiteral("b")))));
  EXPECT_FALSE(await(sameBytes(path(QStringLiteral("b")), path(QStringLiteral("c")))));
}

// A stored file whose reported length is not what reading it gives (as a
// file that changes under the copy would): the copy cannot be proven and is
// taken away again.
TEST_F(RestoreToFolderTest, ACopyThatDoesNotMatchIsDeletedAndTheErrorCarriesItsPath) {
  const QString unstable = QStringLiteral("/proc/self/status");
  if (!QFile::exists(unstable) || QFileInfo(unstable).size() != 0) GTEST_SKIP() << "needs a Linux /proc";
  const QString folder = path(QStringLiteral("out"));
  QDir().mkpath(folder);

  try {
    await(copyVerifiedToFolder(unstable, folder, QStringLiteral("status.jpg")));
    FAIL() << "the copy was accepted";
  } catch (const FileSystemError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("copy does not match the trash copy"));
    // The error names the place the copy was meant to have, where no file may be left.
    EXPECT_EQ(e.path(), QDir(folder).filePath(QStringLiteral("status.jpg")));
    EXPECT_FALSE(QFileInfo::exists(e.path()));
  }
}

// The trash copy is purged once this returns: the copy is on the disk, read
// back from it, and in place under its name before that.
TEST_F(RestoreToFolderTest, TheCopyIsOnTheDiskAndVerifiedBeforeItTakesItsName) {
  testing::FakePlatform platform;
  const QString folder = path(QStringLiteral("out"));
  QDir().mkpath(folder);
  // With the plain name taken, the recorded rename has to lead to "p (2).jpg".
  writeFileBytes(QDir(folder).filePath(QStringLiteral("p.jpg")), "someone else's");

  const QString restored = await(copyVerifiedToFolder(source("photo"), folder, QStringLiteral("p.jpg")));

  EXPECT_EQ(restored, QDir(folder).filePath(QStringLiteral("p (2).jpg")));
  EXPECT_EQ(readFileBytes(restored), QByteArray("photo"));
  // An ASSERT, because the first step is read right below.
  ASSERT_EQ(platform.fileSteps.size(), 4) << platform.fileSteps.join(u'|').toStdString();
  // The temporary's name is not known beforehand, so it is cut out of the first step, after "sync
  // ".
  const QString temporary = platform.fileSteps[0].mid(QStringLiteral("sync ").size());
  EXPECT_EQ(QFileInfo(temporary).absolutePath(), QFileInfo(folder).absoluteFilePath())
      << "the copy is written beside its place";
  // The order is the point: the bytes are flushed and read back while the file still has its
  // temporary name, then it is renamed, and the folder is flushed last so that the new name lasts
  // too.
  EXPECT_EQ(platform.fileSteps, (QStringList{QStringLiteral("sync ") + temporary, QStringLiteral("reread ") + temporary,
                                             QStringLiteral("rename %1 %2").arg(temporary, restored),
                                             QStringLiteral("sync folder ") + folder}));
  // The two are the file that was there before and the restored one. Hidden files are counted so
  // that a temporary with a leading dot would be noticed.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary is left";
}

// A link put in the trash copy's place: refused, never followed to the file
// it names (which would be restored as the photo and its entry then purged).
TEST_F(RestoreToFolderTest, ALinkInTheTrashCopysPlaceIsRefusedNotFollowed) {
  writeFileBytes(path(QStringLiteral("elsewhere/notes.txt")), "not the photo");
  ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("trash"))));
  ASSERT_TRUE(QFile::link(path(QStringLiteral("elsewhere/notes.txt")), path(QStringLiteral("trash/stored.bin"))));
  const QString folder = path(QStringLiteral("out"));
  QDir().mkpath(folder);
  // Caught by hand because EXPECT_THROW would not let the message and path be looked at.
  try {
    await(copyVerifiedToFolder(path(QStringLiteral("trash/stored.bin")), folder, QStringLiteral("p.jpg")));
    FAIL() << "the link was followed";
  } catch (const FileSystemError& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("link"))) << e.message().toStdString();
    // The path is that of the link itself, not of the file it points to.
    EXPECT_EQ(e.path(), path(QStringLiteral("trash/stored.bin")));
  }
  EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(RestoreToFolderTest, AMissingStoredFileFailsAndLeavesNothingBehind) {
  const QString folder = path(QStringLiteral("out"));
  QDir().mkpath(folder);
  EXPECT_THROW(await(copyVerifiedToFolder(path(QStringLiteral("gone")), folder, QStringLiteral("p.jpg"))),
               FileSystemError);
  EXPECT_TRUE(QDir(folder).isEmpty());
}

}  // namespace
}  // namespace zandel
