/*
 * Splits a photo's path into a name and a folder for display, writing the home folder as "~" where
 * the path lies inside it. fileSystemName works on the strings alone, under the separator and case
 * rules it is given, and never looks at the disk. resolveOriginalFileName supplies the home folder
 * and the rules of the platform and keeps each answer in a process-wide memo under the exact path.
 */
#include "services/photos/original_file_name.h"

#include <QHash>
#include <QStringList>

#include "services/platform/platform.h"

namespace zandel {
namespace {

bool isSeparator(QChar c, const PathRules& rules) { return c == u'/' || (rules.backslashSeparates && c == u'\\'); }

// Folds A to Z only; other letters must match exactly.
QChar asciiLower(QChar c) { return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c; }

bool sameComponent(const QString& a, const QString& b, const PathRules& rules) {
  if (!rules.ignoreAsciiCase) return a == b;
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

// A path as its leading separators ("/" against "//" of a share) and its
// non-empty components.
struct SplitPath {
  int leadingSeparators = 0;
  QStringList components;
};

SplitPath splitPath(const QString& path, const PathRules& rules) {
  SplitPath split;
  qsizetype i = 0;
  while (i < path.size() && isSeparator(path[i], rules)) ++i;
  // Two or more count alike, so "///a" is treated as "//a".
  split.leadingSeparators = static_cast<int>(std::min<qsizetype>(i, 2));
  QString current;
  for (; i < path.size(); ++i) {
    if (isSeparator(path[i], rules)) {
      if (!current.isEmpty()) split.components.append(current);
      current.clear();
    } else {
      current.append(path[i]);
    }
  }
  if (!current.isEmpty()) split.components.append(current);
  return split;
}

// The folder part of a path, as the path spells it ("D:\Photos" of
// "D:\Photos\d.jpg"; a root keeps its separator: "D:\", "/").
QString parentFolder(const QString& path, const PathRules& rules) {
  qsizetype end = path.size();
  while (end > 0 && isSeparator(path[end - 1], rules)) --end;
  // Nothing but separators is a root and its own parent; an empty path gives ".".
  if (end == 0) return path.isEmpty() ? QStringLiteral(".") : path;
  qsizetype lastSeparator = end - 1;
  while (lastSeparator >= 0 && !isSeparator(path[lastSeparator], rules)) --lastSeparator;
  if (lastSeparator < 0) return QStringLiteral(".");
  // Drops a whole run of separators: "/a//b" gives "/a".
  qsizetype folderEnd = lastSeparator;
  while (folderEnd > 0 && isSeparator(path[folderEnd - 1], rules)) --folderEnd;
  // Only separators come before the name, so they are the root and are kept.
  if (folderEnd == 0) return path.left(lastSeparator + 1);
  const QString folder = path.left(folderEnd);
  // "D:" alone would mean the current folder of that drive, so its separator is put back.
  if (rules.backslashSeparates && folder.size() == 2 && folder[1] == u':' && folder[0].isLetter()) {
    return folder + path[folderEnd];
  }
  return folder;
}

QString lastSegment(const QString& path, const PathRules& rules) {
  qsizetype end = path.size();
  while (end > 0 && isSeparator(path[end - 1], rules)) --end;
  qsizetype start = end;
  while (start > 0 && !isSeparator(path[start - 1], rules)) --start;
  // Trailing separators are ignored: "/a/b/" gives "b", while a bare root gives an empty name.
  return path.mid(start, end - start);
}

}  // namespace

OriginalFileName fileSystemName(const QString& path, const std::optional<QString>& home, const PathRules& rules) {
  OriginalFileName result;
  result.name = lastSegment(path, rules);
  result.origin = PhotoOrigin::file;
  const QString folder = parentFolder(path, rules);
  result.folder = folder;
  if (!home || home->isEmpty()) return result;

  const SplitPath homeParts = splitPath(*home, rules);
  const SplitPath folderParts = splitPath(folder, rules);
  // The size test also keeps the loop below within folderParts.
  if (homeParts.leadingSeparators != folderParts.leadingSeparators ||
      folderParts.components.size() < homeParts.components.size()) {
    return result;
  }
  // Whole components are compared, so "/home/annex" is not taken to be inside "/home/ann".
  for (qsizetype i = 0; i < homeParts.components.size(); ++i) {
    if (!sameComponent(homeParts.components[i], folderParts.components[i], rules)) return result;
  }
  // With home "/home/u", the folder "/home/u/Pictures/Trip" leaves "Pictures" and "Trip" to follow
  // "~"; home itself leaves nothing and becomes "~" alone.
  const QStringList inside = folderParts.components.mid(homeParts.components.size());
  result.folder =
      inside.isEmpty() ? QStringLiteral("~") : QStringLiteral("~") + rules.separator + inside.join(rules.separator);
  return result;
}

namespace {

QHash<QString, OriginalFileName>& memo() {
  static QHash<QString, OriginalFileName> resolved;
  return resolved;
}

}  // namespace

QCoro::Task<OriginalFileName> resolveOriginalFileName(QString path) {
  // Without a photo library there is no other name to ask for: the name is
  // the file's own, and it is worked out at once.
  auto& resolved = memo();
  // A hit skips the environment, so a changed home folder shows only for paths not yet resolved or
  // after a reset.
  if (const auto it = resolved.constFind(path); it != resolved.cend()) co_return *it;
  const Platform& platform = Platform::instance();
  const bool windows = platform.isWindows();
  const auto home = platform.environment(windows ? QStringLiteral("USERPROFILE") : QStringLiteral("HOME"));
  const OriginalFileName name = fileSystemName(path, home, windows ? PathRules::windows() : PathRules::posix());
  resolved.insert(path, name);
  co_return name;
}

void resetOriginalFileNamesForTesting() { memo().clear(); }

}  // namespace zandel
