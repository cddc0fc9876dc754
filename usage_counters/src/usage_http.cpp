/*
 * Sends one GET or POST on the caller's client and reduces the reply to a status and a body. Both
 * requests end in answerOf, which waits for the reply and owns it. The client is held by reference
 * only, so the caller must keep it alive until the task finishes.
 */
#include "usage_counters/src/usage_http.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace zandel {
namespace {

QCoro::Task<std::optional<UsageHttpAnswer>> answerOf(QNetworkReply* rawReply, std::chrono::milliseconds timeout) {
  // Taking ownership here frees the reply on every way out, the time-out included.
  std::unique_ptr<QNetworkReply> reply(rawReply);
  auto watched = qCoro(reply.get());
  const bool finished = co_await watched.waitForFinished(timeout);
  if (!finished) {
    reply->abort();
    co_return std::nullopt;
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Without an HTTP response there is no status code. A 404 or 500 does have one and is returned
  // as an answer.
  if (!status.isValid()) co_return std::nullopt;
  co_return UsageHttpAnswer{status.toInt(), reply->readAll()};
}

}  // namespace

QCoro::Task<std::optional<UsageHttpAnswer>> usageHttpGet(QNetworkAccessManager& client, QUrl url,
                                                         std::chrono::milliseconds timeout) {
  QNetworkRequest request(url);
  co_return co_await answerOf(client.get(request), timeout);
}

QCoro::Task<std::optional<UsageHttpAnswer>> usageHttpPost(QNetworkAccessManager& client, QUrl url, QByteArray body,
                                                          std::chrono::milliseconds timeout) {
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  // A redirected post is not followed; it counts as an answer to try again.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  co_return co_await answerOf(client.post(request, body), timeout);
}

}  // namespace zandel
