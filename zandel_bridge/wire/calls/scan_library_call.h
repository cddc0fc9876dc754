// scanLibrary: scans the roots with the options. The engine posts the scan's
// events to the stream port the arguments name (ok replies, a declared error
// that ends the stream, or code 2 at its end); the call's own reply is empty.
#pragma once

#include "wire/engine_call.h"
#include "wire/scan_event_dto.h"
#include "wire/scan_options_dto.h"
#include "wire/scan_root_dto.h"

#include <string>
#include <tuple>
#include <vector>

namespace zandel {

struct ScanLibraryCall : EngineCall<EngineFunction::scanLibrary, CallError::none, CallFraming::stream> {
  struct Arguments {
    std::vector<ScanRootDto> roots{};
    ScanOptionsDto options{};
    // The stream's port number in decimal digits; the framing fills it in.
    std::string streamPort{};

    static constexpr auto fields() {
      return std::tuple{&Arguments::roots, &Arguments::options, &Arguments::streamPort};
    }
    bool operator==(const Arguments&) const = default;
  };
  using Result = void;
  using Event = ScanEventDto;
};

}  // namespace zandel
