// A small HTTP/1.1 server on 127.0.0.1 for tests: each request is recorded
// and answered by a handler the test sets (or left unanswered, to test
// time-outs).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>

#include <functional>

class QTcpServer;
class QTcpSocket;

namespace zandel::testing {

struct HttpRequest {
  QByteArray method;
  QByteArray path;   // without the query
  QByteArray query;  // raw, without "?"
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;

  // The first header of that name (case-insensitive); empty when absent.
  QByteArray header(const QByteArray& name) const;
};

struct HttpResponse {
  int status = 200;
  QByteArray body;
  QByteArray contentType = "application/json";
  // Never answer: the client's time-out must end the wait.
  bool hang = false;
};

class LocalHttpServer : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  LocalHttpServer();
  ~LocalHttpServer() override;

  // http://127.0.0.1:<port>
  QUrl baseUrl() const;
  // Answers every request; the default answers 404.
  void setHandler(Handler handler);
  const QList<HttpRequest>& requests() const { return requests_; }
  QList<HttpRequest> requestsTo(const QByteArray& path) const;

 signals:
  void requestReceived();

 private:
  void accept();
  void readFrom(QTcpSocket* socket);

  QTcpServer* server_;
  Handler handler_;
  QList<HttpRequest> requests_;
  QHash<QTcpSocket*, QByteArray> buffers_;
};

}  // namespace zandel::testing
