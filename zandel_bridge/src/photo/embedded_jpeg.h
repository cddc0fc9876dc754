// The largest JPEG stored inside a file that libraw cannot read or that has no
// preview libraw knows of (newer containers, cut-down files). The file is
// read through a small window: only the chosen JPEG is held in memory.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "photo/vips_image.h"

namespace zandel::engine {

struct EmbeddedJpeg {
  std::vector<char> bytes;  // the JPEG alone; the image below points into it
  ImagePtr image;
};

std::optional<EmbeddedJpeg> largestEmbeddedJpeg(const std::filesystem::path& path);

// Whether a preview is large enough to stand for the photo.
bool usablePreview(VipsImage* image);

}  // namespace zandel::engine
