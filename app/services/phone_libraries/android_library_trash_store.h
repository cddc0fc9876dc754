// The Android media store photos that a commit sent to the platform's trash,
// so that the commit can be undone and the photos restored from the trash
// screen: "android_library_trash.json" in the application-support folder.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "services/phone_libraries/android_trash_record.h"

namespace zandel {

class TrashIndexLock;

class AndroidLibraryTrashStore {
 public:
  // The records in file order, without taking the lock; a concurrent write
  // is seen whole or not at all. A missing or unreadable file gives none.
  static QCoro::Task<QList<AndroidTrashRecord>> load();
  // Under the store's lock: drops every stored record whose media store id
  // is among `records`, then appends `records` in their order. An empty list
  // does nothing. A failure to write is raised.
  static QCoro::Task<> add(QList<AndroidTrashRecord> records);
  // Under the store's lock: drops the records of these media store ids; the
  // file is written only when that changed the count. A failure to write is
  // raised.
  static QCoro::Task<> remove(QList<qint64> mediaStoreIds);

  static QString filePath();

 private:
  static TrashIndexLock& lock();
  // Before a write replaces a damaged file, it is kept aside as ".bad".
  enum class Damaged { ignore, keepAside };
  static QCoro::Task<QList<AndroidTrashRecord>> read(Damaged damaged);
  static QCoro::Task<> save(QList<AndroidTrashRecord> records);
};

}  // namespace zandel
