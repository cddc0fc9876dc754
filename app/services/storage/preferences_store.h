// The key-value preferences store: typed values under text keys, one
// in-memory copy per process, persisted as an INI file in the
// application-support folder.
#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <stdexcept>

class QSettings;

namespace zandel {

class PreferencesError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PreferencesStore {
 public:
  // The process-wide store. The file is read on the first request; after a
  // failed read the next request tries again.
  static QCoro::Task<PreferencesStore*> obtain();

  // Typed reads: absent keys give nullopt; a value of another type fails
  // with PreferencesError.
  std::optional<QString> getString(const QString& key) const;
  std::optional<bool> getBool(const QString& key) const;
  std::optional<qint64> getInt(const QString& key) const;
  std::optional<double> getDouble(const QString& key) const;
  std::optional<QStringList> getStringList(const QString& key) const;
  bool contains(const QString& key) const;

  // Writes change the memory copy at once, then persist; a failed persist
  // fails the task (the memory copy keeps the new value).
  QCoro::Task<> setString(QString key, QString value);
  QCoro::Task<> setBool(QString key, bool value);
  QCoro::Task<> setInt(QString key, qint64 value);
  QCoro::Task<> setDouble(QString key, double value);
  QCoro::Task<> setStringList(QString key, QStringList value);
  QCoro::Task<> remove(QString key);

  QString filePath() const;

  // Drops the process-wide instance so that the next `obtain` reads the file
  // again, as a new process would.
  static void resetForTesting();

  ~PreferencesStore();
  PreferencesStore(const PreferencesStore&) = delete;
  PreferencesStore& operator=(const PreferencesStore&) = delete;

 private:
  explicit PreferencesStore(QString path);
  void load();
  void persist(const QString& key);
  const QVariant* find(const QString& key) const;

  QString path_;
  QHash<QString, QVariant> values_;
};

}  // namespace zandel
