// A restore needs a drive that is not connected.
#pragma once

#include <stdexcept>

namespace zandel {

class TrashDriveNotConnected : public std::runtime_error {
 public:
  TrashDriveNotConnected() : std::runtime_error("TrashDriveNotConnected") {}
};

}  // namespace zandel
