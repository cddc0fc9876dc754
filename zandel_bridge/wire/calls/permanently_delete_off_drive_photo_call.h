// permanentlyDeleteOffDrivePhoto: deletes a photo for good, keeping no copy,
// when its bytes are still those the scan hashed. Error: the engine's message.
#pragma once

#include "wire/engine_call.h"
#include "wire/scanned_photo_dto.h"

namespace zandel {

struct PermanentlyDeleteOffDrivePhotoCall
    : EngineCall<EngineFunction::permanentlyDeleteOffDrivePhoto, CallError::message> {
  using Arguments = ScannedPhotoDto;
  using Result = void;
};

}  // namespace zandel
