// The measures behind the blur and screenshot flags, on small synthetic
// pictures, and the screenshot evidence as a table of cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "grouping/sharpness.h"
#include "photo/photo_features.h"
#include "photo/screenshot_detector.h"

namespace zandel::engine {
namespace {

struct Grey {
  int width = 0;
  int height = 0;
  std::vector<float> pixels;
  float& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  float at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Rectangles of random grey on a grey ground: hard edges along both axes.
Grey blocks(int width, int height, unsigned seed) {
  Grey image{width, height, std::vector<float>(static_cast<std::size_t>(width) * height, 128.0f)};
  std::mt19937 random(seed);
  for (int i = 0; i < 60; ++i) {
    const int x0 = static_cast<int>(random() % width), y0 = static_cast<int>(random() % height);
    const int w = 4 + static_cast<int>(random() % 30), h = 4 + static_cast<int>(random() % 30);
    const auto level = static_cast<float>(random() % 256);
    for (int y = y0; y < std::min(height, y0 + h); ++y) {
      for (int x = x0; x < std::min(width, x0 + w); ++x) image.at(x, y) = level;
    }
  }
  return image;
}

// A Gaussian blur along one axis, the obvious way (edges clamped).
Grey blurAlong(const Grey& in, bool rows, double sigma) {
  Grey out = in;
  const int radius = static_cast<int>(std::ceil(3 * sigma));
  for (int y = 0; y < in.height; ++y) {
    for (int x = 0; x < in.width; ++x) {
      double sum = 0, weights = 0;
      for (int i = -radius; i <= radius; ++i) {
        const double weight = std::exp(-i * i / (2 * sigma * sigma));
        const int xx = rows ? std::clamp(x + i, 0, in.width - 1) : x;
        const int yy = rows ? y : std::clamp(y + i, 0, in.height - 1);
        sum += weight * in.at(xx, yy);
        weights += weight;
      }
      out.at(x, y) = static_cast<float>(sum / weights);
    }
  }
  return out;
}

Grey gaussian(const Grey& in, double sigma) { return blurAlong(blurAlong(in, true, sigma), false, sigma); }

// The fine-detail ratio spelled out: inside an 8-pixel margin, per axis and
// per 24-pixel block, the energy of (pixel - mean of 3) over that of (mean of
// 9 - mean of 17) along the axis, over blocks whose coarse band holds at least
// 1 per pixel; the block at nine tenths of the sorted ratios; the lower of the
// two axes.
double slowDetailRatio(const Grey& image) {
  const auto mean = [&](int x, int y, bool rows, int radius) {
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) sum += rows ? image.at(x + i, y) : image.at(x, y + i);
    return sum / (2 * radius + 1);
  };
  double result = -1;
  for (const bool rows : {true, false}) {
    std::vector<double> ratios;
    for (int by = 8; by + 24 <= image.height - 8; by += 24) {
      for (int bx = 8; bx + 24 <= image.width - 8; bx += 24) {
        double fine = 0, coarse = 0;
        for (int y = by; y < by + 24; ++y) {
          for (int x = bx; x < bx + 24; ++x) {
            fine += std::pow(image.at(x, y) - mean(x, y, rows, 1), 2);
            coarse += std::pow(mean(x, y, rows, 4) - mean(x, y, rows, 8), 2);
          }
        }
        if (coarse >= 1.0 * 24 * 24) ratios.push_back(fine / coarse);
      }
    }
    if (ratios.size() < 4) continue;
    std::sort(ratios.begin(), ratios.end());
    const double value = ratios[ratios.size() * 9 / 10];
    result = result < 0 ? value : std::min(result, value);
  }
  return result;
}

TEST(FineDetail, MatchesTheSlowReference) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    const Grey image = blocks(120, 96, seed);
    for (const double sigma : {0.0, 0.8, 2.0}) {
      const Grey shown = sigma > 0 ? gaussian(image, sigma) : image;
      const double expected = slowDetailRatio(shown);
      EXPECT_NEAR(detailRatio(shown.pixels, shown.width, shown.height), expected, 1e-3 * std::max(1.0, expected))
          << "seed " << seed << ", blur " << sigma;
    }
  }
}

