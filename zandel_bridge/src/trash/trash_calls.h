// Handlers of the trash calls: each reads its wire arguments, asks the trash
// store of the engine's data folder and returns its wire result.
#pragma once

#include <span>

#include "dispatch/dispatcher.h"

namespace zandel::engine {

Bytes listTrashCall(std::span<const std::uint8_t> arguments, CallContext& context);                       // 8
Bytes permanentlyDeleteOffDrivePhotoCall(std::span<const std::uint8_t> arguments, CallContext& context);  // 9
Bytes removeTrashEntriesCall(std::span<const std::uint8_t> arguments, CallContext& context);              // 15
Bytes restoreFromTrashCall(std::span<const std::uint8_t> arguments, CallContext& context);                // 17
Bytes systemTrashAvailableCall(std::span<const std::uint8_t> arguments, CallContext& context);            // 21
Bytes trashPhotoCall(std::span<const std::uint8_t> arguments, CallContext& context);                      // 22

}  // namespace zandel::engine
