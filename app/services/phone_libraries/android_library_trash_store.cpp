/*
 * Keeps a list of trashed photos in one JSON file and rewrites that file whole on each change. add
 * and remove each run a read, a filter and a save as one step under a shared lock, so that
 * concurrent changes do not lose each other's records. File access happens on a worker thread.
 * read turns a damaged file into an empty list, and its argument decides whether the damaged bytes
 * are set aside first, which matters when a save is about to replace them.
 */
#include "services/phone_libraries/android_library_trash_store.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <stdexcept>
#include <string>

#include "services/storage/app_paths.h"
#include "services/storage/index_file.h"
#include "services/core/off_thread.h"
#include "services/trash/trash_index_lock.h"

namespace zandel {
namespace {

// Brings a failed open and malformed content to the one handler in read; callers of the store do
// not see it.
struct Unreadable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

QList<AndroidTrashRecord> parseStore(const QByteArray& bytes) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError) throw Unreadable(error.errorString().toStdString());
  if (!document.isObject()) throw Unreadable("the top level is not an object");
  const QJsonValue entries = document.object().value(QStringLiteral("entries"));
  QList<AndroidTrashRecord> records;
  // An object without entries is a valid empty store, not a damaged one, so nothing is set aside
  // for it.
  if (entries.isUndefined() || entries.isNull()) return records;
  if (!entries.isArray()) throw Unreadable("\"entries\" is not a list");
  const QJsonArray array = entries.toArray();
  for (qsizetype i = 0; i < array.size(); ++i) {
    const auto record = AndroidTrashRecord::fromJson(array.at(i));
    // One bad entry condemns the whole file. Skipping it instead would let the next save drop that
    // record without a trace.
    if (!record) throw Unreadable("entry " + std::to_string(i) + " is not a trash record");
    records.append(*record);
  }
  return records;
}

}  // namespace

QString AndroidLibraryTrashStore::filePath() {
  return QDir(AppPaths::supportRoot()).filePath(QStringLiteral("android_library_trash.json"));
}

TrashIndexLock& AndroidLibraryTrashStore::lock() {
  // Created on first use and shared by the whole process; add and remove exclude each other only
  // because both go through this one object.
  static TrashIndexLock storeLock;
  return storeLock;
}

QCoro::Task<QList<AndroidTrashRecord>> AndroidLibraryTrashStore::load() { co_return co_await read(Damaged::ignore); }

QCoro::Task<> AndroidLibraryTrashStore::add(QList<AndroidTrashRecord> records) {
  if (records.isEmpty()) co_return;
  auto locked = lock().run([records]() -> QCoro::Task<> {
    QSet<qint64> replaced;
    for (const AndroidTrashRecord& record : records) replaced.insert(record.mediaStoreId);
    const QList<AndroidTrashRecord> stored = co_await read(Damaged::keepAside);
    QList<AndroidTrashRecord> kept;
    for (const AndroidTrashRecord& record : stored) {
      if (!replaced.contains(record.mediaStoreId)) kept.append(record);
    }
    // With ids 1, 2, 3 stored, adding 2 and 4 leaves 1, 3, 2, 4: a replaced record moves to the
    // end. Only stored records are filtered, so an id given twice in `records` is written twice.
    kept.append(records);
    co_await save(std::move(kept));
  });
  co_await std::move(locked);
}

QCoro::Task<> AndroidLibraryTrashStore::remove(QList<qint64> mediaStoreIds) {
  const QSet<qint64> ids(mediaStoreIds.cbegin(), mediaStoreIds.cend());
  if (ids.isEmpty()) co_return;
  auto locked = lock().run([ids]() -> QCoro::Task<> {
    // A damaged file reads as empty, removes nothing and is not written, so
    // it need not be kept aside here.
    const QList<AndroidTrashRecord> stored = co_await read(Damaged::ignore);
    QList<AndroidTrashRecord> kept;
    for (const AndroidTrashRecord& record : stored) {
      if (!ids.contains(record.mediaStoreId)) kept.append(record);
    }
    if (kept.size() != stored.size()) co_await save(std::move(kept));
  });
  co_await std::move(locked);
}

QCoro::Task<QList<AndroidTrashRecord>> AndroidLibraryTrashStore::read(Damaged damaged) {
  const QString path = filePath();
  auto reading = onWorkerThread([path, damaged] {
    QFile file(path);
    // A missing file is the normal first state, so it is answered before the path that reports
    // damage.
    if (!file.exists()) return QList<AndroidTrashRecord>();
    try {
      if (!file.open(QIODevice::ReadOnly)) throw Unreadable(file.errorString().toStdString());
      return parseStore(file.readAll());
    } catch (const Unreadable& error) {
      qDebug().noquote() << QStringLiteral("android_library_trash.json unreadable, treating as empty: ") +
                                QString::fromStdString(error.what());
      // Closed before the file is set aside, because Windows can refuse to move a file that is
      // still open.
      file.close();
      if (damaged == Damaged::keepAside) IndexFile::keepAside(path);
      return QList<AndroidTrashRecord>();
    }
  });
  co_return co_await std::move(reading);
}

QCoro::Task<> AndroidLibraryTrashStore::save(QList<AndroidTrashRecord> records) {
  const QString path = filePath();
  auto writing = onWorkerThread([path, records = std::move(records)] {
    QByteArrayList entries;
    for (const AndroidTrashRecord& record : records) entries.append(record.toJson());
    // The failure has to become an exception here, or add and remove would end as if the records
    // had been stored.
    if (!IndexFile::writeEntries(path, entries)) {
      throw std::runtime_error("could not write android_library_trash.json");
    }
  });
  co_await std::move(writing);
}

}  // namespace zandel
