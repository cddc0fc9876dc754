// EXIF reading as the photo details do it: any file's bytes give tags or
// none; nothing crashes.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "services/photos/exif_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const zandel::ExifTags tags = zandel::ExifTags::read(bytes);
  // Orientation, make, model, date, exposure, f-number, ISO, focal length, size.
  for (const quint16 tag : {0x0112, 0x010F, 0x0110, 0x0132, 0x829A, 0x829D, 0x8827, 0x920A, 0xA002, 0xA003, 0x9003}) {
    for (const auto directory : {zandel::ExifDirectory::primaryImage, zandel::ExifDirectory::exif}) {
      (void)tags.text(directory, tag);
      (void)tags.firstInteger(directory, tag);
    }
  }
  return 0;
}
