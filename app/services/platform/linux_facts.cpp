/*
 * Extracts memory figures, battery state and volume identities from Linux kernel text. Values that
 * are missing or malformed come back as nullopt or unset fields, not as errors.
 */
#include "services/platform/linux_facts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace zandel::linux_facts {
namespace {

QString readAttribute(const QDir& dir, const QString& name) {
  QFile file(dir.filePath(name));
  // An attribute that cannot be opened reads as empty, the same as a blank one.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).trimmed();
}

}  // namespace

std::optional<qint64> kibField(const QByteArray& text, const QByteArray& key) {
  for (const QByteArray& line : text.split('\n')) {
    // The colon is part of the match, so a key does not also hit a longer one that starts with it.
    if (!line.startsWith(key + ':')) continue;
    // "MemTotal:   16316412 kB" leaves "16316412 kB", whose first part is the number; the unit is
    // not checked.
    const QList<QByteArray> parts = line.mid(key.size() + 1).simplified().split(' ');
    bool ok = false;
    const qint64 value = parts.value(0).toLongLong(&ok);
    if (ok) return value;
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<Battery> systemBattery(const QString& powerSupplyDir) {
  const QDir root(powerSupplyDir);
  // Sorting by name makes the choice of the first battery repeatable: BAT0 comes before BAT1.
  const QStringList names = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
  for (const QString& name : names) {
    const QDir supply(root.filePath(name));
    if (readAttribute(supply, QStringLiteral("type")) != QLatin1String("Battery")) continue;
    if (readAttribute(supply, QStringLiteral("scope")) == QLatin1String("Device")) continue;
    Battery battery;
    bool ok = false;
    const int capacity = readAttribute(supply, QStringLiteral("capacity")).toInt(&ok);
    // A level outside 0 to 100 stays unset, yet the battery is still returned with its state.
    if (ok && capacity >= 0 && capacity <= 100) battery.level = capacity;
    const QString status = readAttribute(supply, QStringLiteral("status"));
    if (!status.isEmpty()) battery.state = linuxBatteryState(status);
    return battery;
  }
  return std::nullopt;
}

QString identityFromUuid(const QString& uuid) {
  static const QRegularExpression fatSerial(QStringLiteral("^[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}$"));
  if (fatSerial.match(uuid).hasMatch()) return QStringLiteral("serial:") + uuid.toUpper();
  // One letter case per kind keeps the identity equal however the UUID was spelled: "abcd-1234"
  // becomes "serial:ABCD-1234".
  return QStringLiteral("uuid:") + uuid.toLower();
}

}  // namespace zandel::linux_facts
