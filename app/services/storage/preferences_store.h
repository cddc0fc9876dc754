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
#include <utility>

class QSettings;

namespace zandel {

class PreferencesError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A preferences file that the store could not trust when it read it: the
// file is moved aside and every value starts from its default.
struct PreferencesDamage {
  QString reason;                 // what was wrong, in a few words
  qint64 bytes = 0;               // the damaged file's size
  std::optional<QString> keptAs;  // where it went; absent when it could not be moved
  friend bool operator==(const PreferencesDamage&, const PreferencesDamage&) = default;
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

  // The damage the first read found, handed out once (the start-up logs it).
  std::optional<PreferencesDamage> takeDamage() { return std::exchange(damage_, std::nullopt); }

  // Drops the process-wide instance so that the next `obtain` reads the file
  // again, as a new process would.
  static void resetForTesting();

  ~PreferencesStore();
  PreferencesStore(const PreferencesStore&) = delete;
  PreferencesStore& operator=(const PreferencesStore&) = delete;

 private:
  explicit PreferencesStore(QString path);
  // Reads the file; a damaged one is moved aside and read as empty.
  void load();
  void keepAside(const QString& reason, qint64 bytes);
  void persist(const QString& key);
  const QVariant* find(const QString& key) const;

  QString path_;
  QHash<QString, QVariant> values_;
  std::optional<PreferencesDamage> damage_;
};

}  // namespace zandel
