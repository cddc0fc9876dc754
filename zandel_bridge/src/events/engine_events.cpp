/*
 * Hands engine events to one process-wide sink, or queues them while none is set. A single mutex
 * guards the sink, the queue and the shutdown flag, and it stays held while the sink runs, so a
 * sink that calls back into this class would lock the same mutex twice.
 */
#include "events/engine_events.h"

#include <deque>
#include <mutex>

#include "wire/utf8.h"

namespace zandel::engine {
namespace {

constexpr std::size_t kMaxHeld = 200;

struct State {
  std::mutex mutex;
  EngineEvents::Sink sink;
  std::deque<EngineEvent> held;
  bool shutDown = false;
};

// Left alive at exit: engine threads may report while the process ends.
State& state() {
  static auto* shared = new State;
  return *shared;
}

// The application reads every text strictly; paths may hold any bytes.
void makeTextsValid(EngineEvent& event) {
  event.name = toValidUtf8(event.name);
  for (EventField& field : event.fields) {
    field.key = toValidUtf8(field.key);
    if (auto* text = std::get_if<std::string>(&field.value)) *text = toValidUtf8(*text);
  }
}

}  // namespace

void EngineEvents::report(EngineEvent event) noexcept {
  try {
    makeTextsValid(event);
    State& shared = state();
    std::lock_guard lock(shared.mutex);
    // Checked before the sink: after a shutdown, even a newly set sink receives nothing until
    // resetForTesting clears the flag.
    if (shared.shutDown) return;
    if (shared.sink) {
      shared.sink(event);
    } else if (shared.held.size() < kMaxHeld) {
      // A full queue keeps its oldest 200 events and drops the newcomer.
      shared.held.push_back(std::move(event));
    }
  } catch (...) {
    // Reporting must never take an operation down.
  }
}

void EngineEvents::report(std::string name, EventLevel level, std::vector<EventField> fields) noexcept {
  try {
    report(EngineEvent{std::move(name), level, std::move(fields)});
  } catch (...) {
  }
}

void EngineEvents::setSink(Sink sink) {
  State& shared = state();
  std::lock_guard lock(shared.mutex);
  shared.sink = std::move(sink);
  if (!shared.sink) return;
  while (!shared.held.empty()) {
    // The event leaves the queue before the sink sees it, so a sink that throws is not handed the
    // same event again.
    const EngineEvent event = std::move(shared.held.front());
    shared.held.pop_front();
    shared.sink(event);
  }
}

void EngineEvents::shutDown() {
  State& shared = state();
  std::lock_guard lock(shared.mutex);
  shared.shutDown = true;
  shared.sink = nullptr;
  shared.held.clear();
}

void EngineEvents::resetForTesting() {
  State& shared = state();
  std::lock_guard lock(shared.mutex);
  shared.sink = nullptr;
  shared.held.clear();
  shared.shutDown = false;
}

}  // namespace zandel::engine
