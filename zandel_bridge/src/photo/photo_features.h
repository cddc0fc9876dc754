// What the engine measures once per photo and keeps in its feature cache, so
// that grouping and regrouping never decode again.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "photo/decoded_photo.h"

namespace zandel::engine {

// Raise when the measures change: cached features of an older version are
// measured again.
inline constexpr std::int32_t kFeatureVersion = 6;

// The centre view: the middle of the picture, which a slightly cropped copy
// shows whole.
inline constexpr double kCentreShare = 0.92;

// A rectangle of the working image.
struct PictureArea {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct PhotoFeatures {
  std::int64_t pixelWidth = 0;
  std::int64_t pixelHeight = 0;
  std::optional<std::int64_t> takenAt;
  std::optional<std::int32_t> takenMillis;  // the sub-seconds of takenAt, where the file has them
  bool hasCameraMetadata = false;
  std::uint32_t cameraKey = 0;  // make and model as one number; 0 when unknown
  // Variance of the Laplacian of the grey working image (0..255 levels, longest
  // side at most kWorkingSize, contrast stretched): ~15 is a smear, sharp
  // photos score in the hundreds. Ranks keepers (keeper_picker); the blur flag
  // goes by fineDetail (grouping/sharpness.h).
  double laplacianVariance = 0;
  // Fine detail of the picture's sharpest part (detailRatio): in focus, scenes
  // of every kind keep it above ~0.3, a blur or a shake takes it towards 0;
  // negative when the picture has too little structure to tell.
  double fineDetail = -1;
  // Share of horizontally adjacent pixels with exactly the same colour: flat
  // user-interface areas score high, camera noise keeps photos low.
  double flatShare = 0;
  // Distinct colours (5 bits per channel) per pixel of the working image.
  double colourVariety = 0;
  // Share of unequal neighbours that differ sharply (text, borders): high in
  // user interfaces, near zero in smooth renderings and gradients.
  double edgeShare = 0;
  // Long straight row and column edges between flat areas (window borders,
  // panels, buttons), as their length over width + height.
  double lineShare = 0;
  // Share of 8 x 8 cells holding text-like strokes on a flat background.
  double textShare = 0;
  // A panel along an edge of the picture (a task bar, a status bar): the flat
  // share of the band found, 0 without one.
  double panelShare = 0;
  // Share of pixels off edges that differ from the line through their
  // neighbours by a few levels: the grain of a camera's sensor and of
  // natural texture, which flat areas, gradients and drawn edges lack.
  double grainShare = 0;
  SoftwareKind software = SoftwareKind::unknown;
  // The picture lies in a plain frame; every measure here is of the picture
  // inside it.
  bool framed = false;
  // DCT hash of the grey image: bit i set when low-frequency coefficient i lies
  // above their median. Survives re-encoding, resizing and brightness changes.
  std::uint64_t perceptualHash = 0;
  std::uint64_t centreHash = 0;  // the same of the centre view
  // Grey 16x16 and colour 4x4 miniatures, compared for visual similarity.
  std::array<std::uint8_t, 256> grey16{};
  std::array<std::uint8_t, 256> centreGrey16{};
  std::array<std::uint8_t, 48> colour4{};
  // Grey 32x32 miniature of pictures that may be screens (no camera metadata,
  // some flat areas or straight edges; empty otherwise): tells a copy of a
  // screenshot from another screen of the same program, which the coarser
  // miniatures cannot.
  std::vector<std::uint8_t> grey32;
  // Derived, not stored: the cells of the miniatures ranked by brightness, for
  // comparisons blind to tone curves (brightness, contrast, clipping).
  std::array<std::uint8_t, 256> greyRanks{};
  std::array<std::uint8_t, 256> centreRanks{};

  // Fills the derived fields.
  void deriveRanks();

  // A fixed little-endian layout for the feature cache; nothing when the blob
  // is of another version or size.
  std::string serialize() const;
  static std::optional<PhotoFeatures> deserialize(const void* data, std::size_t size);
};

// Measures a decoded photo (status ok).
PhotoFeatures measurePhoto(const DecodedPhoto& photo);

// The measures behind the features, exposed for tests.
double laplacianVariance(const std::vector<float>& grey, int width, int height);
// The energy of the finest detail (the picture less its blur of one pixel)
// over that of coarser structure (between blurs of two and four pixels), in
// the tenth of 24-pixel blocks that keep the most, taken along each axis
// (the lower of the two); -1 without 4 blocks of structure along an axis.
double detailRatio(const std::vector<float>& grey, int width, int height);
std::uint64_t dctHash(const std::array<float, 1024>& grey32);
// The picture inside a plain frame (a border of one colour on every side, at
// least 1 % of the side deep), nothing without one.
std::optional<PictureArea> frameInside(const RgbImage& image);

}  // namespace zandel::engine
