// reclusterPhotos: regroups photos of an earlier scan of the roots with other
// options, from their stored measures.
#pragma once

#include "wire/engine_call.h"
#include "wire/regroup_result_dto.h"
#include "wire/scan_options_dto.h"
#include "wire/scan_root_dto.h"

#include <cstdint>
#include <tuple>
#include <vector>

namespace zandel {

struct ReclusterPhotosCall : EngineCall<EngineFunction::reclusterPhotos> {
  struct Arguments {
    std::vector<std::int64_t> photoIds{};
    std::vector<ScanRootDto> roots{};
    ScanOptionsDto options{};

    static constexpr auto fields() { return std::tuple{&Arguments::photoIds, &Arguments::roots, &Arguments::options}; }
    bool operator==(const Arguments&) const = default;
  };
  using Result = RegroupResultDto;
};

}  // namespace zandel
