// A scripted native side of a method channel: answers the methods it was
// given, records every call, and tells the rest that they are not
// implemented. Registered on the hub for its lifetime.
#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "services/platform/method_channel.h"

namespace zandel::testing {

class FakeNativeSide {
 public:
  // An answer may throw ChannelErrorReply to fail the call.
  using Answer = std::function<ChannelValue(const ChannelValue& arguments)>;
  // An answer that may wait before it replies.
  using AsyncAnswer = std::function<QCoro::Task<ChannelValue>(ChannelValue arguments)>;

  struct Call {
    QString method;
    ChannelValue arguments;
  };

  explicit FakeNativeSide(QString channel);
  ~FakeNativeSide();
  FakeNativeSide(const FakeNativeSide&) = delete;
  FakeNativeSide& operator=(const FakeNativeSide&) = delete;

  void on(const QString& method, Answer answer);
  void onAsync(const QString& method, AsyncAnswer answer);

  const QList<Call>& calls() const { return calls_; }
  QList<Call> callsOf(const QString& method) const;
  QStringList methods() const;

 private:
  QString channel_;
  QHash<QString, AsyncAnswer> answers_;
  QList<Call> calls_;
};

// The standard error reply a native side gives when something failed.
ChannelErrorReply nativeError(const QString& message = QStringLiteral("native failure"));

}  // namespace zandel::testing
