// extractRawPreviewBytes: the preview image a camera stored inside a RAW file.
// Error: the engine's message.
#pragma once

#include "wire/engine_call.h"

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace zandel {

struct ExtractRawPreviewBytesCall : EngineCall<EngineFunction::extractRawPreviewBytes, CallError::message> {
  struct Arguments {
    std::string path{};  // the RAW file, UTF-8

    static constexpr auto fields() { return std::tuple{&Arguments::path}; }
    bool operator==(const Arguments&) const = default;
  };
  using Result = std::vector<std::uint8_t>;
};

}  // namespace zandel