TEST(FineDetail, FallsWithBlurAndShakeButNotWithSoftContrast) {
  const Grey sharp = blocks(240, 160, 7);
  const double inFocus = detailRatio(sharp.pixels, sharp.width, sharp.height);
  double previous = inFocus;
  for (const double sigma : {0.6, 1.2, 2.4}) {
    const Grey soft = gaussian(sharp, sigma);
    const double blurred = detailRatio(soft.pixels, soft.width, soft.height);
    EXPECT_LT(blurred, previous) << "blur " << sigma;
    previous = blurred;
  }
  // A sideways shake leaves the detail along the other axis.
  const Grey shaken = blurAlong(sharp, true, 2.0);
  EXPECT_LT(detailRatio(shaken.pixels, shaken.width, shaken.height), inFocus / 4);
  // Fog: the same scene at a fifth of the contrast stays about as sharp (a
  // few blocks drop below the structure floor), far above any blur of it.
  Grey foggy = sharp;
  for (float& level : foggy.pixels) level = 150 + (level - 128) * 0.2f;
  const double fog = detailRatio(foggy.pixels, foggy.width, foggy.height);
  EXPECT_GT(fog, inFocus * 0.8);
  EXPECT_GT(fog, 2 * detailRatio(gaussian(sharp, 0.6).pixels, sharp.width, sharp.height));
  // A smooth gradient has no structure to judge.
  Grey gradient = sharp;
  for (int y = 0; y < gradient.height; ++y) {
    for (int x = 0; x < gradient.width; ++x) gradient.at(x, y) = 40.0f + x * 0.5f;
  }
  EXPECT_LT(detailRatio(gradient.pixels, gradient.width, gradient.height), 0);
}

TEST(Sharpness, AlonePutsTheBalancedLineWhereDetailIsLostAndJudgesNothingWithoutStructure) {
  PhotoFeatures features;
  features.grey16.fill(100);
  features.grey16[0] = 140;   // not a featureless frame
  features.grainShare = 0.2;  // photographed
  features.fineDetail = 2.0;
  EXPECT_GT(sharpnessAlone(features), kBalancedBlurThreshold);
  features.fineDetail = 0.02;
  EXPECT_LT(sharpnessAlone(features), kBalancedBlurThreshold);
  features.fineDetail = -1;
  EXPECT_EQ(sharpnessAlone(features), kUnjudgedSharpness);
  // A camera frame showing nothing (a lens cap) is of no use; a plain graphic is.
  features.grey16.fill(100);
  features.hasCameraMetadata = true;
  EXPECT_EQ(sharpnessAlone(features), 0);
  features.hasCameraMetadata = false;
  EXPECT_EQ(sharpnessAlone(features), kUnjudgedSharpness);
}

// The fault: a smooth drawn gradient has coarse structure and no fine detail,
// as a blurred photo has, and was flagged blurred.
TEST(Sharpness, ADrawnPictureWithoutGrainIsNotBlurred) {
  PhotoFeatures features;
  features.grey16.fill(100);
  features.grey16[0] = 140;
  features.fineDetail = 0.02;
  const struct {
    const char* what;
    bool camera;
    double grain;
    bool blurred;
  } cases[] = {
      {"a smooth gradient graphic", false, 0.0, false},
      {"a blurred photo without metadata", false, 0.05, true},
      {"a blurred camera photo", true, 0.0, true},
  };
  for (const auto& c : cases) {
    features.hasCameraMetadata = c.camera;
    features.grainShare = c.grain;
    EXPECT_EQ(sharpnessAlone(features) < kBalancedBlurThreshold, c.blurred) << c.what;
  }
}

// Two measured photos that are near copies of one picture, the second with
// less fine detail, 4000 pixels wide.
std::vector<GroupingPhoto> copiesWithDetail(double sharper, std::int64_t sharperWidth, double softer) {
  std::vector<GroupingPhoto> photos(2);
  for (std::size_t i = 0; i < 2; ++i) {
    PhotoFeatures& f = photos[i].features;
    for (std::size_t c = 0; c < 256; ++c) f.grey16[c] = static_cast<std::uint8_t>(40 + (c * 37) % 180);
    f.centreGrey16 = f.grey16;
    f.colour4.fill(90);
    f.perceptualHash = f.centreHash = 0x123456789ABCDEFull;
    f.hasCameraMetadata = true;
    f.pixelWidth = 4000;
    f.pixelHeight = 3000;
    f.deriveRanks();
    photos[i].id = static_cast<std::int64_t>(i + 1);
  }
  photos[0].features.fineDetail = sharper;
  photos[1].features.fineDetail = softer;
  photos[0].features.pixelWidth = sharperWidth;
  photos[0].features.pixelHeight = sharperWidth * 3 / 4;
  return photos;
}

