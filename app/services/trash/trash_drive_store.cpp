/*
 * Loads and rewrites the JSON file of drive records, with the file access on a worker thread. Both
 * changing calls follow one path under the store's lock: read the whole file, change the list in
 * memory, save the whole list. Holding the lock across all three steps keeps two changes from
 * starting at the same old state, where the later save would undo the earlier one. Damaged content
 * reads as empty and is logged, whereas a failed write is raised.
 */
#include "services/trash/trash_drive_store.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

#include "services/core/off_thread.h"
#include "services/diagnostics/diagnostics_log.h"
#include "services/storage/app_paths.h"
#include "services/storage/index_file.h"
#include "services/trash/trash_index_lock.h"

namespace zandel {
namespace {

// Marks a file that cannot be opened or parsed. read catches this type alone, so another kind of
// exception on the worker thread goes on to the caller.
struct Unreadable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// All or nothing: a single bad entry makes the whole file unreadable, instead of giving a list
// that quietly lacks it. If an id occurs twice, put lets the later record win in the earlier one's
// place: a1, b, a2 gives a2, b.
TrashDriveRecords parseStore(const QByteArray& bytes) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError) throw Unreadable(error.errorString().toStdString());
  if (!document.isObject()) throw Unreadable("the top level is not an object");
  const QJsonValue entries = document.object().value(QStringLiteral("entries"));
  TrashDriveRecords records;
  // An object without entries is a valid empty store, not damage.
  if (entries.isUndefined() || entries.isNull()) return records;
  if (!entries.isArray()) throw Unreadable("\"entries\" is not a list");
  const QJsonArray array = entries.toArray();
  for (qsizetype i = 0; i < array.size(); ++i) {
    const auto record = TrashDriveRecord::fromJson(array.at(i));
    if (!record) throw Unreadable("entry " + std::to_string(i) + " is not a drive record");
    records.put(*record);
  }
  return records;
}

}  // namespace

QString TrashDriveStore::filePath() {
  return QDir(AppPaths::supportRoot()).filePath(QStringLiteral("trash_drives.json"));
}

// A lock of its own: a hold of the trash index lock does not count here, so a store change made
// inside a trash action queues, but only behind other store changes.
TrashIndexLock& TrashDriveStore::lock() {
  static TrashIndexLock storeLock;
  return storeLock;
}

QCoro::Task<TrashDriveRecords> TrashDriveStore::load() { co_return co_await read(Damaged::ignore); }

QCoro::Task<> TrashDriveStore::add(QList<TrashDriveRecord> records) {
  if (records.isEmpty()) co_return;
  auto locked = lock().run([records]() -> QCoro::Task<> {
    TrashDriveRecords stored = co_await read(Damaged::keepAside);
    for (const TrashDriveRecord& record : records) stored.put(record);
    co_await save(std::move(stored));
  });
  co_await std::move(locked);
}

QCoro::Task<> TrashDriveStore::remove(QStringList entryIds) {
  auto locked = lock().run([entryIds]() -> QCoro::Task<> {
    // A damaged file reads as empty, removes nothing and is not written, so
    // it need not be kept aside here.
    TrashDriveRecords stored = co_await read(Damaged::ignore);
    if (stored.remove(entryIds) > 0) co_await save(std::move(stored));
  });
  co_await std::move(locked);
}

QCoro::Task<TrashDriveRecords> TrashDriveStore::read(Damaged damaged) {
  const QString path = filePath();
  struct Read {
    TrashDriveRecords records;
    QString unreadable;  // why the file reads as empty; empty when it was read
  };
  auto reading = onWorkerThread([path, damaged] {
    QFile file(path);
    // No file yet is the normal empty state: `unreadable` stays empty, so nothing is logged.
    if (!file.exists()) return Read{};
    try {
      if (!file.open(QIODevice::ReadOnly)) throw Unreadable(file.errorString().toStdString());
      return Read{parseStore(file.readAll()), {}};
    } catch (const Unreadable& error) {
      qDebug().noquote() << QStringLiteral("trash_drives.json unreadable, treating as empty: ") +
                                QString::fromStdString(error.what());
      // Closed before keepAside gets the path, since on Windows an open handle can block moving a
      // file.
      file.close();
      if (damaged == Damaged::keepAside) IndexFile::keepAside(path);
      return Read{TrashDriveRecords(), QString::fromStdString(error.what())};
    }
  });
  Read read = co_await std::move(reading);
  // Back on the UI thread, where the log is written.
  if (!read.unreadable.isEmpty()) {
    DiagnosticsLog::instance().warn(
        QStringLiteral("trash_drives_unreadable"),
        {{QStringLiteral("error"), read.unreadable}, {QStringLiteral("keptAside"), damaged == Damaged::keepAside}});
  }
  co_return std::move(read.records);
}

QCoro::Task<> TrashDriveStore::save(TrashDriveRecords records) {
  const QString path = filePath();
  auto writing = onWorkerThread([path, records = std::move(records)] {
    QByteArrayList entries;
    for (const TrashDriveRecord& record : records.records()) entries.append(record.toJson());
    // The false result becomes an exception, which passes through add or remove to their callers.
    if (!IndexFile::writeEntries(path, entries)) throw std::runtime_error("could not write trash_drives.json");
  });
  co_await std::move(writing);
}

}  // namespace zandel
