#include "dispatch/handler_table.h"

namespace zandel::engine {

void registerHandlers(Dispatcher& dispatcher) {
  // One line per call: dispatcher.add(<function number>, &<handler>);
  (void)dispatcher;
}

}  // namespace zandel::engine
