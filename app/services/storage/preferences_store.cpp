/*
 * Keeps typed preferences in a hash in memory and mirrors each change to an INI file as prefixed
 * text. The first request loads the file: its raw bytes are checked, QSettings parses it, and each
 * value is decoded; damage found at any of these steps sends the whole file aside and leaves the
 * hash empty. Later reads touch only the hash. Writes change the hash first and then store that
 * one key, so the persisting step must run after the hash has its new state.
 */
#include "services/storage/preferences_store.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <string_view>

#include "services/platform/platform.h"
#include "services/storage/app_paths.h"
#include "wire/utf8.h"

namespace zandel {
namespace {

// INI files read everything back as text, an empty list as nothing and a
// one-element list as a plain string. Each value is therefore stored as text
// with a type prefix, which reads back exactly as it was written.
QString encode(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
      return value.toBool() ? QStringLiteral("b:true") : QStringLiteral("b:false");
    case QMetaType::LongLong:
      return QStringLiteral("i:") + QString::number(value.toLongLong());
    case QMetaType::Double:
      // 17 significant digits are enough for any double to read back as the same value: 0.1 is
      // stored as "d:0.10000000000000001".
      return QStringLiteral("d:") + QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QStringList:
      // JSON keeps the awkward cases apart: an empty list is stored as "l:[]" and a list of one as
      // "l:["a"]".
      return QStringLiteral("l:") +
             QString::fromUtf8(
                 QJsonDocument(QJsonArray::fromStringList(value.toStringList())).toJson(QJsonDocument::Compact));
    default:
      // Strings land here. The prefix also protects text that looks like another type: the string
      // "b:true" is stored as "s:b:true" and stays a string.
      return QStringLiteral("s:") + value.toString();
  }
}

// The inverse of encode. It gives nullopt for an unknown prefix or a payload that does not parse,
// which load treats as damage to the whole file, so a new type needs a branch in both functions.
std::optional<QVariant> decode(const QString& text) {
  // Every prefix is two characters long. The view points into `text` and copies nothing until a
  // branch converts it.
  const QStringView payload = QStringView(text).mid(2);
  if (text.startsWith(QLatin1String("s:"))) return QVariant(payload.toString());
  if (text == QLatin1String("b:true")) return QVariant(true);
  if (text == QLatin1String("b:false")) return QVariant(false);
  bool ok = false;
  if (text.startsWith(QLatin1String("i:"))) {
    const qint64 v = payload.toLongLong(&ok);
    if (ok) return QVariant(v);
  } else if (text.startsWith(QLatin1String("d:"))) {
    const double v = payload.toDouble(&ok);
    if (ok) return QVariant(v);
  } else if (text.startsWith(QLatin1String("l:"))) {
    const QJsonDocument doc = QJsonDocument::fromJson(payload.toUtf8());
    // Text that is not valid JSON gives a null document, which is no array, and so falls through
    // to the final nullopt.
    if (doc.isArray()) {
      QStringList list;
      for (const auto& item : doc.array()) {
        if (!item.isString()) return std::nullopt;
        list << item.toString();
      }
      return QVariant(list);
    }
  }
  return std::nullopt;
}

// What the store's own writes never leave: NUL bytes, text that is not UTF-8,
// and a last line without its line feed (a file cut short). A file cut right
// after a line feed reads as a shorter valid file.
std::optional<QString> damageIn(const QByteArray& bytes) {
  if (bytes.contains('\0')) return QStringLiteral("NUL bytes");
  if (!isValidUtf8(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
    return QStringLiteral("not UTF-8 text");
  }
  // An empty file passes as undamaged and simply holds no preferences.
  if (!bytes.isEmpty() && !bytes.endsWith('\n')) return QStringLiteral("last line cut short");
  return std::nullopt;
}

// Returns a reference to the one owning pointer, so that obtaining and resetting act on the same
// slot.
std::unique_ptr<PreferencesStore>& instanceSlot() {
  static std::unique_ptr<PreferencesStore> store;
  return store;
}

[[noreturn]] void typeMismatch(const QString& key, const char* expected) {
  throw PreferencesError(QStringLiteral("preference %1 is not a %2").arg(key, QLatin1String(expected)).toStdString());
}

}  // namespace

PreferencesStore::PreferencesStore(QString path) : path_(std::move(path)) {}
PreferencesStore::~PreferencesStore() = default;

QCoro::Task<PreferencesStore*> PreferencesStore::obtain() {
  auto& slot = instanceSlot();
  if (!slot) {
    // The constructor is private, which std::make_unique could not reach. Nothing is awaited
    // between the check of the slot and filling it, so two coroutines on one thread cannot both
    // load the file.
    std::unique_ptr<PreferencesStore> store(
        new PreferencesStore(QDir(AppPaths::supportRoot()).filePath(QStringLiteral("preferences.ini"))));
    store->load();  // throws; the slot stays empty so the next request retries
    slot = std::move(store);
  }
  co_return slot.get();
}

// Destroys the store, so pointers handed out by earlier requests dangle from here on.
void PreferencesStore::resetForTesting() { instanceSlot().reset(); }

QString PreferencesStore::filePath() const { return path_; }

void PreferencesStore::load() {
  // No file yet is the normal first start: the hash stays empty and no damage is recorded.
  if (!QFileInfo::exists(path_)) return;
  QFile file(path_);
  if (!file.open(QIODevice::ReadOnly)) {
    // A file that cannot be opened may still be intact, so this throws instead of moving it aside.
    throw PreferencesError(QStringLiteral("cannot read preferences %1").arg(path_).toStdString());
  }
  const QByteArray bytes = file.readAll();
  file.close();
  std::optional<QString> damage = damageIn(bytes);
  // Values are gathered here and reach the member only when all of them decode, so a damaged file
  // never leaves a partial set behind.
  QHash<QString, QVariant> values;
  if (!damage) {
    QSettings settings(path_, QSettings::IniFormat);
    const QStringList keys = settings.allKeys();
    if (settings.status() == QSettings::AccessError) {
      throw PreferencesError(QStringLiteral("cannot read preferences %1").arg(path_).toStdString());
    }
    if (settings.status() == QSettings::FormatError) damage = QStringLiteral("not an INI file");
    for (const QString& key : keys) {
      // Tested at the top of the loop, so a format error skips every key and the first bad value
      // ends the decoding.
      if (damage) break;
      if (auto value = decode(settings.value(key).toString())) {
        values.insert(key, *value);
      } else {
        damage = QStringLiteral("unreadable value of %1").arg(key);
      }
    }
  }
  if (damage) {
    keepAside(*damage, bytes.size());
    return;
  }
  values_ = std::move(values);
}

void PreferencesStore::keepAside(const QString& reason, qint64 bytes) {
  const QString aside = path_ + QStringLiteral(".bad");
  // Only the latest damaged file is kept; an earlier one is deleted to make room.
  QFile::remove(aside);
  PreferencesDamage damage{reason, bytes, std::nullopt};
  // Only the file name is recorded, not the path. When the move fails the damage is still
  // reported, without a name.
  if (Platform::instance().replaceFile(path_, aside)) damage.keptAs = QFileInfo(aside).fileName();
  damage_ = std::move(damage);
}

// Serves both setters and removal: a key found in the hash is written, a missing one is deleted
// from the file. Other keys in the file are not touched.
void PreferencesStore::persist(const QString& key) {
  if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
    throw PreferencesError(QStringLiteral("cannot create folder for %1").arg(path_).toStdString());
  }
  QSettings settings(path_, QSettings::IniFormat);
  if (const QVariant* value = find(key)) {
    settings.setValue(key, encode(*value));
  } else {
    settings.remove(key);
  }
  // QSettings holds changes back until it syncs; without this call the status below would not tell
  // whether the write reached the file.
  settings.sync();
  if (settings.status() != QSettings::NoError) {
    throw PreferencesError(QStringLiteral("cannot write preferences %1").arg(path_).toStdString());
  }
}

