/*
 * Reads the notices embedded in the program's resources once, then reshapes them for display. The
 * parsed components stay in a static list that later calls copy, while the licence entries are
 * rebuilt from it each time.
 */
#include "services/app_info/third_party_licenses.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zandel {
namespace {

// A missing or non-array value gives an empty list; an item that is not a string becomes an empty
// string.
QStringList strings(const QJsonValue& value) {
  QStringList list;
  for (const QJsonValue& item : value.toArray()) list << item.toString();
  return list;
}

}  // namespace

QList<ShippedComponent> shippedComponents() {
  static const QList<ShippedComponent> components = [] {
    QList<ShippedComponent> read;
    QFile file(QStringLiteral(":/notices/notices.json"));
    // An unopenable resource leaves the list empty, and that result is kept for the whole run.
    // Malformed JSON ends the same way, as its array is empty.
    if (!file.open(QIODevice::ReadOnly)) return read;
    for (const QJsonValue& item : QJsonDocument::fromJson(file.readAll()).array()) {
      const QJsonObject object = item.toObject();
      read.append({object.value(QStringLiteral("label")).toString(), strings(object.value(QStringLiteral("packages"))),
                   strings(object.value(QStringLiteral("libraries"))), strings(object.value(QStringLiteral("texts")))});
    }
    return read;
  }();
  return components;
}

QList<LicenseEntry> engineLicenseEntries() {
  QList<LicenseEntry> entries;
  for (const ShippedComponent& component : shippedComponents()) {
    // A component "x" with packages "a" and "b" yields the names x, a, b; its texts become one,
    // parted by blank lines.
    entries.append(
        {QStringList{component.label} + component.packages, component.texts.join(QStringLiteral("\n\n")).trimmed()});
  }
  return entries;
}

}  // namespace zandel
