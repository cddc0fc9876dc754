// Handlers of the engine calls other than the trash: scan, regroup, decisions
// and RAW previews. Each reads its wire arguments and returns its wire result.
#pragma once

#include <span>

#include "dispatch/dispatcher.h"

namespace zandel::engine {

Bytes countKeptPhotosCall(std::span<const std::uint8_t> arguments, CallContext& context);    // 1
Bytes extractRawPreviewCall(std::span<const std::uint8_t> arguments, CallContext& context);  // 4
Bytes reclusterPhotosCall(std::span<const std::uint8_t> arguments, CallContext& context);    // 10
Bytes resetKeptPhotosCall(std::span<const std::uint8_t> arguments, CallContext& context);    // 16
Bytes scanLibraryCall(std::span<const std::uint8_t> arguments, CallContext& context);        // 19
Bytes setDecisionCall(std::span<const std::uint8_t> arguments, CallContext& context);        // 20

}  // namespace zandel::engine
