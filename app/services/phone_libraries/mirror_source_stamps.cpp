/*
 * Loads and saves the name-to-stamp table of a mirror folder as a JSON array of objects. Saving
 * writes the whole table, so callers must pass the stamps they want to keep along with the new
 * ones.
 */
#include "services/phone_libraries/mirror_source_stamps.h"

#include <QDebug>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

#include "services/storage/index_file.h"

namespace zandel {

QString MirrorSourceStamps::filePathFor(const QString& mirrorFolder) {
  // Cleaning drops a trailing slash: "a/library/" gives "a/library.stamps.json", not a file inside
  // the folder.
  return QDir::cleanPath(mirrorFolder) + QStringLiteral(".stamps.json");
}

MirrorSourceStamps::Stamps MirrorSourceStamps::load(const QString& mirrorFolder) {
  Stamps stamps;
  for (const QJsonValue& entry : IndexFile::read(filePathFor(mirrorFolder))) {
    const QJsonValue name = entry[QStringLiteral("name")];
    const QJsonValue stamp = entry[QStringLiteral("modified")];
    // A malformed entry is skipped alone, so the others still load.
    if (!name.isString() || !stamp.isDouble()) continue;
    stamps.insert(name.toString(), stamp.toInteger());
  }
  return stamps;
}

void MirrorSourceStamps::save(const QString& mirrorFolder, const Stamps& stamps) {
  QStringList names = stamps.keys();
  // Hash order can differ between runs; sorting gives equal tables the same file content.
  std::sort(names.begin(), names.end());
  QJsonArray entries;
  for (const QString& name : names) {
    entries.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("modified"), stamps.value(name)}});
  }
  if (!IndexFile::write(filePathFor(mirrorFolder), entries)) {
    qDebug().noquote() << "could not write" << filePathFor(mirrorFolder);
  }
}

}  // namespace zandel
