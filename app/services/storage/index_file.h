// Small JSON index files: {"version":1,"entries":[...]}, replaced atomically.
#pragma once

#include <QByteArrayList>
#include <QJsonArray>
#include <QString>

namespace zandel {

class IndexFile {
 public:
  // The entries of the file at `path`. A missing file is empty. A file that
  // cannot be read or parsed also counts as empty, but is first moved aside
  // to `<path>.bad` so that the next write does not destroy what could still
  // be recovered from it.
  static QJsonArray read(const QString& path);

  // Writes the entries as compact JSON to a temporary file beside `path`,
  // forces it to disk and renames it over `path`. Returns false (and leaves
  // the old file in place) on any failure.
  static bool write(const QString& path, const QJsonArray& entries);
  // The same for entries given as compact JSON objects, for files whose key
  // order is fixed (QJsonObject would sort the keys).
  static bool writeEntries(const QString& path, const QByteArrayList& entries);

  // Moves an unreadable file to `<path>.bad`, replacing an older one, for a
  // reader that finds the file damaged by rules of its own.
  static void keepAside(const QString& path);
};

}  // namespace zandel
