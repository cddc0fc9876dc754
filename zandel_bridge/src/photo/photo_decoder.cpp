#include "photo/photo_decoder.h"

#include <new>
#include <string>
#include <utility>

#include "photo/coefficient_memory.h"
#include "photo/decode_failure.h"
#include "photo/image_library.h"
#include "photo/opened_photo.h"
#include "photo/raw_preview.h"
#include "photo/vips_decoder.h"

namespace zandel::engine {

void releaseDecoderMemory() {
  // libvips keeps nothing between photos: its operation cache is sized to
  // nothing when it starts (vips_cache_drop_all would tear the cache down for
  // good, as at shutdown).
  CoefficientMemory::instance().releaseFree();
}

DecodedPhoto decodePhoto(const std::filesystem::path& path, FileType type) {
  if (auto problem = imageLibraryProblem()) return failure(DecodeStatus::failed, std::move(*problem));
  try {
    const OpenedPhoto opened(path);
    if (!opened.ok()) return failure(DecodeStatus::failed, opened.why());
    return type == FileType::raw ? decodeRawPreview(opened.readPath()) : decodeWithVips(opened.readPath(), type);
  } catch (const std::bad_alloc&) {
    return failure(DecodeStatus::failed, "Not enough memory to decode the image");
  }
}

Bytes rawPreviewJpeg(const std::filesystem::path& path) {
  if (auto problem = imageLibraryProblem()) throw DeclaredError(*problem);
  const OpenedPhoto opened(path);
  if (!opened.ok()) throw DeclaredError(opened.why());
  return rawPreviewBytes(opened.readPath());
}

}  // namespace zandel::engine
