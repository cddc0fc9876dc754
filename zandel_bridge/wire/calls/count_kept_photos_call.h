// countKeptPhotos: how many photos the engine remembers as kept.
#pragma once

#include "wire/engine_call.h"

#include <cstdint>

namespace zandel {

struct CountKeptPhotosCall : EngineCall<EngineFunction::countKeptPhotos> {
  using Arguments = NoArguments;
  using Result = std::int64_t;
};

}  // namespace zandel
