// Tells screenshots from photos.
#pragma once

#include <string_view>

#include "photo/photo_features.h"

namespace zandel::engine {

// A screenshot is named like one by the systems that make them, or is a
// picture without camera metadata made mostly of flat areas in few colours
// (user interfaces), which camera noise never produces.
bool looksLikeScreenshot(const PhotoFeatures& features, std::string_view fileName);

}  // namespace zandel::engine
