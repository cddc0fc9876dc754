// Hand-written compact JSON for files whose key order matters (QJsonObject
// sorts keys). Characters outside ASCII are written as UTF-8, not escaped.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

namespace zandel {

// A JSON string literal with its quotes.
QString jsonQuote(const QString& text);

// A JSON number for a finite double in its shortest round-trip form, with
// ".0" on whole values (1.0, 0.5, 0.8200000000000001); nullopt when not finite.
std::optional<QString> jsonDouble(double value);

// The plain text form of any value: lists as "[a, b]", maps as "{k: v}".
QString variantText(const QVariant& value);

// A compact JSON object of string values, in the given order.
QString jsonObjectOfStrings(const QList<QPair<QString, QString>>& entries);

}  // namespace zandel
