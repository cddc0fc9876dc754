#include "src/engine/reply_port.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace zandel {
namespace {

// Open ports by number. Posting looks a port up and queues the delivery while
// holding the lock, and a port leaves the table under the same lock before it
// is destroyed, so a post never reaches a deleted port.
struct PortTable {
  QMutex mutex;
  QHash<std::int64_t, ReplyPort*> ports;
  std::int64_t nextId = 1;
};

PortTable& portTable() {
  // Never destroyed: engine threads may post while the process exits.
  static auto* table = new PortTable;
  return *table;
}

}  // namespace

ReplyPort::ReplyPort(Use use) : use_(use) {
  auto& table = portTable();
  QMutexLocker lock(&table.mutex);
  id_ = table.nextId++;
  table.ports.insert(id_, this);
}

ReplyPort::~ReplyPort() { close(); }

void ReplyPort::close() {
  if (closed_) return;
  closed_ = true;
  auto& table = portTable();
  QMutexLocker lock(&table.mutex);
  table.ports.remove(id_);
}

bool ReplyPort::post(std::int64_t port, const ZandelMessage* message) {
  if (!message || message->length < 0 || (message->length > 0 && !message->bytes)) return false;
  QByteArray bytes(reinterpret_cast<const char*>(message->bytes), message->length);
  auto& table = portTable();
  QMutexLocker lock(&table.mutex);
  ReplyPort* target = table.ports.value(port, nullptr);
  if (!target) return false;
  QMetaObject::invokeMethod(
      target, [target, bytes = std::move(bytes)] { target->deliver(bytes); }, Qt::QueuedConnection);
  return true;
}

void ReplyPort::deliver(const QByteArray& message) {
  if (closed_) return;
  if (use_ == Use::singleReply) close();
  emit received(message);
}

}  // namespace zandel
