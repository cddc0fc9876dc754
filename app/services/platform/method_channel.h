// Named method channels between the application and native code (the
// runner's title-bar channel, the phone photo-library channels). Values use
// the standard codec's types; replies always arrive asynchronously on the UI
// thread.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>
#include <variant>

namespace zandel {

class ChannelValue;
using ChannelList = QList<ChannelValue>;
// Text keys in insertion order.
using ChannelMap = QList<QPair<QString, ChannelValue>>;

// Thrown by the strict typed reads below when a value has another type.
class ChannelTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ChannelValue {
 public:
  ChannelValue() = default;  // null
  ChannelValue(std::nullptr_t) {}
  ChannelValue(bool v) : value_(v) {}
  ChannelValue(int v) : value_(qint64(v)) {}
  ChannelValue(qint64 v) : value_(v) {}
  ChannelValue(double v) : value_(v) {}
  ChannelValue(QString v) : value_(std::move(v)) {}
  ChannelValue(const char* v) : value_(QString::fromUtf8(v)) {}
  ChannelValue(QByteArray v) : value_(std::move(v)) {}
  ChannelValue(ChannelList v) : value_(std::move(v)) {}
  ChannelValue(ChannelMap v) : value_(std::move(v)) {}

  bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
  bool isBool() const { return std::holds_alternative<bool>(value_); }
  bool isInt() const { return std::holds_alternative<qint64>(value_); }
  bool isDouble() const { return std::holds_alternative<double>(value_); }
  bool isString() const { return std::holds_alternative<QString>(value_); }
  bool isBytes() const { return std::holds_alternative<QByteArray>(value_); }
  bool isList() const { return std::holds_alternative<ChannelList>(value_); }
  bool isMap() const { return std::holds_alternative<ChannelMap>(value_); }

  bool toBool() const;
  qint64 toInt() const;
  double toDouble() const;  // an integer reads as a double too
  // A temporary (such as what operator[] returns) hands its contents over by
  // value, so `for (auto& x : v["items"].toList())` never reads a dead copy.
  const QString& toString() const&;
  const QByteArray& toBytes() const&;
  const ChannelList& toList() const&;
  const ChannelMap& toMap() const&;
  QString toString() &&;
  QByteArray toBytes() &&;
  ChannelList toList() &&;
  ChannelMap toMap() &&;

  // The value under `key` of a map; null when absent.
  ChannelValue operator[](const QString& key) const;

  bool operator==(const ChannelValue& other) const { return value_ == other.value_; }

 private:
  std::variant<std::monostate, bool, qint64, double, QString, QByteArray, ChannelList, ChannelMap> value_;
};

// A list of texts as a channel value.
ChannelList channelList(const QStringList& texts);

// The native side answered with an error.
class ChannelErrorReply : public std::runtime_error {
 public:
  ChannelErrorReply(QString code, QString message = {}, ChannelValue details = {});
  QString code;
  QString message;
  ChannelValue details;
};

// The native side does not know the method.
class ChannelNotImplemented : public std::runtime_error {
 public:
  explicit ChannelNotImplemented(const QString& method);
};

// Nothing answers on the channel (no native side registered).
class ChannelNoHandler : public std::runtime_error {
 public:
  explicit ChannelNoHandler(const QString& channel);
};

// A native side: answers a method call, or throws ChannelErrorReply /
// ChannelNotImplemented.
using ChannelHandler = std::function<QCoro::Task<ChannelValue>(QString method, ChannelValue arguments)>;

// Where the runner (or a test) registers the native sides.
class ChannelHub {
 public:
  static ChannelHub& instance();
  void setHandler(const QString& channel, ChannelHandler handler);
  void removeHandler(const QString& channel);
  std::optional<ChannelHandler> handler(const QString& channel) const;

 private:
  QHash<QString, ChannelHandler> handlers_;
};

class MethodChannel {
 public:
  explicit MethodChannel(QString name) : name_(std::move(name)) {}
  const QString& name() const { return name_; }
  QCoro::Task<ChannelValue> invokeMethod(QString method, ChannelValue arguments = {}) const;

 private:
  QString name_;
};

}  // namespace zandel