// The fault: a copy clearly sharp by itself was never compared with its
// sharper copy, so a blurred copy of a very sharp photo passed.
TEST(Sharpness, AClearlySharpCopyIsStillJudgedAgainstItsSharperCopyOfItsSize) {
  const struct {
    const char* what;
    std::int64_t sharperWidth;
    double softer;
    bool blurred;
  } cases[] = {
      {"a blurred copy, fairly sharp by itself", 4000, 0.7, true},
      {"a copy that kept most of the detail", 4000, 2.0, false},
      {"beside a smaller copy, which shows more detail at the working size", 2000, 0.7, false},
  };
  for (const auto& c : cases) {
    auto photos = copiesWithDetail(2.4, c.sharperWidth, c.softer);
    ASSERT_GE(sharpnessAlone(photos[1].features), 3 * kBalancedBlurThreshold) << c.what;
    judgeSharpnessInGroup(photos, FoundGroup{{0, 1}}, VisualLimits{});
    EXPECT_EQ(photos[1].sharpness < kBalancedBlurThreshold, c.blurred) << c.what << ": " << photos[1].sharpness;
    EXPECT_GT(photos[0].sharpness, kBalancedBlurThreshold) << c.what;
  }
}

// The grey picture as a colour image, in a frame `frame` pixels deep of
// `level` on the sides listed (top, right, bottom, left).
RgbImage inFrame(const Grey& picture, int frame, std::uint8_t level,
                 std::array<bool, 4> sides = {true, true, true, true}) {
  RgbImage image;
  image.width = picture.width + 2 * frame;
  image.height = picture.height + 2 * frame;
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height * 3, level);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const bool inside = x >= frame && y >= frame && x < frame + picture.width && y < frame + picture.height;
      const bool open = (!sides[0] && y < frame) || (!sides[1] && x >= frame + picture.width) ||
                        (!sides[2] && y >= frame + picture.height) || (!sides[3] && x < frame);
      if (!inside && !open) continue;
      const int px = std::clamp(x - frame, 0, picture.width - 1);
      const int py = std::clamp(y - frame, 0, picture.height - 1);
      std::uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * image.width + x) * 3;
      p[0] = p[1] = p[2] = static_cast<std::uint8_t>(picture.at(px, py));
    }
  }
  return image;
}

TEST(Frames, FindsThePictureInsideAPlainFrameOnly) {
  Grey picture = blocks(200, 150, 11);
  picture.at(0, 0) = picture.at(199, 0) = picture.at(0, 149) = picture.at(199, 149) = 30;  // no frame of its own
  // A wallpaper's motif near one side of a plain background.
  Grey motif{200, 150, std::vector<float>(200 * 150, 60.0f)};
  for (int y = 20; y < 80; ++y) {
    for (int x = 120; x < 190; ++x) motif.at(x, y) = static_cast<float>(100 + (x * 7 + y * 13) % 120);
  }
  const struct {
    const char* what;
    RgbImage image;
    bool framed;
  } cases[] = {
      {"a white frame", inFrame(picture, 20, 250), true},
      {"a black frame", inFrame(picture, 20, 5), true},
      {"a thin frame", inFrame(picture, 4, 200), true},
      {"no frame", inFrame(picture, 0, 0), false},
      {"a band along three sides", inFrame(picture, 20, 250, {true, true, false, true}), false},
      {"one colour", inFrame(Grey{200, 150, std::vector<float>(200 * 150, 90.0f)}, 20, 90), false},
      {"a motif on a plain background", inFrame(motif, 0, 0), false},
  };
  for (const auto& c : cases) {
    const auto area = frameInside(c.image);
    EXPECT_EQ(area.has_value(), c.framed) << c.what;
    if (!area || !c.framed) continue;
    // The frame's edge is left out too.
    EXPECT_GE(area->left, (c.image.width - picture.width) / 2) << c.what;
    EXPECT_LE(area->left, (c.image.width - picture.width) / 2 + 4) << c.what;
    EXPECT_GE(area->width, picture.width - 8) << c.what;
    EXPECT_LE(area->width, picture.width) << c.what;
  }
}

