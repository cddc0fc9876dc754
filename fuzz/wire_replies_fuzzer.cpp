// The application's side of the wire: replies and scan events as the
// application reads them. Any bytes decode or fail with a decoding error.
#include <cstddef>
#include <cstdint>

#include "wire/engine_wire_error.h"
#include "wire/engine_wire_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using zandel::EngineWireReader;
  if (size == 0) return 0;
  EngineWireReader reader(data + 1, size - 1);
  try {
    switch (data[0] % 7) {
      case 0:
        reader.readScanEvent();
        break;
      case 1:
        reader.readRegroupResult();
        break;
      case 2:
        reader.readTrashEntryList();
        break;
      case 3:
        reader.readTrashedPhoto();
        break;
      case 4:
        reader.readTrashRestoreOutcome();
        break;
      case 5:
        reader.readBytes();
        break;
      default:
        reader.readI64();
        reader.readBool();
        break;
    }
  } catch (const zandel::EngineWireError&) {
  }
  return 0;
}
