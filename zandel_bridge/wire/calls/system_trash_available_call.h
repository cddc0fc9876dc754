// systemTrashAvailable: whether the operating system's trash takes the file.
// The one synchronous call; the engine answers any problem with false.
#pragma once

#include "wire/engine_call.h"

#include <string>
#include <tuple>

namespace zandel {

struct SystemTrashAvailableCall
    : EngineCall<EngineFunction::systemTrashAvailable, CallError::none, CallFraming::synchronous> {
  struct Arguments {
    std::string path{};  // UTF-8

    static constexpr auto fields() { return std::tuple{&Arguments::path}; }
    bool operator==(const Arguments&) const = default;
  };
  using Result = bool;
};

}  // namespace zandel
