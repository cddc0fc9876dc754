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

constexpr std::size_t kBlobSize = 4 + 8 + 8 + 1 + 8 + 2 + 4 + 8 + 8 + 8 + 8 + 8 + 8 + 256 + 256 + 48 + 5 * 8 + 1;
constexpr std::size_t kGrey32Size = 1024;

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

double detailRatio(const std::vector<float>& grey, int width, int height) {
  constexpr int kBlock = 24;
  constexpr int kMargin = 8;
  const int blocksX = (width - 2 * kMargin) / kBlock;
  const int blocksY = (height - 2 * kMargin) / kBlock;
  if (blocksX < 2 || blocksY < 2) return -1;
  // Along each axis: the finest detail (a pixel against the mean of it and
  // its two neighbours) against coarser structure (the mean of 9 pixels
  // against that of 17). In focus, natural scenes of every kind keep them in a similar
  // ratio; a blur removes the fine band first, a shake along one axis only
  // there. Running sums keep it a few operations per pixel.
  std::vector<double> fine(static_cast<std::size_t>(blocksX) * blocksY * 2, 0.0);
  std::vector<double> coarse(fine.size(), 0.0);
  const auto add = [&](int x, int y, int axis, double f, double c) {
    const std::size_t block =
        (static_cast<std::size_t>((y - kMargin) / kBlock) * blocksX + (x - kMargin) / kBlock) * 2 + axis;
    fine[block] += f * f;
    coarse[block] += c * c;
  };
  const int right = kMargin + blocksX * kBlock;
  const int bottom = kMargin + blocksY * kBlock;
  // Along rows: running sums of each row.
  std::vector<double> sums(static_cast<std::size_t>(width) + 1);
  for (int y = kMargin; y < bottom; ++y) {
    const float* row = grey.data() + static_cast<std::size_t>(y) * width;
    sums[0] = 0;
    for (int x = 0; x < width; ++x) sums[x + 1] = sums[x] + row[x];
    for (int x = kMargin; x < right; ++x) {
      const double f = row[x] - (sums[x + 2] - sums[x - 1]) / 3.0;
      const double c = (sums[x + 5] - sums[x - 4]) / 9.0 - (sums[x + 9] - sums[x - 8]) / 17.0;
      add(x, y, 0, f, c);
    }
  }
  // Along columns: running sums down every column at once, row by row.
  std::vector<double> down(static_cast<std::size_t>(height + 1) * width, 0.0);
  for (int y = 0; y < height; ++y) {
    const float* row = grey.data() + static_cast<std::size_t>(y) * width;
    const double* above = down.data() + static_cast<std::size_t>(y) * width;
    double* below = down.data() + static_cast<std::size_t>(y + 1) * width;
    for (int x = 0; x < width; ++x) below[x] = above[x] + row[x];
  }
  const auto column = [&](int y, int x) { return down[static_cast<std::size_t>(y) * width + x]; };
  for (int y = kMargin; y < bottom; ++y) {
    const float* row = grey.data() + static_cast<std::size_t>(y) * width;
    for (int x = kMargin; x < right; ++x) {
      const double f = row[x] - (column(y + 2, x) - column(y - 1, x)) / 3.0;
      const double c = (column(y + 5, x) - column(y - 4, x)) / 9.0 - (column(y + 9, x) - column(y - 8, x)) / 17.0;
      add(x, y, 1, f, c);
    }
  }
  // Per axis, over the blocks with structure along it (a coarse band above
  // about a level), the sharpest part of the picture: the tenth of those
  // blocks with the most fine detail; the lower of the two axes.
  constexpr double kStructure = 1.0 * kBlock * kBlock;
  double result = -1;
  std::vector<double> ratios;
  for (std::size_t axis = 0; axis < 2; ++axis) {
    ratios.clear();
    for (std::size_t b = axis; b < fine.size(); b += 2) {
      if (coarse[b] >= kStructure) ratios.push_back(fine[b] / coarse[b]);
    }
    if (ratios.size() < 4) continue;
    const auto top = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() * 9 / 10);
    std::nth_element(ratios.begin(), top, ratios.end());
    result = result < 0 ? *top : std::min(result, *top);
  }
  return result;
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

