#include "grouping/similarity.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace zandel::engine {

namespace {

// Correlation of two 16x16 grey miniatures; two flat images correlate when
// their levels agree.
double greyCorrelation(const std::array<std::uint8_t, 256>& a, const std::array<std::uint8_t, 256>& b) {
  double meanA = 0;
  double meanB = 0;
  for (std::size_t i = 0; i < 256; ++i) {
    meanA += a[i];
    meanB += b[i];
  }
  meanA /= 256;
  meanB /= 256;
  double cross = 0;
  double varianceA = 0;
  double varianceB = 0;
  for (std::size_t i = 0; i < 256; ++i) {
    const double x = a[i] - meanA;
    const double y = b[i] - meanB;
    cross += x * y;
    varianceA += x * x;
    varianceB += y * y;
  }
  constexpr double kFlat = 256 * 1.0;  // a standard deviation of 1 level
  if (varianceA < kFlat || varianceB < kFlat) {
    if (varianceA < kFlat && varianceB < kFlat) return std::max(0.0, 1.0 - std::abs(meanA - meanB) / 32.0);
    return 0;
  }
  return cross / std::sqrt(varianceA * varianceB);
}

constexpr int kMaxTiedCells = 64;

// The number of cells of the most common level.
int largestTie(const std::array<std::uint8_t, 256>& grey) {
  std::array<int, 256> counts{};
  int largest = 0;
  for (const auto level : grey) largest = std::max(largest, ++counts[level]);
  return largest;
}

// Mean difference of the chromaticity of the 4x4 colour cells (0..2): how far
// the colour layouts differ, whatever the brightness.
double colourDistance(const std::array<std::uint8_t, 48>& a, const std::array<std::uint8_t, 48>& b) {
  double total = 0;
  // An offset keeps near-black cells grey rather than letting their noise
  // decide their colour.
  constexpr double kOffset = 16.0;
  for (std::size_t cell = 0; cell < 16; ++cell) {
    const double sumA = 3 * kOffset + a[cell * 3] + a[cell * 3 + 1] + a[cell * 3 + 2];
    const double sumB = 3 * kOffset + b[cell * 3] + b[cell * 3 + 1] + b[cell * 3 + 2];
    for (std::size_t channel = 0; channel < 2; ++channel) {
      total += std::abs((a[cell * 3 + channel] + kOffset) / sumA - (b[cell * 3 + channel] + kOffset) / sumB);
    }
  }
  return total / 16;
}

}  // namespace

double hashDistance(std::uint64_t a, std::uint64_t b) { return std::popcount(a ^ b) / 64.0; }

double pictureDistance(const PhotoFeatures& a, const PhotoFeatures& b) {
  return std::min({hashDistance(a.perceptualHash, b.perceptualHash), hashDistance(a.centreHash, b.perceptualHash),
                   hashDistance(a.perceptualHash, b.centreHash)});
}

double visualSimilarity(const PhotoFeatures& a, const PhotoFeatures& b) {
  const auto structure = [](const std::array<std::uint8_t, 256>& greyA, const std::array<std::uint8_t, 256>& ranksA,
                            const std::array<std::uint8_t, 256>& greyB, const std::array<std::uint8_t, 256>& ranksB) {
    const double values = greyCorrelation(greyA, greyB);
    // Ranks say little when most cells share one level (a dark or blank
    // background): any two such pictures would rank alike.
    if (largestTie(greyA) > kMaxTiedCells || largestTie(greyB) > kMaxTiedCells) return values;
    return std::max(values, greyCorrelation(ranksA, ranksB));
  };
  const double correlation = std::max({0.0, structure(a.grey16, a.greyRanks, b.grey16, b.greyRanks),
                                       structure(a.centreGrey16, a.centreRanks, b.grey16, b.greyRanks),
                                       structure(a.grey16, a.greyRanks, b.centreGrey16, b.centreRanks)});
  const double colour = std::clamp(1.0 - 4.0 * colourDistance(a.colour4, b.colour4), 0.0, 1.0);
  const double similarity = correlation * (0.6 + 0.4 * colour);
  return std::isfinite(similarity) ? std::clamp(similarity, 0.0, 1.0) : 0.0;
}

bool isFlatPicture(const PhotoFeatures& features) {
  double mean = 0;
  for (const auto level : features.grey16) mean += level;
  mean /= 256;
  double variance = 0;
  for (const auto level : features.grey16) variance += (level - mean) * (level - mean);
  return variance < 256 * 1.0;  // the flat limit of the correlation above
}

bool sameLook(const PhotoFeatures& a, const PhotoFeatures& b) {
  return a.perceptualHash == b.perceptualHash && a.centreHash == b.centreHash && a.grey16 == b.grey16 &&
         a.centreGrey16 == b.centreGrey16 && a.colour4 == b.colour4;
}

}  // namespace zandel::engine
