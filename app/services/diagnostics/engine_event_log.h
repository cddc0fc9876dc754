// The engine's events in the diagnostics log, where a supporter reads them:
// each under the engine's own name, level and fields.
#pragma once

namespace zandel {

// Connects the engine's event notifier to the log, once per process; later
// calls do nothing. Events are written as they reach the UI thread.
void logEngineEvents();

}  // namespace zandel