// The pointer leads into the hash and is good only until the next change to it, so the getters
// copy the value out at once.
const QVariant* PreferencesStore::find(const QString& key) const {
  auto it = values_.constFind(key);
  return it == values_.constEnd() ? nullptr : &it.value();
}

bool PreferencesStore::contains(const QString& key) const { return find(key) != nullptr; }

std::optional<QString> PreferencesStore::getString(const QString& key) const {
  const QVariant* v = find(key);
  if (!v) return std::nullopt;
  if (v->typeId() != QMetaType::QString) typeMismatch(key, "string");
  return v->toString();
}

std::optional<bool> PreferencesStore::getBool(const QString& key) const {
  const QVariant* v = find(key);
  if (!v) return std::nullopt;
  if (v->typeId() != QMetaType::Bool) typeMismatch(key, "bool");
  return v->toBool();
}

std::optional<qint64> PreferencesStore::getInt(const QString& key) const {
  const QVariant* v = find(key);
  if (!v) return std::nullopt;
  if (v->typeId() != QMetaType::LongLong) typeMismatch(key, "integer");
  return v->toLongLong();
}

std::optional<double> PreferencesStore::getDouble(const QString& key) const {
  const QVariant* v = find(key);
  if (!v) return std::nullopt;
  // Types must match exactly, with no widening: after setInt stores 3, getDouble on that key
  // throws instead of giving 3.0.
  if (v->typeId() != QMetaType::Double) typeMismatch(key, "double");
  return v->toDouble();
}

std::optional<QStringList> PreferencesStore::getStringList(const QString& key) const {
  const QVariant* v = find(key);
  if (!v) return std::nullopt;
  if (v->typeId() != QMetaType::QStringList) typeMismatch(key, "string list");
  return v->toStringList();
}

// QCoro tasks start at once and nothing is awaited here, so the hash and the file are both updated
// before the caller gets the task back. The other writers work the same way.
QCoro::Task<> PreferencesStore::setString(QString key, QString value) {
  values_.insert(key, QVariant(value));
  persist(key);
  co_return;
}

QCoro::Task<> PreferencesStore::setBool(QString key, bool value) {
  values_.insert(key, QVariant(value));
  persist(key);
  co_return;
}

QCoro::Task<> PreferencesStore::setInt(QString key, qint64 value) {
  values_.insert(key, QVariant(value));
  persist(key);
  co_return;
}

QCoro::Task<> PreferencesStore::setDouble(QString key, double value) {
  values_.insert(key, QVariant(value));
  persist(key);
  co_return;
}

QCoro::Task<> PreferencesStore::setStringList(QString key, QStringList value) {
  values_.insert(key, QVariant(value));
  persist(key);
  co_return;
}

// Removing an absent key is no error; it still goes through a sync of the file.
QCoro::Task<> PreferencesStore::remove(QString key) {
  values_.remove(key);
  persist(key);
  co_return;
}

}  // namespace zandel
