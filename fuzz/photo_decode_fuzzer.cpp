// One photo's road through the engine: outside bytes as a file of each kind,
// decoded at reduced size and measured. Every file decodes or fails with a
// status; nothing crashes. The header reader that prices a decode reads them too.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "photo/decode_cost.h"
#include "photo/file_type.h"
#include "photo/photo_decoder.h"
#include "photo/photo_features.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path folder = [] {
    std::string made = (std::filesystem::temp_directory_path() / "zandel-fuzz-XXXXXX").string();
    if (::mkdtemp(made.data()) == nullptr) std::abort();
    return std::filesystem::path(made);
  }();
  if (size == 0) return 0;
  static constexpr const char* kNames[] = {"p.jpg", "p.png", "p.heic", "p.tif", "p.webp", "p.bmp", "p.dng"};
  const std::filesystem::path file = folder / kNames[data[0] % std::size(kNames)];
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  const auto type = zandel::engine::fileTypeOf(file);
  if (!type) std::abort();
  const zandel::engine::DecodedPhoto photo = zandel::engine::decodePhoto(file, *type);
  if (photo.status == zandel::engine::DecodeStatus::ok) (void)zandel::engine::measurePhoto(photo);
  (void)zandel::engine::expectedDecodeBytes(file, *type);
  return 0;
}
