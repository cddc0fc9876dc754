#include "services/storage/index_file.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "services/platform/platform.h"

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

// QSaveFile writes beside `path` and renames over it; a failed write leaves
// the old file and no temporary behind.
bool replaceWith(const QString& path, const QByteArray& bytes) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Kept: Qt 6.4's commit renames without forcing the bytes to disk first.
  if (file.write(bytes) != bytes.size() || !Platform::instance().syncToDisk(file)) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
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
