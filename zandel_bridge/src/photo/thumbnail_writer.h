// The small JPEG a scan keeps of each photo for the review.
#pragma once

#include <filesystem>

#include "photo/decoded_photo.h"

namespace zandel::engine {

// Writes `image` as a small JPEG thumbnail; false when it cannot be written.
bool writeThumbnail(const RgbImage& image, const std::filesystem::path& target);

}  // namespace zandel::engine
