// The engine's side of the wire: call arguments as the engine reads them.
// Any bytes decode or fail with a decoding error.
#include <cstddef>
#include <cstdint>

#include "wire/calls/permanently_delete_off_drive_photo_call.h"
#include "wire/calls/recluster_photos_call.h"
#include "wire/calls/remove_trash_entries_call.h"
#include "wire/calls/scan_library_call.h"
#include "wire/calls/set_decision_call.h"
#include "wire/calls/trash_photo_call.h"
#include "wire/engine_wire_error.h"
#include "wire/engine_wire_reader.h"

// The first byte selects the call and the rest is its encoded arguments: a first byte of 8 gives 8
// % 6 = 2, the trash call.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zandel;
  if (size == 0) return 0;
  // An input of one byte leaves the reader an empty buffer, which tests arguments that end before
  // they begin.
  EngineWireReader reader(data + 1, size - 1);
  // Only the decoding error is an accepted outcome. Another exception type leaves this function
  // uncaught and so ends the run as a finding.
  try {
    switch (data[0] % 6) {
      case 0:
        readArguments<ScanLibraryCall>(reader);
        break;
      case 1:
        readArguments<ReclusterPhotosCall>(reader);
        break;
      case 2:
        readArguments<TrashPhotoCall>(reader);
        break;
      case 3:
        readArguments<RemoveTrashEntriesCall>(reader);
        break;
      case 4:
        readArguments<SetDecisionCall>(reader);
        break;
      default:
        readArguments<PermanentlyDeleteOffDrivePhotoCall>(reader);
        break;
    }
  } catch (const zandel::EngineWireError&) {
  }
  return 0;
}
