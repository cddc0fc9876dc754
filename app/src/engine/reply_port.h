// A receiver of engine replies on the UI thread. The engine posts to a port's
// number from any thread through `post`; each message is delivered as
// `received` on the port's thread, in the order posted. Once a port is closed
// (or gone), posts to it fail and messages already on their way are dropped.
#pragma once

#include "zandel_bridge.h"

#include <QByteArray>
#include <QObject>

#include <cstdint>

namespace zandel {

class ReplyPort : public QObject {
  Q_OBJECT

 public:
  enum class Use {
    singleReply,  // closes when its first message arrives
    stream,       // stays open until closed
  };

  explicit ReplyPort(Use use);
  ~ReplyPort() override;

  std::int64_t id() const { return id_; }
  bool isClosed() const { return closed_; }
  void close();

  // The host's post function handed to the engine. Thread-safe; copies the
  // message. Returns false when the port is closed or unknown.
  static bool post(std::int64_t port, const ZandelMessage* message);

 signals:
  void received(const QByteArray& message);

 private:
  void deliver(const QByteArray& message);

  std::int64_t id_;
  Use use_;
  bool closed_ = false;
};

}  // namespace zandel
