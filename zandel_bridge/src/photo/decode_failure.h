// How a decode that failed is told: a status and a message for the person.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "photo/decoded_photo.h"

namespace zandel::engine {

inline constexpr const char* kDamaged = "The image data is damaged or incomplete";

inline DecodedPhoto failure(DecodeStatus status, std::string message) {
  DecodedPhoto photo;
  photo.status = status;
  photo.message = std::move(message);
  return photo;
}

inline std::string megapixelsMessage(std::int64_t pixels) {
  return "The image is too large to analyse (" + std::to_string(pixels / 1'000'000) + " megapixels)";
}

}  // namespace zandel::engine