TEST(Frames, APictureMeasuresTheSameInAnyFrame) {
  Grey picture = blocks(300, 225, 12);
  picture.at(0, 0) = picture.at(299, 0) = picture.at(0, 224) = picture.at(299, 224) = 30;
  const auto measure = [](RgbImage image) {
    DecodedPhoto photo;
    photo.status = DecodeStatus::ok;
    photo.pixelWidth = image.width;
    photo.pixelHeight = image.height;
    photo.image = std::move(image);
    return measurePhoto(photo);
  };
  const PhotoFeatures bare = measure(inFrame(picture, 0, 0));
  for (const std::uint8_t level : {0, 255}) {
    const PhotoFeatures framed = measure(inFrame(picture, 40, level));
    EXPECT_TRUE(framed.framed);
    EXPECT_LE(std::popcount(framed.perceptualHash ^ bare.perceptualHash), 4) << int(level);
    EXPECT_NEAR(framed.flatShare, bare.flatShare, 0.05) << "the frame is no flat area, " << int(level);
    EXPECT_NEAR(framed.lineShare, bare.lineShare, 0.5) << "nor straight edges, " << int(level);
  }
}

TEST(Screenshots, SoftwareNamesAndScreenSizes) {
  const struct {
    const char* text;
    SoftwareKind kind;
  } software[] = {
      {"gnome-screenshot", SoftwareKind::screenshotTool},
      {"Spectacle 23.08", SoftwareKind::screenshotTool},
      {"ShareX", SoftwareKind::screenshotTool},
      {"Adobe Photoshop 25.0 (Windows)", SoftwareKind::imageEditor},
      {"GIMP 2.10.34", SoftwareKind::imageEditor},
      {"Krita", SoftwareKind::imageEditor},
      {"Ver.1.00", SoftwareKind::unknown},
      {"grimace", SoftwareKind::unknown},  // a tool's name inside another word
      {"", SoftwareKind::unknown},
  };
  for (const auto& c : software) EXPECT_EQ(softwareKindOf(c.text), c.kind) << c.text;

  const struct {
    int width, height;
    bool screen;
  } sizes[] = {
      {1920, 1080, true},  {1080, 1920, true},  {2880, 1800, true}, {1366, 768, true},   {2560, 1440, true},
      {1170, 2532, true},  {1920, 1200, true},  {3840, 2160, true}, {4000, 3000, false}, {6000, 4000, false},
      {4032, 3024, false}, {1919, 1080, false}, {865, 270, false},  {3000, 2000, true},
  };
  for (const auto& c : sizes) EXPECT_EQ(isScreenSize(c.width, c.height), c.screen) << c.width << "x" << c.height;
}

// A screenshot's measures: a desktop-size PNG of flat areas, straight edges
// and text.
PhotoFeatures interfaceMeasures() {
  PhotoFeatures f;
  f.pixelWidth = 1920;
  f.pixelHeight = 1080;
  f.flatShare = 0.85;
  f.colourVariety = 0.002;
  f.edgeShare = 0.3;
  f.lineShare = 6;
  f.textShare = 0.05;
  f.fineDetail = 3;
  return f;
}

