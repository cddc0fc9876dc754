/*
 * Forwards each event the engine reports to the diagnostics log. The connection is made while a
 * function-local static initialises, so repeated or concurrent calls connect once.
 */
#include "services/diagnostics/engine_event_log.h"

#include "services/diagnostics/diagnostics_log.h"
#include "src/engine/engine_events.h"

namespace zandel {

void logEngineEvents() {
  static const bool connected = [] {
    QObject::connect(
        &EngineEvents::instance(), &EngineEvents::reported, &EngineEvents::instance(),
        [](const EngineEvent& event) { DiagnosticsLog::instance().event(event.name, event.fields, event.level); });
    return true;
  }();
  (void)connected;
}

}  // namespace zandel
