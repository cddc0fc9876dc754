// The few requests of usage counting: one answer or none, never a failure.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QUrl>

#include <chrono>
#include <optional>

namespace zandel {

struct UsageHttpAnswer {
  int status = 0;
  QByteArray body;
};

// nullopt for a network failure or when the whole answer took longer than
// the time-out (the request is then aborted).
QCoro::Task<std::optional<UsageHttpAnswer>> usageHttpGet(QNetworkAccessManager& client, QUrl url,
                                                         std::chrono::milliseconds timeout);
// POSTs a JSON body with the header content-type: application/json.
QCoro::Task<std::optional<UsageHttpAnswer>> usageHttpPost(QNetworkAccessManager& client, QUrl url, QByteArray body,
                                                          std::chrono::milliseconds timeout);

}  // namespace zandel
