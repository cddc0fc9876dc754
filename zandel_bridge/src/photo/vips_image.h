// libvips images as the decoders hold them, turned into the engine's own
// pixels and metadata.
#pragma once

#include <vips/vips.h>

#include <cstdint>
#include <memory>
#include <string_view>

#include "photo/decoded_photo.h"

namespace zandel::engine {

struct ObjectUnref {
  void operator()(void* object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
using ImagePtr = std::unique_ptr<VipsImage, ObjectUnref>;

struct GFree {
  void operator()(void* memory) const { g_free(memory); }
};

// Error text from libvips is global and shared between threads, so the
// engine reports its own messages and only drops libvips' text.
inline void forgetLibraryErrors() { vips_error_clear(); }

// FNV-1a of make and model: bursts come from one camera.
std::uint32_t cameraKeyOf(std::string_view make, std::string_view model);

// The capture time, camera and (for what no camera made) the program that
// made it, from the image's metadata.
void readMetadata(VipsImage* header, DecodedPhoto& photo);

// Turns any decoded image into 8-bit sRGB without alpha (flattened on white).
bool toRgb(VipsImage* in, RgbImage& out);

}  // namespace zandel::engine
