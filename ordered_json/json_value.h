// A JSON value whose objects keep their members in document (or insertion)
// order and whose numbers remember whether they were written as integers.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace zandel {

class JsonValue {
 public:
  enum class Type { Null, Bool, Integer, Double, String, Array, Object };
  using Array = std::vector<JsonValue>;
  using Member = std::pair<QString, JsonValue>;
  using Object = std::vector<Member>;

  JsonValue() = default;
  JsonValue(std::nullptr_t) {}
  JsonValue(bool value) : type_(Type::Bool), bool_(value) {}
  JsonValue(int value) : type_(Type::Integer), integer_(value) {}
  JsonValue(qint64 value) : type_(Type::Integer), integer_(value) {}
  JsonValue(double value) : type_(Type::Double), double_(value) {}
  JsonValue(QString value) : type_(Type::String), string_(std::move(value)) {}
  JsonValue(Array value) : type_(Type::Array), array_(std::move(value)) {}
  JsonValue(Object value) : type_(Type::Object), object_(std::move(value)) {}
  // Guards against a literal text silently becoming a bool.
  JsonValue(const char*) = delete;

  static JsonValue object() { return JsonValue(Object{}); }
  static JsonValue array() { return JsonValue(Array{}); }

  Type type() const { return type_; }
  bool isNull() const { return type_ == Type::Null; }
  bool isBool() const { return type_ == Type::Bool; }
  // Written without a fraction or exponent and within 64 bits.
  bool isInteger() const { return type_ == Type::Integer; }
  bool isNumber() const { return type_ == Type::Integer || type_ == Type::Double; }
  bool isString() const { return type_ == Type::String; }
  bool isArray() const { return type_ == Type::Array; }
  bool isObject() const { return type_ == Type::Object; }

  bool toBool() const { return bool_; }
  qint64 toInteger() const { return integer_; }
  // Any number as a double.
  double toDouble() const { return type_ == Type::Integer ? static_cast<double>(integer_) : double_; }
  const QString& toString() const { return string_; }
  const Array& toArray() const { return array_; }
  const Object& toObject() const { return object_; }
  Array& arrayItems() { return array_; }

  // Object members: lookup (nullptr when absent or not an object), and
  // insertion that replaces a present member in place or appends a new one.
  const JsonValue* find(QStringView key) const;
  void insert(const QString& key, JsonValue value);
  void append(JsonValue value) { array_.push_back(std::move(value)); }

  // Compact JSON text in UTF-8: no spaces, members in their order,
  // characters outside ASCII written as they are.
  QByteArray toJson() const;

  // Strict JSON (RFC 8259) in UTF-8; nullopt for anything else, including
  // invalid UTF-8, trailing text and nesting deeper than 512 levels.
  static std::optional<JsonValue> parse(QByteArrayView utf8);

  friend bool operator==(const JsonValue& a, const JsonValue& b);

 private:
  void write(QByteArray& out) const;

  Type type_ = Type::Null;
  bool bool_ = false;
  qint64 integer_ = 0;
  double double_ = 0;
  QString string_;
  Array array_;
  Object object_;
};

}  // namespace zandel
