// The engine's calls and their handlers.
#pragma once

#include "dispatch/dispatcher.h"

namespace zandel::engine {

// Registers every handler; one line per call in handler_table.cpp.
void registerHandlers(Dispatcher& dispatcher);

}  // namespace zandel::engine