TEST(Screenshots, EvidenceIsWeighedTogether) {
  const auto with = [](auto change) {
    PhotoFeatures f = interfaceMeasures();
    change(f);
    return f;
  };
  const struct {
    const char* what;
    PhotoFeatures features;
    FileType type;
    const char* name;
    bool screenshot;
  } cases[] = {
      {"an interface at a screen's size", interfaceMeasures(), FileType::png, "capture.png", true},
      {"the same saved as JPEG", interfaceMeasures(), FileType::jpeg, "capture.jpg", true},
      {"a window cut out of the screen", with([](PhotoFeatures& f) { f.pixelWidth = 865, f.pixelHeight = 313; }),
       FileType::png, "window.png", true},
      {"a desktop of a gradient with a panel", with([](PhotoFeatures& f) {
         f.flatShare = 0.35, f.edgeShare = 0.01, f.lineShare = 1, f.textShare = 0, f.panelShare = 0.95;
       }),
       FileType::png, "desktop.png", true},
      {"the gradient without the panel",
       with([](PhotoFeatures& f) { f.flatShare = 0.35, f.edgeShare = 0.01, f.lineShare = 0, f.textShare = 0; }),
       FileType::png, "wallpaper.png", false},
      {"a flat painting, 6000 x 4000", with([](PhotoFeatures& f) {
         f.pixelWidth = 6000, f.pixelHeight = 4000, f.flatShare = 0.93, f.edgeShare = 0.18, f.lineShare = 0,
         f.textShare = 0;
       }),
       FileType::png, "painting.png", false},
      {"a camera photo", with([](PhotoFeatures& f) { f.hasCameraMetadata = true; }), FileType::png, "ui.png", false},
      {"a camera photo under a screenshot's name", with([](PhotoFeatures& f) { f.hasCameraMetadata = true; }),
       FileType::jpeg, "screenshot.jpg", false},
      {"named by a screenshot tool", PhotoFeatures{}, FileType::jpeg, "Screenshot 2024-05-01 at 10.00.00.jpg", true},
      {"named by a German system", PhotoFeatures{}, FileType::png, "Bildschirmfoto vom 2024-05-01.png", true},
      {"marked by a screen-capture program",
       [] {
         PhotoFeatures f;
         f.pixelWidth = 900, f.pixelHeight = 700, f.software = SoftwareKind::screenshotTool;
         return f;
       }(),
       FileType::png, "image.png", true},
      {"an interface drawn in a painting program", with([](PhotoFeatures& f) {
         f.pixelWidth = 1000, f.pixelHeight = 700, f.lineShare = 1, f.textShare = 0.01,
         f.software = SoftwareKind::imageEditor;
       }),
       FileType::png, "mockup.png", false},
      {"an icon", with([](PhotoFeatures& f) { f.pixelWidth = 64, f.pixelHeight = 64; }), FileType::png, "icon.png",
       false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(screenshotEvidence(c.features, c.type, c.name) > 0, c.screenshot)
        << c.what << ": evidence " << screenshotEvidence(c.features, c.type, c.name);
  }
}

// A screen's pixel size or a lossless format says little about the picture:
// whatever the pixels, one such cue only tips a picture that lies near the
// line without it.
TEST(Screenshots, OneCueOfTheFileAloneNeverFlipsAPhoto) {
  int flipped = 0;
  for (int step = 0; step <= 40; ++step) {
    PhotoFeatures pixels = interfaceMeasures();  // at a screen's size
    pixels.flatShare = step / 40.0;
    pixels.textShare = 0.02 * (step % 5);
    pixels.grainShare = 0.3 * (1 - step / 40.0);
    PhotoFeatures elsewhere = pixels;  // the same pixels at no screen's size
    elsewhere.pixelWidth = 1500;
    elsewhere.pixelHeight = 1100;
    const double without = screenshotEvidence(elsewhere, FileType::jpeg, "a.jpg");
    for (const double with :
         {screenshotEvidence(pixels, FileType::jpeg, "a.jpg"), screenshotEvidence(elsewhere, FileType::png, "a.png")}) {
      if (with > 0) {
        EXPECT_GT(without, -3.0) << "flat share " << pixels.flatShare;
      }
      flipped += with > 0 && without <= 0;
    }
  }
  EXPECT_GT(flipped, 0) << "near the line, a cue still tips a picture";
}

TEST(FeatureCache, KeepsTheFlagMeasuresAndTheFineMiniature) {
  PhotoFeatures features = interfaceMeasures();
  features.panelShare = 0.9;
  features.software = SoftwareKind::screenshotTool;
  features.grey32.assign(1024, 7);
  features.grey32[1000] = 200;
  for (const bool fine : {true, false}) {
    if (!fine) features.grey32.clear();
    const std::string blob = features.serialize();
    const auto again = PhotoFeatures::deserialize(blob.data(), blob.size());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->fineDetail, features.fineDetail);
    EXPECT_EQ(again->lineShare, features.lineShare);
    EXPECT_EQ(again->textShare, features.textShare);
    EXPECT_EQ(again->panelShare, features.panelShare);
    EXPECT_EQ(again->software, features.software);
    EXPECT_EQ(again->grey32, features.grey32);
    // A blob cut short, or claiming a miniature it does not hold, is refused.
    EXPECT_FALSE(PhotoFeatures::deserialize(blob.data(), blob.size() - 1));
  }
}

}  // namespace
}  // namespace zandel::engine