namespace {

// Grey levels within which two neighbours count as one flat colour, so that a
// re-saved JPEG keeps its flat areas.
constexpr int kNearFlat = 3;

bool nearlyEqual(const std::uint8_t* a, const std::uint8_t* b) {
  return std::abs(a[0] - b[0]) <= kNearFlat && std::abs(a[1] - b[1]) <= kNearFlat && std::abs(a[2] - b[2]) <= kNearFlat;
}

// Long straight edges along the rows and columns between two flat areas
// (window borders, panels, buttons), as their length over width + height.
double straightLineShare(const RgbImage& image, const std::vector<float>& grey) {
  const int w = image.width;
  const int h = image.height;
  const auto px = [&](int x, int y) { return image.pixels.data() + (static_cast<std::size_t>(y) * w + x) * 3; };
  const auto g = [&](int x, int y) { return grey[static_cast<std::size_t>(y) * w + x]; };
  const int minRun = std::max(12, std::max(w, h) / 24);
  // The length of the runs of at least `minRun` edges along `lines` lines of
  // `length` pixels; `edgeAt(line, i)` says whether pixel i of a line is one.
  const auto runsAlong = [minRun](int lines, int length, const auto& edgeAt) {
    double sum = 0;
    for (int line = 0; line < lines; ++line) {
      int run = 0;
      for (int i = 1; i < length; ++i) {
        if (edgeAt(line, i)) {
          ++run;
        } else {
          if (run >= minRun) sum += run;
          run = 0;
        }
      }
      if (run >= minRun) sum += run;
    }
    return sum;
  };
  // Between rows y and y + 1, then between columns x and x + 1.
  const double total = runsAlong(h - 1, w,
                                 [&](int y, int x) {
                                   return std::abs(g(x, y) - g(x, y + 1)) >= 12.0f &&
                                          nearlyEqual(px(x, y), px(x - 1, y)) &&
                                          nearlyEqual(px(x, y + 1), px(x - 1, y + 1));
                                 }) +
                       runsAlong(w - 1, h, [&](int x, int y) {
                         return std::abs(g(x, y) - g(x + 1, y)) >= 12.0f && nearlyEqual(px(x, y), px(x, y - 1)) &&
                                nearlyEqual(px(x + 1, y), px(x + 1, y - 1));
                       });
  return total / static_cast<double>(w + h);
}

// Share of the pixels away from edges (their neighbours along the row differ
// by at most 16 levels) that leave the line through those neighbours by 1.5
// to 10 levels: grain and texture. A flat area or a gradient stays on the
// line (rounding moves it by at most a level), a drawn edge leaves it by more.
double grain(const std::vector<float>& grey, int w, int h) {
  if (w < 3 || h < 1) return 0;
  std::size_t grainy = 0;
  for (int y = 0; y < h; ++y) {
    const float* row = grey.data() + static_cast<std::size_t>(y) * w;
    for (int x = 1; x + 1 < w; ++x) {
      const float slope = std::abs(row[x + 1] - row[x - 1]);
      const float bend = std::abs(row[x - 1] + row[x + 1] - 2 * row[x]);
      grainy += slope <= 16.0f && bend >= 1.5f && bend <= 10.0f;
    }
  }
  return static_cast<double>(grainy) / (static_cast<double>(w - 2) * h);
}

// Share of 8 x 8 cells that look like text or small symbols: a flat
// background with several separate strokes in most of its rows.
double textLikeShare(const std::vector<float>& grey, int w, int h) {
  int cells = 0;
  int texty = 0;
  for (int cy = 0; cy + 8 <= h; cy += 8) {
    for (int cx = 0; cx + 8 <= w; cx += 8) {
      ++cells;
      // The background: the most common level (in steps of 4).
      std::array<int, 64> histogram{};
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) ++histogram[static_cast<int>(grey[(cy + y) * w + cx + x]) / 4];
      }
      const int mode = static_cast<int>(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
      const float background = mode * 4 + 2.0f;
      int flat = 0;
      int inked = 0;
      int strokedRows = 0;
      for (int y = 0; y < 8; ++y) {
        int strokes = 0;
        bool inStroke = false;
        for (int x = 0; x < 8; ++x) {
          const float d = std::abs(grey[(cy + y) * w + cx + x] - background);
          flat += d <= 4.0f;
          const bool ink = d >= 40.0f;
          inked += ink;
          if (ink && !inStroke) ++strokes;
          inStroke = ink;
        }
        strokedRows += strokes >= 2;
      }
      texty += flat >= 24 && inked >= 4 && inked <= 40 && strokedRows >= 2;
    }
  }
  return cells > 0 ? static_cast<double>(texty) / cells : 0.0;
}

