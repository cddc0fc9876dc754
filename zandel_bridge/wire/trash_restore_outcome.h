// The engine's answer to restoring a trash entry. Travels as its position.
#pragma once

#include <cstdint>

namespace zandel {

enum class TrashRestoreOutcome : std::int32_t {
  restored = 0,
  gone = 1,               // the trashed file no longer exists
  driveNotConnected = 2,  // the drive that holds it is not connected
};

}  // namespace zandel
