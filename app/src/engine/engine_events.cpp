/*
 * Carries events from the engine's threads to the notifier's thread. `instance` makes the notifier
 * and publishes its pointer in an atomic, which `receive` reads; each event is copied in full and
 * then queued, and the signal is emitted from the notifier's event loop.
 */
#include "src/engine/engine_events.h"

#include <atomic>

namespace zandel {
namespace {

std::atomic<EngineEvents*> g_notifier{nullptr};

QString levelName(std::int32_t level) {
  switch (level) {
    case ZANDEL_EVENT_WARN:
      return QStringLiteral("warn");
    case ZANDEL_EVENT_ERROR:
      return QStringLiteral("error");
    default:
      return QStringLiteral("info");
  }
}

QString textOf(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

}  // namespace

EngineEvents& EngineEvents::instance() {
  static EngineEvents* notifier = [] {
    auto* made = new EngineEvents();
    // `receive` reads this pointer and never calls `instance`, since a notifier made on an engine
    // thread would belong to that thread.
    g_notifier = made;
    return made;
  }();
  return *notifier;
}

void EngineEvents::receive(const ZandelEvent* event) {
  // Called by the engine on its own threads: nothing may escape into it.
  try {
    EngineEvents* notifier = g_notifier.load();
    if (!notifier || !event || !event->name) return;
    EngineEvent copied;
    copied.name = QString::fromUtf8(event->name);
    copied.level = levelName(event->level);
    // A null field array or a count of zero or less gives an event without fields.
    for (std::int32_t i = 0; event->fields && i < event->field_count; ++i) {
      const ZandelEventField& field = event->fields[i];
      QVariant value;
      switch (field.kind) {
        case ZANDEL_EVENT_FIELD_INTEGER:
          value = QVariant::fromValue<qint64>(field.number);
          break;
        case ZANDEL_EVENT_FIELD_BOOL:
          value = field.number != 0;
          break;
        // Any other kind is read as text, and null text becomes a null string.
        default:
          value = textOf(field.text);
          break;
      }
      copied.fields.append({textOf(field.key), value});
    }
    QMetaObject::invokeMethod(
        notifier, [notifier, copied = std::move(copied)] { emit notifier->reported(copied); }, Qt::QueuedConnection);
  } catch (...) {
  }
}

}  // namespace zandel
