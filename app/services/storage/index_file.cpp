#include "services/storage/index_file.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "services/platform/platform.h"
#include "services/core/random_id.h"

namespace zandel {

void IndexFile::keepAside(const QString& path) {
  const QString bad = path + QStringLiteral(".bad");
  QFile::remove(bad);
  if (!Platform::instance().replaceFile(path, bad)) qWarning() << "could not keep unreadable index file aside" << path;
}

QJsonArray IndexFile::read(const QString& path) {
  QFile file(path);
  if (!file.exists()) return {};
  if (!file.open(QIODevice::ReadOnly)) {
    qWarning() << "index file unreadable" << path << file.errorString();
    return {};
  }
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
  file.close();
  const QJsonValue entries = doc.isObject() ? doc.object().value(QStringLiteral("entries")) : QJsonValue();
  if (error.error != QJsonParseError::NoError || !entries.isArray()) {
    qWarning() << "index file damaged, kept aside" << path;
    keepAside(path);
    return {};
  }
  return entries.toArray();
}

namespace {

// Writes the whole file to a temporary file beside `path`, forces it to disk
// and renames it over `path`.
bool replaceWith(const QString& path, const QByteArray& bytes) {
  const QFileInfo target(path);
  if (!QDir().mkpath(target.absolutePath())) return false;
  const QString temp = target.absoluteFilePath() + QStringLiteral(".") + randomHexId(8) + QStringLiteral(".tmp");
  QFile file(temp);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const bool written = file.write(bytes) == bytes.size() && Platform::instance().syncToDisk(file);
  file.close();
  if (!written || !Platform::instance().replaceFile(temp, path)) {
    QFile::remove(temp);
    return false;
  }
  return true;
}

}  // namespace

bool IndexFile::write(const QString& path, const QJsonArray& entries) {
  // Written by hand so that "version" comes first (QJsonObject sorts keys).
  return replaceWith(path, "{\"version\":1,\"entries\":" + QJsonDocument(entries).toJson(QJsonDocument::Compact) + "}");
}

bool IndexFile::writeEntries(const QString& path, const QByteArrayList& entries) {
  return replaceWith(path, "{\"version\":1,\"entries\":[" + entries.join(',') + "]}");
}

}  // namespace zandel
