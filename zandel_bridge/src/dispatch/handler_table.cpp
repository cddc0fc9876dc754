#include "dispatch/handler_table.h"

#include "calls/engine_calls.h"

namespace zandel::engine {

void registerHandlers(Dispatcher& dispatcher) {
  // One line per call: dispatcher.add(<function number>, &<handler>);
  dispatcher.add(1, &countKeptPhotosCall);
  dispatcher.add(4, &extractRawPreviewCall);
  dispatcher.add(10, &reclusterPhotosCall);
  dispatcher.add(16, &resetKeptPhotosCall);
  dispatcher.add(19, &scanLibraryCall);
  dispatcher.add(20, &setDecisionCall);
}

}  // namespace zandel::engine