// A panel along one side of the screen: a band of 1.5 to 9 % of the height
// (or width) against the picture's edge, set off by a straight line across
// the whole picture, mostly of one flat colour, with small marks on it
// (icons, a clock). Returns the largest share of the band that is marked, 0
// without a band.
double panelBand(const RgbImage& image, const std::vector<float>& grey) {
  const int w = image.width;
  const int h = image.height;
  const auto px = [&](int x, int y) { return image.pixels.data() + (static_cast<std::size_t>(y) * w + x) * 3; };
  const auto g = [&](int x, int y) { return grey[static_cast<std::size_t>(y) * w + x]; };
  double best = 0;
  // Horizontal bands at the top and bottom, vertical ones at the left and right.
  for (int side = 0; side < 4; ++side) {
    const bool rows = side < 2;
    const int length = rows ? w : h;
    const int depth = rows ? h : w;
    const auto at = [&](int along, int across) {
      const int a = side == 1 || side == 3 ? depth - 1 - across : across;
      return rows ? std::make_pair(along, a) : std::make_pair(a, along);
    };
    const int minBand = std::max(2, depth * 15 / 1000);
    const int maxBand = std::max(minBand + 1, depth * 9 / 100);
    for (int band = minBand; band <= maxBand && band + 1 < depth; ++band) {
      // The boundary between line band - 1 and band.
      int stepped = 0;
      for (int i = 0; i < length; ++i) {
        const auto [x0, y0] = at(i, band - 1);
        const auto [x1, y1] = at(i, band);
        stepped += std::abs(g(x0, y0) - g(x1, y1)) >= 3.0f;
      }
      if (stepped < length * 3 / 4) continue;
      int flatPairs = 0;
      int pairs = 0;
      int marks = 0;
      for (int across = 0; across < band; ++across) {
        for (int i = 1; i < length; ++i) {
          const auto [x0, y0] = at(i - 1, across);
          const auto [x1, y1] = at(i, across);
          ++pairs;
          flatPairs += nearlyEqual(px(x0, y0), px(x1, y1));
          marks += std::abs(g(x0, y0) - g(x1, y1)) >= 30.0f;
        }
      }
      const double flatShare = static_cast<double>(flatPairs) / pairs;
      const double markShare = static_cast<double>(marks) / pairs;
      if (flatShare >= 0.6 && markShare >= 0.005 && markShare <= 0.3) best = std::max(best, flatShare);
    }
  }
  return best;
}

}  // namespace

