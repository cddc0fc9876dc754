/*
 * Accepts connections on a loopback port, gathers each socket's bytes until a whole request is
 * there, and hands it to the handler. It all runs from Qt signals, so the event loop has to turn
 * before a client gets its answer. A request is logged before requestReceived is emitted, so a
 * test woken by the signal already finds it in requests().
 */
#include "support/local_http_server.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace zandel::testing {
namespace {

QByteArray reasonOf(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 408:
      return "Request Timeout";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

}  // namespace

QByteArray HttpRequest::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

LocalHttpServer::LocalHttpServer() : server_(new QTcpServer(this)) {
  handler_ = [](const HttpRequest&) { return HttpResponse{404, {}}; };
  // Port 0 lets the system pick a free port, which baseUrl() reads back, so test programs can run
  // side by side.
  server_->listen(QHostAddress::LocalHost, 0);
  connect(server_, &QTcpServer::newConnection, this, &LocalHttpServer::accept);
}

LocalHttpServer::~LocalHttpServer() = default;

QUrl LocalHttpServer::baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_->serverPort())); }

void LocalHttpServer::setHandler(Handler handler) { handler_ = std::move(handler); }

QList<HttpRequest> LocalHttpServer::requestsTo(const QByteArray& path) const {
  QList<HttpRequest> matching;
  for (const auto& request : requests_) {
    if (request.path == path) matching.append(request);
  }
  return matching;
}

void LocalHttpServer::accept() {
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      buffers_.remove(socket);
      socket->deleteLater();
    });
  }
}

void LocalHttpServer::readFrom(QTcpSocket* socket) {
  QByteArray& buffer = buffers_[socket];
  buffer += socket->readAll();
  for (;;) {
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    // A request may arrive in pieces: what came so far stays in buffers_ until the next readyRead
    // adds to it.
    if (headerEnd < 0) return;
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    HttpRequest request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    const qsizetype question = target.indexOf('?');
    request.path = question < 0 ? target : target.left(question);
    request.query = question < 0 ? QByteArray() : target.mid(question + 1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QByteArray line = lines[i].trimmed();
      const qsizetype colon = line.indexOf(':');
      if (colon <= 0) continue;
      const QByteArray name = line.left(colon).trimmed();
      const QByteArray value = line.mid(colon + 1).trimmed();
      request.headers.append({name, value});
      if (name.compare("content-length", Qt::CaseInsensitive) == 0) contentLength = value.toLongLong();
    }
    // With the blank line found at 50 and a Content-Length of 7, the request ends at 50 + 4 + 7 =
    // 61 bytes. Without that header the body counts as empty.
    const qsizetype total = headerEnd + 4 + contentLength;
    if (buffer.size() < total) return;
    request.body = buffer.mid(headerEnd + 4, contentLength);
    buffer.remove(0, total);

    const HttpResponse response = handler_(request);
    // The handler has run by now, so while it answers, requests() holds just the earlier ones.
    // Requests left hanging are logged too.
    requests_.append(request);
    if (!response.hang) {
      QByteArray answer = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonOf(response.status) + "\r\n";
      answer += "Content-Type: " + response.contentType + "\r\n";
      answer += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
      answer += "Connection: close\r\n\r\n";
      answer += response.body;
      socket->write(answer);
      socket->disconnectFromHost();
    }
    emit requestReceived();
    // The socket stays open without a reply, so the client waits until its own time-out.
    if (response.hang) return;
  }
}

}  // namespace zandel::testing
