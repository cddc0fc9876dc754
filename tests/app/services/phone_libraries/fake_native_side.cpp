/*
 * Plays the native end of a method channel in tests: construction puts a handler on the hub under
 * the channel name, and destruction takes it away. The handler logs each call before it looks for
 * a scripted answer, so a call that ends in ChannelNotImplemented still shows up in the log.
 */
#include "app/services/phone_libraries/fake_native_side.h"

namespace zandel::testing {

FakeNativeSide::FakeNativeSide(QString channel) : channel_(std::move(channel)) {
  ChannelHub::instance().setHandler(channel_,
                                    [this](QString method, ChannelValue arguments) -> QCoro::Task<ChannelValue> {
                                      calls_.append({method, arguments});
                                      const auto answer = answers_.constFind(method);
                                      if (answer == answers_.constEnd()) throw ChannelNotImplemented(method);
                                      // A copy held by this coroutine: the callable stays alive
                                      // while its reply is pending, even if a test scripts the
                                      // same method again meanwhile.
                                      const AsyncAnswer reply = answer.value();
                                      co_return co_await reply(std::move(arguments));
                                    });
}

FakeNativeSide::~FakeNativeSide() { ChannelHub::instance().removeHandler(channel_); }

void FakeNativeSide::on(const QString& method, Answer answer) {
  // Wrapped as a coroutine so the handler has one kind of answer to await; an exception thrown by
  // the answer passes through to the caller.
  answers_.insert(method, [answer = std::move(answer)](ChannelValue arguments) -> QCoro::Task<ChannelValue> {
    co_return answer(arguments);
  });
}

void FakeNativeSide::onAsync(const QString& method, AsyncAnswer answer) { answers_.insert(method, std::move(answer)); }

QList<FakeNativeSide::Call> FakeNativeSide::callsOf(const QString& method) const {
  QList<Call> matching;
  for (const Call& call : calls_) {
    if (call.method == method) matching.append(call);
  }
  return matching;
}

QStringList FakeNativeSide::methods() const {
  QStringList names;
  for (const Call& call : calls_) names << call.method;
  return names;
}

ChannelErrorReply nativeError(const QString& message) { return ChannelErrorReply(QStringLiteral("ERROR"), message); }

}  // namespace zandel::testing