// A plain frame around the picture, as editors and print services add one:
// the four corners share one colour and whole rows and columns of it run in
// from every side, at least 1 % of the side deep. Nothing when the picture
// has no such frame or when what it would leave is less than 40 % of a side
// (a blank page, a picture of one colour).
std::optional<PictureArea> frameInside(const RgbImage& image) {
  const int w = image.width;
  const int h = image.height;
  if (w < 32 || h < 32) return std::nullopt;
  const auto px = [&](int x, int y) { return image.pixels.data() + (static_cast<std::size_t>(y) * w + x) * 3; };
  constexpr int kTolerance = 12;  // JPEG ringing beside the frame's edge
  const std::uint8_t* colour = px(0, 0);
  const auto near = [&](const std::uint8_t* p) {
    return std::abs(p[0] - colour[0]) <= kTolerance && std::abs(p[1] - colour[1]) <= kTolerance &&
           std::abs(p[2] - colour[2]) <= kTolerance;
  };
  if (!near(px(w - 1, 0)) || !near(px(0, h - 1)) || !near(px(w - 1, h - 1))) return std::nullopt;
  // Lines of the frame's colour (all but 2 % of their pixels) from one side inwards.
  const auto depth = [&](int lines, int length, const auto& at) {
    int d = 0;
    for (; d < lines; ++d) {
      int off = 0;
      for (int i = 0; i < length; ++i) off += !near(at(d, i));
      if (off * 50 > length) break;
    }
    return d;
  };
  const int top = depth(h, w, [&](int d, int i) { return px(i, d); });
  const int bottom = depth(h, w, [&](int d, int i) { return px(i, h - 1 - d); });
  const int left = depth(w, h, [&](int d, int i) { return px(d, i); });
  const int right = depth(w, h, [&](int d, int i) { return px(w - 1 - d, i); });
  const int minimumX = std::max(2, w / 100);
  const int minimumY = std::max(2, h / 100);
  if (top < minimumY || bottom < minimumY || left < minimumX || right < minimumX) return std::nullopt;
  // A frame runs about as deep on every side; a plain background around a
  // motif (a wallpaper's) reaches in as far as the motif leaves it room.
  const double deepest = std::max({top * 100.0 / h, bottom * 100.0 / h, left * 100.0 / w, right * 100.0 / w});
  const double shallowest = std::min({top * 100.0 / h, bottom * 100.0 / h, left * 100.0 / w, right * 100.0 / w});
  if (deepest > 4 * shallowest) return std::nullopt;
  // Two more lines off each side: the frame's edge, softened by the encoder.
  PictureArea inside{left + 2, top + 2, w - left - right - 4, h - top - bottom - 4};
  if (inside.width * 5 < w * 2 || inside.height * 5 < h * 2) return std::nullopt;
  // A picture that is flat as a whole (a dark frame of a burst, a blank page
  // with faint marks) has no frame: what lies inside would be noise.
  const std::vector<float> grey = toGrey(image);
  const std::vector<float> cells = gridMeans<1>(grey.data(), w, h, 16);
  double mean = 0;
  for (const float level : cells) mean += level;
  mean /= static_cast<double>(cells.size());
  double variance = 0;
  for (const float level : cells) variance += (level - mean) * (level - mean);
  if (variance < static_cast<double>(cells.size())) return std::nullopt;  // under a level: the flat limit
  return inside;
}

namespace {

RgbImage cut(const RgbImage& image, const PictureArea& area) {
  RgbImage out;
  out.width = area.width;
  out.height = area.height;
  out.pixels.resize(static_cast<std::size_t>(area.width) * area.height * 3);
  for (int y = 0; y < area.height; ++y) {
    const std::uint8_t* from =
        image.pixels.data() + (static_cast<std::size_t>(y + area.top) * image.width + area.left) * 3;
    std::copy_n(from, static_cast<std::size_t>(area.width) * 3,
                out.pixels.data() + static_cast<std::size_t>(y) * area.width * 3);
  }
  return out;
}

}  // namespace

