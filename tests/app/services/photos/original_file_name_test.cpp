/*
 * Checks how a photo's path is split into a file name and a folder for display, with the home
 * folder shortened to a tilde. The table tests pass the home and the path rules in directly, so
 * Windows and POSIX paths are both tested on whatever system runs them. The last test goes through
 * the resolver, which takes the home from the platform and remembers its answers between calls.
 */
#include "services/photos/original_file_name.h"

#include <gtest/gtest.h>

#include "app/fake_platform.h"

namespace zandel {
namespace {

using testing::FakePlatform;

struct NameCase {
  const char* path;
  const char* name;
  const char* folder;
};

// Takes a pointer pair so that tables of different lengths fit; the path is printed on a mismatch
// to tell the rows apart.
void expectNames(const NameCase* begin, const NameCase* end, const std::optional<QString>& home,
                 const PathRules& rules) {
  for (const NameCase* c = begin; c != end; ++c) {
    const OriginalFileName shown = fileSystemName(QString::fromUtf8(c->path), home, rules);
    EXPECT_EQ(shown.name, QString::fromUtf8(c->name)) << c->path;
    EXPECT_EQ(shown.folder, QString::fromUtf8(c->folder)) << c->path;
    EXPECT_EQ(shown.origin, PhotoOrigin::file);
  }
}

TEST(FileSystemName, WindowsProfileFolderAsTildeIgnoringLetterCase) {
  const NameCase cases[] = {
      {"C:\\Users\\ann\\Pictures\\2023\\a.jpg", "a.jpg", "~\\Pictures\\2023"},
      {"C:\\Users\\ann\\b.png", "b.png", "~"},
      {"c:\\users\\ANN\\Pictures\\c.jpg", "c.jpg", "~\\Pictures"},
      {"C:/Users/ann/Pictures/x/y.jpg", "y.jpg", "~\\Pictures\\x"},
      {"D:\\Photos\\d.jpg", "d.jpg", "D:\\Photos"},
      {"C:\\Users\\anna\\e.jpg", "e.jpg", "C:\\Users\\anna"},  // whole components only
      {"C:\\Users\\f.jpg", "f.jpg", "C:\\Users"},
      {"D:\\g.jpg", "g.jpg", "D:\\"},
      {"\\\\nas\\photos\\h.jpg", "h.jpg", "\\\\nas\\photos"},
  };
  // Forward slashes come out as backslashes, and a drive root keeps its separator: D:\g.jpg is in
  // D:\, not in D:.
  expectNames(std::begin(cases), std::end(cases), QStringLiteral("C:\\Users\\ann"), PathRules::windows());
}

TEST(FileSystemName, WithoutAHomeEveryFolderIsShownUnchanged) {
  const NameCase cases[] = {
      {"C:\\Users\\ann\\Pictures\\a.jpg", "a.jpg", "C:\\Users\\ann\\Pictures"},
      {"C:\\Users\\ann\\b.png", "b.png", "C:\\Users\\ann"},
  };
  expectNames(std::begin(cases), std::end(cases), std::nullopt, PathRules::windows());
  // An empty home must count as none; taken as a prefix it would match every path.
  expectNames(std::begin(cases), std::end(cases), QString(), PathRules::windows());
}

TEST(FileSystemName, PosixPathsAreCaseSensitive) {
  const NameCase cases[] = {
      {"/home/ann/Pictures/2023/a.jpg", "a.jpg", "~/Pictures/2023"},
      {"/home/ann/b.png", "b.png", "~"},
      {"/home/ANN/Pictures/c.jpg", "c.jpg", "/home/ANN/Pictures"},
      {"/media/ann/CARD/DCIM/d.jpg", "d.jpg", "/media/ann/CARD/DCIM"},
      {"/e.jpg", "e.jpg", "/"},
      {"back\\slash.jpg", "back\\slash.jpg", "."},
  };
  // The home's trailing slash must not spoil the match. A backslash is an ordinary character here,
  // so back\slash.jpg is one name, and its folder is the current one, shown as a dot.
  expectNames(std::begin(cases), std::end(cases), QStringLiteral("/home/ann/"), PathRules::posix());
}

TEST(ResolveOriginalFileName, UsesThePlatformsHomeAndKeepsTheFirstAnswer) {
  // Remembered answers outlive a test, so they are dropped here and again at the end.
  resetOriginalFileNamesForTesting();
  FakePlatform platform;
  platform.pretendWindows();
  platform.environmentValues[QStringLiteral("USERPROFILE")] = QStringLiteral("C:\\Users\\ann");
  const QString path = QStringLiteral("C:\\Users\\ann\\Pictures\\missing.jpg");  // never opened
  const OriginalFileName first = QCoro::waitFor(resolveOriginalFileName(path));
  EXPECT_EQ(first, (OriginalFileName{QStringLiteral("missing.jpg"), QStringLiteral("~\\Pictures"), PhotoOrigin::file}));

  // With the profile gone, the old path still shows the tilde, which proves it was remembered,
  // while a new path gets its full folder.
  platform.environmentValues[QStringLiteral("USERPROFILE")] = std::nullopt;
  EXPECT_EQ(QCoro::waitFor(resolveOriginalFileName(path)), first);
  EXPECT_EQ(QCoro::waitFor(resolveOriginalFileName(QStringLiteral("C:\\Users\\ann\\x.jpg"))).folder,
            QStringLiteral("C:\\Users\\ann"));
  resetOriginalFileNamesForTesting();
}

}  // namespace
}  // namespace zandel
