// The engine's calls by function number.
#pragma once

#include "dispatch/dispatcher.h"

namespace zandel::engine {

// Registers every handler; one line per function number in handler_table.cpp.
void registerHandlers(Dispatcher& dispatcher);

}  // namespace zandel::engine