PhotoFeatures measurePhoto(const DecodedPhoto& photo) {
  PhotoFeatures features;
  features.pixelWidth = photo.pixelWidth;
  features.pixelHeight = photo.pixelHeight;
  features.takenAt = photo.takenAt;
  if (photo.takenAt) features.takenMillis = photo.takenMillis;
  features.hasCameraMetadata = photo.hasCameraMetadata;
  features.cameraKey = photo.cameraKey;
  features.software = photo.software;
  if (photo.image.width <= 0 || photo.image.height <= 0) return features;
  // Everything is measured inside a frame: copies of one photo in different
  // frames are one picture, different photos in one frame are not, and a
  // frame is no interface panel.
  const std::optional<PictureArea> inside = frameInside(photo.image);
  const RgbImage framedPicture = inside ? cut(photo.image, *inside) : RgbImage{};
  const RgbImage& image = inside ? framedPicture : photo.image;
  features.framed = inside.has_value();

  const std::vector<float> grey = toGrey(image);
  features.laplacianVariance = laplacianVariance(grey, image.width, image.height) * contrastGainSquared(grey);
  features.fineDetail = detailRatio(grey, image.width, image.height);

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
  // Screenshots carry no camera metadata: camera photos skip their measures.
  if (!features.hasCameraMetadata) {
    features.lineShare = straightLineShare(image, grey);
    features.textShare = textLikeShare(grey, image.width, image.height);
    features.panelShare = panelBand(image, grey);
    features.grainShare = grain(grey, image.width, image.height);
  }

  const std::vector<float> grey32 = gridMeans<1>(grey.data(), image.width, image.height, 32);
  std::array<float, 1024> block{};
  std::copy(grey32.begin(), grey32.end(), block.begin());
  features.perceptualHash = dctHash(block);
  // Only pictures with flat areas or straight edges between them can be
  // screens; noisy pictures without camera metadata (most downloads) keep no
  // fine miniature.
  if (!features.hasCameraMetadata && (features.flatShare >= 0.05 || features.lineShare > 0)) {
    features.grey32.resize(kGrey32Size);
    for (std::size_t i = 0; i < kGrey32Size; ++i) features.grey32[i] = toByte(grey32[i]);
  }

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
  const bool withGrey32 = grey32.size() == kGrey32Size;
  put<std::uint8_t>(out, static_cast<std::uint8_t>((takenAt ? 1 : 0) | (hasCameraMetadata ? 2 : 0) |
                                                   (takenMillis ? 4 : 0) | (withGrey32 ? 8 : 0) | (framed ? 16 : 0)));
  put<std::int64_t>(out, takenAt.value_or(0));
  put<std::int16_t>(out, static_cast<std::int16_t>(takenMillis.value_or(0)));
  put<std::uint32_t>(out, cameraKey);
  put<double>(out, laplacianVariance);
  put<double>(out, flatShare);
  put<double>(out, colourVariety);
  put<double>(out, edgeShare);
  put<std::uint64_t>(out, perceptualHash);
  put<std::uint64_t>(out, centreHash);
  out.append(reinterpret_cast<const char*>(grey16.data()), grey16.size());
  out.append(reinterpret_cast<const char*>(centreGrey16.data()), centreGrey16.size());
  out.append(reinterpret_cast<const char*>(colour4.data()), colour4.size());
  for (const double value : {fineDetail, lineShare, textShare, panelShare, grainShare}) put<double>(out, value);
  put<std::uint8_t>(out, static_cast<std::uint8_t>(software));
  if (withGrey32) out.append(reinterpret_cast<const char*>(grey32.data()), grey32.size());
  return out;
}

std::optional<PhotoFeatures> PhotoFeatures::deserialize(const void* data, std::size_t size) {
  if (data == nullptr || (size != kBlobSize && size != kBlobSize + kGrey32Size)) return std::nullopt;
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
  features.framed = (flags & 16) != 0;
  features.laplacianVariance = take<double>(in);
  features.flatShare = take<double>(in);
  features.colourVariety = take<double>(in);
  features.edgeShare = take<double>(in);
  features.perceptualHash = take<std::uint64_t>(in);
  features.centreHash = take<std::uint64_t>(in);
  if (!std::isfinite(features.laplacianVariance) || !std::isfinite(features.flatShare) ||
      !std::isfinite(features.colourVariety) || !std::isfinite(features.edgeShare)) {
    return std::nullopt;
  }
  std::memcpy(features.grey16.data(), in, 256);
  in += 256;
  std::memcpy(features.centreGrey16.data(), in, 256);
  in += 256;
  std::memcpy(features.colour4.data(), in, 48);
  in += 48;
  for (double* value :
       {&features.fineDetail, &features.lineShare, &features.textShare, &features.panelShare, &features.grainShare}) {
    *value = take<double>(in);
    if (!std::isfinite(*value)) return std::nullopt;
  }
  const auto software = take<std::uint8_t>(in);
  if (software > static_cast<std::uint8_t>(SoftwareKind::imageEditor)) return std::nullopt;
  features.software = static_cast<SoftwareKind>(software);
  if ((flags & 8) != (size == kBlobSize + kGrey32Size ? 8 : 0)) return std::nullopt;
  if (flags & 8) features.grey32.assign(in, in + kGrey32Size);
  features.deriveRanks();
  return features;
}

}  // namespace zandel::engine
