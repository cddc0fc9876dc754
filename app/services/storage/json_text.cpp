/*
 * Builds text by hand where exact output matters: quoted JSON strings, doubles, JSON objects of
 * strings, and a readable form of variants. jsonObjectOfStrings passes keys and values through
 * jsonQuote and keeps the given order, which QJsonObject would not. variantText borrows jsonDouble
 * for numbers, but its result is not JSON, since strings and keys stay unquoted.
 */
#include "services/storage/json_text.h"

#include <QDateTime>
#include <QStringList>

#include <charconv>
#include <cmath>

namespace zandel {

QString jsonQuote(const QString& text) {
  QString out;
  out.reserve(text.size() + 2);
  out += u'"';
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'"':
        out += QLatin1String("\\\"");
        break;
      case u'\\':
        out += QLatin1String("\\\\");
        break;
      case u'\b':
        out += QLatin1String("\\b");
        break;
      case u'\f':
        out += QLatin1String("\\f");
        break;
      case u'\n':
        out += QLatin1String("\\n");
        break;
      case u'\r':
        out += QLatin1String("\\r");
        break;
      case u'\t':
        out += QLatin1String("\\t");
        break;
      default:
        if (c.unicode() < 0x20) {
          out += QString::asprintf("\\u%04x", c.unicode());
        } else {
          out += c;
        }
    }
  }
  out += u'"';
  return out;
}

std::optional<QString> jsonDouble(double value) {
  // JSON has no way to write NaN or infinity.
  if (!std::isfinite(value)) return std::nullopt;
  char buffer[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same double,
  // which fits easily in 64 characters.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  QString text = QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
  // Keeps whole numbers recognisable as doubles: 3 becomes "3.0", while "0.5" and "1e+30" stay as
  // they are.
  if (!text.contains(u'.') && !text.contains(u'e')) text += QLatin1String(".0");
  return text;
}

QString variantText(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QVariantList: {
      QStringList parts;
      for (const QVariant& item : value.toList()) parts << variantText(item);
      return u'[' + parts.join(QLatin1String(", ")) + u']';
    }
    case QMetaType::QStringList:
      return u'[' + value.toStringList().join(QLatin1String(", ")) + u']';
    case QMetaType::QVariantMap: {
      QStringList parts;
      const QVariantMap map = value.toMap();
      // QVariantMap iterates in key order, so the text does not depend on the order of insertion.
      for (auto it = map.begin(); it != map.end(); ++it)
        parts << it.key() + QLatin1String(": ") + variantText(it.value());
      return u'{' + parts.join(QLatin1String(", ")) + u'}';
    }
    case QMetaType::QDateTime:
      return value.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::Double:
    case QMetaType::Float:
      // The fallback covers NaN and infinity, for which jsonDouble returns nothing.
      return jsonDouble(value.toDouble()).value_or(QString::number(value.toDouble()));
    default:
      if (!value.isValid()) return QStringLiteral("null");
      return value.toString();
  }
}

QString jsonObjectOfStrings(const QList<QPair<QString, QString>>& entries) {
  QString out = QStringLiteral("{");
  bool first = true;
  for (const auto& [key, text] : entries) {
    // No comma goes before the first entry, so an empty list gives "{}". Repeated keys are all
    // written.
    if (!first) out += u',';
    first = false;
    out += jsonQuote(key) + u':' + jsonQuote(text);
  }
  out += u'}';
  return out;
}

}  // namespace zandel
