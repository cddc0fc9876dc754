// Where the engine's events reach the application: the host's event function
// handed to the engine with the host interface, and a notifier on the UI
// thread that announces each event there, in the order the engine reported
// them from any one thread.
#pragma once

#include "src/engine/engine_event.h"
#include "zandel_bridge.h"

#include <QObject>

namespace zandel {

class EngineEvents : public QObject {
  Q_OBJECT

 public:
  // The notifier, made on first use on the thread that asks (the UI thread:
  // the bridge asks before it hands the event function over). Never
  // destroyed: engine threads may report while the process ends.
  static EngineEvents& instance();

  // The host's event function. Any thread; copies the event and queues it to
  // the notifier's thread; drops it when there is no notifier yet.
  static void receive(const ZandelEvent* event);

 signals:
  void reported(const zandel::EngineEvent& event);

 private:
  EngineEvents() = default;
};

}  // namespace zandel
