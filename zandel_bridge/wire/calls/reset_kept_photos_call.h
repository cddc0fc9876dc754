// resetKeptPhotos: forgets every stored "keep" and answers how many it forgot.
#pragma once

#include "wire/engine_call.h"

#include <cstdint>

namespace zandel {

struct ResetKeptPhotosCall : EngineCall<EngineFunction::resetKeptPhotos> {
  using Arguments = NoArguments;
  using Result = std::int64_t;
};

}  // namespace zandel
