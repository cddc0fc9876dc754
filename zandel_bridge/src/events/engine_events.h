// What the engine does to files and stores on its own (recovery, sweeps,
// stores kept aside) and the failures it cannot hand back to a caller: each
// reported once, for the application's log.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace zandel::engine {

enum class EventLevel { info = 0, warn = 1, error = 2 };

struct EventField {
  std::string key;
  std::variant<std::string, std::int64_t, bool> value;
};

struct EngineEvent {
  std::string name;  // snake_case, as the log writes event names
  EventLevel level = EventLevel::info;
  std::vector<EventField> fields;
};

class EngineEvents {
 public:
  // Where events go: the host's event function, or a test's collector.
  using Sink = std::function<void(const EngineEvent&)>;

  // Reports one event from any thread; never throws. Without a sink the
  // first events are held until one is set, so nothing done before the host
  // listens goes unreported.
  static void report(EngineEvent event) noexcept;
  static void report(std::string name, EventLevel level, std::vector<EventField> fields) noexcept;

  // Sets the sink (held events go to it at once, in order); an empty sink
  // holds events again. The sink is called under a lock: it must not report.
  static void setSink(Sink sink);

  // The host shut down: events are dropped from now on.
  static void shutDown();

  // Forgets the sink, the held events and a shutdown (tests).
  static void resetForTesting();
};

}  // namespace zandel::engine
