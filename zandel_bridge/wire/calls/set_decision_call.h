// setDecision: stores "keep" or "delete" for a photo, or clears it when absent.
#pragma once

#include "wire/engine_call.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace zandel {

struct SetDecisionCall : EngineCall<EngineFunction::setDecision> {
  struct Arguments {
    std::int64_t photoId = 0;
    std::optional<std::string> decision{};

    static constexpr auto fields() { return std::tuple{&Arguments::photoId, &Arguments::decision}; }
    bool operator==(const Arguments&) const = default;
  };
  using Result = void;
};

}  // namespace zandel
