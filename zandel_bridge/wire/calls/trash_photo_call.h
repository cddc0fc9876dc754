// trashPhoto: moves a photo, as its scan saw it, to the operating system's
// trash when that is preferred and takes it, else into the application's own.
// Error: the engine's message.
#pragma once

#include "wire/engine_call.h"
#include "wire/scanned_photo_dto.h"
#include "wire/trashed_photo_dto.h"

#include <tuple>

namespace zandel {

struct TrashPhotoCall : EngineCall<EngineFunction::trashPhoto, CallError::message> {
  struct Arguments {
    ScannedPhotoDto photo{};
    bool preferSystemTrash = false;

    static constexpr auto fields() { return std::tuple{&Arguments::photo, &Arguments::preferSystemTrash}; }
    bool operator==(const Arguments&) const = default;
  };
  using Result = TrashedPhotoDto;
};

}  // namespace zandel
