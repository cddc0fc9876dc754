#include "photo/photo_features.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace zandel::engine {

namespace {

std::vector<float> toGrey(const RgbImage& image) {
  std::vector<float> grey(static_cast<std::size_t>(image.width) * image.height);
  const std::uint8_t* p = image.pixels.data();
  for (float& value : grey) {
    value = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
    p += 3;
  }
  return grey;
}

// Cell of each pixel along one axis of an n-cell grid (by pixel centre).
std::vector<int> cellsAlong(int length, int n) {
  std::vector<int> cells(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i) {
    cells[i] = std::min(n - 1, static_cast<int>((static_cast<std::int64_t>(i) * 2 + 1) * n / (2 * length)));
  }
  return cells;
}

// Averages the pixels of each cell of an n x n grid over the image; empty
// cells (images smaller than the grid) take the nearest pixel.
template <int Channels, class T>
std::vector<float> gridMeans(const T* values, int width, int height, int n) {
  const std::vector<int> columns = cellsAlong(width, n);
  const std::vector<int> rows = cellsAlong(height, n);
  std::vector<float> sums(static_cast<std::size_t>(n) * n * Channels, 0.0f);
  std::vector<int> counts(static_cast<std::size_t>(n) * n, 0);
  std::vector<float> rowSums(static_cast<std::size_t>(n) * Channels);
  std::vector<int> rowCounts(static_cast<std::size_t>(n));
  for (int y = 0; y < height; ++y) {
    std::fill(rowSums.begin(), rowSums.end(), 0.0f);
    std::fill(rowCounts.begin(), rowCounts.end(), 0);
    const T* row = values + static_cast<std::size_t>(y) * width * Channels;
    for (int x = 0; x < width; ++x) {
      float* cell = rowSums.data() + columns[x] * Channels;
      for (int c = 0; c < Channels; ++c) cell[c] += static_cast<float>(row[x * Channels + c]);
      ++rowCounts[columns[x]];
    }
    const std::size_t base = static_cast<std::size_t>(rows[y]) * n;
    for (int cx = 0; cx < n; ++cx) {
      for (int c = 0; c < Channels; ++c) sums[(base + cx) * Channels + c] += rowSums[cx * Channels + c];
      counts[base + cx] += rowCounts[cx];
    }
  }
  std::vector<float> means(sums.size());
  for (int cy = 0; cy < n; ++cy) {
    for (int cx = 0; cx < n; ++cx) {
      const std::size_t cell = static_cast<std::size_t>(cy) * n + cx;
      for (int c = 0; c < Channels; ++c) {
        if (counts[cell] > 0) {
          means[cell * Channels + c] = sums[cell * Channels + c] / static_cast<float>(counts[cell]);
        } else {
          const int x = std::min(width - 1, cx * width / n);
          const int y = std::min(height - 1, cy * height / n);
          means[cell * Channels + c] =
              static_cast<float>(values[(static_cast<std::size_t>(y) * width + x) * Channels + c]);
        }
      }
    }
  }
  return means;
}

std::uint8_t toByte(float value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

template <class T>
void put(std::string& out, T value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

template <class T>
T take(const unsigned char*& in) {
  T value;
  std::memcpy(&value, in, sizeof(T));
  in += sizeof(T);
  return value;
}

constexpr std::size_t kBlobSize = 4 + 8 + 8 + 1 + 8 + 2 + 4 + 8 + 8 + 8 + 8 + 8 + 8 + 256 + 256 + 48;

void rank(const std::array<std::uint8_t, 256>& values, std::array<std::uint8_t, 256>& ranks) {
  std::array<int, 256> counts{};
  for (const auto v : values) ++counts[v];
  // Tied cells share the middle of their ranks.
  std::array<int, 256> middle{};
  int below = 0;
  for (int level = 0; level < 256; ++level) {
    middle[level] = below + (counts[level] - 1) / 2;
    below += counts[level];
  }
  for (std::size_t i = 0; i < 256; ++i) ranks[i] = static_cast<std::uint8_t>(std::clamp(middle[values[i]], 0, 255));
}

// A soft, low-contrast scene (fog, dusk) is not a blurred one: the blur measure
// is taken as if the 1st to 99th percentile of grey levels spanned the full
// range, boosting contrast at most threefold so noise in flat images stays low.
double contrastGainSquared(const std::vector<float>& grey) {
  if (grey.empty()) return 1.0;
  std::array<std::size_t, 256> histogram{};
  for (float value : grey) ++histogram[static_cast<std::size_t>(std::clamp(value, 0.0f, 255.0f))];
  const std::size_t cut = grey.size() / 100;
  std::size_t seen = 0;
  int low = 0;
  while (low < 255 && seen + histogram[low] <= cut) seen += histogram[low++];
  seen = 0;
  int high = 255;
  while (high > 0 && seen + histogram[high] <= cut) seen += histogram[high--];
  const double gain = std::clamp(255.0 / std::max(1, high - low), 1.0, 3.0);
  return gain * gain;
}

}  // namespace

double laplacianVariance(const std::vector<float>& grey, int width, int height) {
  if (width < 3 || height < 3) return 0;
  double sum = 0;
  double sumSquares = 0;
  for (int y = 1; y < height - 1; ++y) {
    const float* row = grey.data() + static_cast<std::size_t>(y) * width;
    for (int x = 1; x < width - 1; ++x) {
      const double laplacian = row[x - 1] + row[x + 1] + row[x - width] + row[x + width] - 4.0 * row[x];
      sum += laplacian;
      sumSquares += laplacian * laplacian;
    }
  }
  const double count = static_cast<double>(width - 2) * (height - 2);
  const double mean = sum / count;
  return std::max(0.0, sumSquares / count - mean * mean);
}

std::uint64_t dctHash(const std::array<float, 1024>& grey32) {
  static const auto cosines = [] {
    std::array<double, 9 * 32> table{};
    for (int u = 0; u < 9; ++u) {
      for (int x = 0; x < 32; ++x) table[u * 32 + x] = std::cos((2 * x + 1) * u * std::numbers::pi / 64.0);
    }
    return table;
  }();
  // Rows first: coefficients 1..8 of every row, then of every column of those.
  std::array<double, 32 * 8> rows{};
  for (int y = 0; y < 32; ++y) {
    for (int u = 1; u <= 8; ++u) {
      double sum = 0;
      for (int x = 0; x < 32; ++x) sum += grey32[y * 32 + x] * cosines[u * 32 + x];
      rows[y * 8 + (u - 1)] = sum;
    }
  }
  std::array<double, 64> coefficients{};
  for (int v = 1; v <= 8; ++v) {
    for (int u = 0; u < 8; ++u) {
      double sum = 0;
      for (int y = 0; y < 32; ++y) sum += rows[y * 8 + u] * cosines[v * 32 + y];
      coefficients[(v - 1) * 8 + u] = sum;
    }
  }
  auto sorted = coefficients;
  std::nth_element(sorted.begin(), sorted.begin() + 32, sorted.end());
  const double median = sorted[32];
  std::uint64_t hash = 0;
  for (int i = 0; i < 64; ++i) {
    if (coefficients[i] > median) hash |= std::uint64_t{1} << i;
  }
  return hash;
}

PhotoFeatures measurePhoto(const DecodedPhoto& photo) {
  PhotoFeatures features;
  features.pixelWidth = photo.pixelWidth;
  features.pixelHeight = photo.pixelHeight;
  features.takenAt = photo.takenAt;
  if (photo.takenAt) features.takenMillis = photo.takenMillis;
  features.hasCameraMetadata = photo.hasCameraMetadata;
  features.cameraKey = photo.cameraKey;
  const RgbImage& image = photo.image;
  if (image.width <= 0 || image.height <= 0) return features;

  const std::vector<float> grey = toGrey(image);
  features.blurVariance = laplacianVariance(grey, image.width, image.height) * contrastGainSquared(grey);

  std::size_t equalPairs = 0;
  std::size_t sharpPairs = 0;
  std::vector<std::uint8_t> seen(1 << 15, 0);
  std::size_t distinct = 0;
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.width * 3;
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = row + x * 3;
      const int key = ((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3);
      distinct += seen[key] == 0;
      seen[key] = 1;
      if (x > 0) {
        if (p[0] == p[-3] && p[1] == p[-2] && p[2] == p[-1]) {
          ++equalPairs;
        } else {
          const float* g = grey.data() + static_cast<std::size_t>(y) * image.width + x;
          sharpPairs += std::abs(g[0] - g[-1]) >= 24.0f;
        }
      }
    }
  }
  const double pixels = static_cast<double>(image.width) * image.height;
  const double pairs = static_cast<double>(image.width - 1) * image.height;
  features.flatShare = pairs > 0 ? static_cast<double>(equalPairs) / pairs : 0.0;
  features.colourVariety = static_cast<double>(distinct) / pixels;
  const double unequal = pairs - static_cast<double>(equalPairs);
  features.edgeShare = unequal > 0 ? static_cast<double>(sharpPairs) / unequal : 0.0;

  const std::vector<float> grey32 = gridMeans<1>(grey.data(), image.width, image.height, 32);
  std::array<float, 1024> block{};
  std::copy(grey32.begin(), grey32.end(), block.begin());
  features.perceptualHash = dctHash(block);

  const std::vector<float> grey16 = gridMeans<1>(grey.data(), image.width, image.height, 16);
  for (std::size_t i = 0; i < 256; ++i) features.grey16[i] = toByte(grey16[i]);

  const int centreWidth = std::max(1, static_cast<int>(std::lround(image.width * kCentreShare)));
  const int centreHeight = std::max(1, static_cast<int>(std::lround(image.height * kCentreShare)));
  const int left = (image.width - centreWidth) / 2;
  const int top = (image.height - centreHeight) / 2;
  std::vector<float> centre(static_cast<std::size_t>(centreWidth) * centreHeight);
  for (int y = 0; y < centreHeight; ++y) {
    std::copy_n(grey.data() + static_cast<std::size_t>(y + top) * image.width + left, centreWidth,
                centre.data() + static_cast<std::size_t>(y) * centreWidth);
  }
  const std::vector<float> centre32 = gridMeans<1>(centre.data(), centreWidth, centreHeight, 32);
  std::copy(centre32.begin(), centre32.end(), block.begin());
  features.centreHash = dctHash(block);
  const std::vector<float> centre16 = gridMeans<1>(centre.data(), centreWidth, centreHeight, 16);
  for (std::size_t i = 0; i < 256; ++i) features.centreGrey16[i] = toByte(centre16[i]);

  const std::vector<float> colour4 = gridMeans<3>(image.pixels.data(), image.width, image.height, 4);
  for (std::size_t i = 0; i < 48; ++i) features.colour4[i] = toByte(colour4[i]);
  features.deriveRanks();
  return features;
}

void PhotoFeatures::deriveRanks() {
  rank(grey16, greyRanks);
  rank(centreGrey16, centreRanks);
}

std::string PhotoFeatures::serialize() const {
  std::string out;
  out.reserve(kBlobSize);
  put<std::int32_t>(out, kFeatureVersion);
  put<std::int64_t>(out, pixelWidth);
  put<std::int64_t>(out, pixelHeight);
  put<std::uint8_t>(out,
                    static_cast<std::uint8_t>((takenAt ? 1 : 0) | (hasCameraMetadata ? 2 : 0) | (takenMillis ? 4 : 0)));
  put<std::int64_t>(out, takenAt.value_or(0));
  put<std::int16_t>(out, static_cast<std::int16_t>(takenMillis.value_or(0)));
  put<std::uint32_t>(out, cameraKey);
  put<double>(out, blurVariance);
  put<double>(out, flatShare);
  put<double>(out, colourVariety);
  put<double>(out, edgeShare);
  put<std::uint64_t>(out, perceptualHash);
  put<std::uint64_t>(out, centreHash);
  out.append(reinterpret_cast<const char*>(grey16.data()), grey16.size());
  out.append(reinterpret_cast<const char*>(centreGrey16.data()), centreGrey16.size());
  out.append(reinterpret_cast<const char*>(colour4.data()), colour4.size());
  return out;
}

std::optional<PhotoFeatures> PhotoFeatures::deserialize(const void* data, std::size_t size) {
  if (data == nullptr || size != kBlobSize) return std::nullopt;
  const auto* in = static_cast<const unsigned char*>(data);
  if (take<std::int32_t>(in) != kFeatureVersion) return std::nullopt;
  PhotoFeatures features;
  features.pixelWidth = take<std::int64_t>(in);
  features.pixelHeight = take<std::int64_t>(in);
  const auto flags = take<std::uint8_t>(in);
  const auto taken = take<std::int64_t>(in);
  const auto millis = take<std::int16_t>(in);
  features.cameraKey = take<std::uint32_t>(in);
  if (flags & 1) features.takenAt = taken;
  if ((flags & 1) && (flags & 4) && millis >= 0 && millis < 1000) features.takenMillis = millis;
  features.hasCameraMetadata = (flags & 2) != 0;
  features.blurVariance = take<double>(in);
  features.flatShare = take<double>(in);
  features.colourVariety = take<double>(in);
  features.edgeShare = take<double>(in);
  features.perceptualHash = take<std::uint64_t>(in);
  features.centreHash = take<std::uint64_t>(in);
  if (!std::isfinite(features.blurVariance) || !std::isfinite(features.flatShare) ||
      !std::isfinite(features.colourVariety) || !std::isfinite(features.edgeShare)) {
    return std::nullopt;
  }
  std::memcpy(features.grey16.data(), in, 256);
  in += 256;
  std::memcpy(features.centreGrey16.data(), in, 256);
  in += 256;
  std::memcpy(features.colour4.data(), in, 48);
  features.deriveRanks();
  return features;
}

}  // namespace zandel::engine
