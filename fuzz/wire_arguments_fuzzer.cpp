// The engine's side of the wire: call arguments as the engine reads them.
// Any bytes decode or fail with a decoding error.
#include <cstddef>
#include <cstdint>

#include "wire/engine_wire_error.h"
#include "wire/engine_wire_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using zandel::EngineWireReader;
  if (size == 0) return 0;
  EngineWireReader reader(data + 1, size - 1);
  try {
    switch (data[0] % 6) {
      case 0:  // scanLibrary
        reader.readScanRootList();
        reader.readScanOptions();
        reader.readString();
        break;
      case 1:  // reclusterPhotos
        reader.readI64List();
        reader.readScanRootList();
        reader.readScanOptions();
        break;
      case 2:  // trashPhoto
        reader.readString();
        reader.readOptionalString();
        reader.readOptionalI64();
        reader.readBool();
        break;
      case 3:  // removeTrashEntries
        reader.readStringList();
        break;
      case 4:  // setDecision
        reader.readI64();
        reader.readOptionalString();
        break;
      default:  // permanentlyDeleteOffDrivePhoto
        reader.readString();
        reader.readOptionalString();
        reader.readOptionalI64();
        break;
    }
  } catch (const zandel::EngineWireError&) {
  }
  return 0;
}
