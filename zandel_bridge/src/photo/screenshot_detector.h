// Tells screenshots from photos and artwork.
#pragma once

#include <cstdint>
#include <string_view>

#include "photo/decoded_photo.h"
#include "photo/file_type.h"
#include "photo/photo_features.h"

namespace zandel::engine {

// What a program name or metadata text says about the file's maker: a
// screen-capture tool (or a screenshot mark), a painting or editing program,
// or nothing known.
SoftwareKind softwareKindOf(std::string_view text);

// Whether a picture has the pixel size of a common screen (desktop, laptop,
// tablet or phone, either way round), at 1x or a common scale factor.
bool isScreenSize(std::int64_t width, std::int64_t height);

// Whether a picture has the shape of a camera's frame and no screen's size:
// 4:3 or 3:2 either way round, at least 960 pixels on the short side.
bool isCameraSize(std::int64_t width, std::int64_t height);

// The evidence that a picture is a screenshot, weighed together: positive
// says screenshot (log-odds). Camera metadata rules it out, then a screenshot
// tool's name in the file name or in the metadata settles it; otherwise flat
// areas, straight edges between them, text-like strokes, a panel along an edge
// and razor-sharp edges speak for a screenshot, and grain, a camera frame's
// shape and soft or varied pictures against it. A screen's pixel size or a
// lossless file only tips a picture that lies near the line without it.
double screenshotEvidence(const PhotoFeatures& features, FileType type, std::string_view fileName);

// The evidence of a verdict that no measure changes: a screenshot tool's
// name says screenshot, camera metadata photo.
inline constexpr double kSettledEvidence = 10.0;

}  // namespace zandel::engine
