/*
 * Carries method calls from the application to handlers registered by channel name, with arguments
 * and results as typed values. A call first yields to the event loop, then looks its handler up in
 * the shared hub and awaits the answer. Failures reach the caller as exceptions when the returned
 * task is awaited. The hub has no locking, so handlers must be registered and called on one
 * thread.
 */
#include "services/platform/method_channel.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

namespace zandel {
namespace {

// The alternative T of `value`, as const as `value` is.
template <typename T, typename Variant>
auto& expect(Variant& value, const char* type) {
  // Returns a reference into the variant itself, so it is valid only as long as the value and its
  // type stay unchanged.
  if (auto* v = std::get_if<T>(&value)) return *v;
  throw ChannelTypeError(std::string("channel value is not a ") + type);
}

}  // namespace

bool ChannelValue::toBool() const { return expect<bool>(value_, "bool"); }
qint64 ChannelValue::toInt() const { return expect<qint64>(value_, "integer"); }
double ChannelValue::toDouble() const {
  // Widening goes one way: an integer is accepted here, but toInt throws on a double.
  if (const qint64* v = std::get_if<qint64>(&value_)) return static_cast<double>(*v);
  return expect<double>(value_, "double");
}
const QString& ChannelValue::toString() const& { return expect<QString>(value_, "string"); }
const QByteArray& ChannelValue::toBytes() const& { return expect<QByteArray>(value_, "byte array"); }
const ChannelList& ChannelValue::toList() const& { return expect<ChannelList>(value_, "list"); }
const ChannelMap& ChannelValue::toMap() const& { return expect<ChannelMap>(value_, "map"); }
// Inside a && member, value_ is still an lvalue, so expect yields a reference and the explicit
// move is what avoids a copy.
QString ChannelValue::toString() && { return std::move(expect<QString>(value_, "string")); }
QByteArray ChannelValue::toBytes() && { return std::move(expect<QByteArray>(value_, "byte array")); }
ChannelList ChannelValue::toList() && { return std::move(expect<ChannelList>(value_, "list")); }
ChannelMap ChannelValue::toMap() && { return std::move(expect<ChannelMap>(value_, "map")); }

ChannelValue ChannelValue::operator[](const QString& key) const {
  // A linear search in insertion order, so the first of duplicate keys wins. A value that is not a
  // map throws ChannelTypeError; only an absent key gives null.
  for (const auto& [k, v] : toMap()) {
    if (k == key) return v;
  }
  return {};
}

ChannelList channelList(const QStringList& texts) {
  ChannelList list;
  list.reserve(texts.size());
  for (const QString& text : texts) list.append(text);
  return list;
}

ChannelErrorReply::ChannelErrorReply(QString code, QString message, ChannelValue details)
    : std::runtime_error(("PlatformException(" + code + ", " + message + ")").toStdString()),
      code(std::move(code)),
      message(std::move(message)),
      details(std::move(details)) {}

ChannelNotImplemented::ChannelNotImplemented(const QString& method)
    : std::runtime_error(("method not implemented: " + method).toStdString()) {}

ChannelNoHandler::ChannelNoHandler(const QString& channel)
    : std::runtime_error(("no implementation found on channel " + channel).toStdString()) {}

ChannelHub& ChannelHub::instance() {
  static ChannelHub hub;
  return hub;
}

void ChannelHub::setHandler(const QString& channel, ChannelHandler handler) {
  // Replaces a handler already registered under this name.
  handlers_.insert(channel, std::move(handler));
}

void ChannelHub::removeHandler(const QString& channel) { handlers_.remove(channel); }

std::optional<ChannelHandler> ChannelHub::handler(const QString& channel) const {
  auto it = handlers_.constFind(channel);
  if (it == handlers_.constEnd()) return std::nullopt;
  // Hands out a copy, which stays usable after the entry is removed or replaced.
  return it.value();
}

QCoro::Task<ChannelValue> MethodChannel::invokeMethod(QString method, ChannelValue arguments) const {
  // Copied before the first suspension, so the rest of the call does not depend on this object
  // still existing.
  const QString channel = name_;
  // Replies never arrive within the call: yield to the event loop first.
  QTimer tick;
  tick.setSingleShot(true);
  tick.start(0);
  co_await tick;
  // Looked up after the wait, so handlers set or removed in the meantime count. The copy stays in
  // this coroutine until the reply arrives, which keeps a lambda's captures alive even if the hub
  // drops the handler.
  const std::optional<ChannelHandler> handler = ChannelHub::instance().handler(channel);
  if (!handler) throw ChannelNoHandler(channel);
  // The handler's task is started in a statement of its own: GCC 12 destroys
  // temporaries made inside a co_await expression twice.
  QCoro::Task<ChannelValue> reply = (*handler)(std::move(method), std::move(arguments));
  ChannelValue value = co_await std::move(reply);
  co_return value;
}

}  // namespace zandel
