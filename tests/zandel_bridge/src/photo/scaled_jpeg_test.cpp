/*
 * Writes synthetic scenes as JPEG files and decodes them again, comparing progressive files with
 * baseline ones pixel by pixel. A second check follows the coefficient memory through a decode
 * that works and others that fail on a truncated file. That memory is reached through one shared
 * instance, so its byte count is read only after the decodes have returned.
 */
#include "photo/scaled_jpeg.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <string>

#include "photo/coefficient_memory.h"
#include "photo/photo_decoder.h"
#include "zandel_bridge/src/engine_test_photos.h"

namespace zandel::engine {
namespace {

// The quality is fixed here because twins are comparable only when both are quantised alike. A
// failed ASSERT leaves just this helper, and the calling test carries on.
void saveJpeg(const QImage& image, const std::filesystem::path& path, bool progressive) {
  QImageWriter writer(QString::fromStdString(path.string()), "jpg");
  writer.setQuality(85);
  writer.setProgressiveScanWrite(progressive);
  ASSERT_TRUE(writer.write(image)) << path;
}

// A progressive JPEG holds the same coefficients as a baseline one written
// with the same quality: both must come out as the same pixels, whichever
// road each takes through the decoder (at 1/8 the progressive one keeps only
// the DC coefficients of its luma).
TEST(ScaledJpegTest, AProgressiveJpegDecodesLikeItsBaselineTwinAtEveryScale) {
  QTemporaryDir dir;
  const std::filesystem::path folder = testing::toPath(dir.path());
  const QImage scene = testing::syntheticPhoto(21, 640, 480);
  struct Case {
    int width, height;
    bool grey;
  };
  // The sizes vary how far each image is reduced; one case has no colour channels and the last is
  // portrait.
  for (const Case& c : {Case{3840, 2880, false}, Case{3840, 2880, true}, Case{2400, 1800, false},
                        Case{1200, 900, false}, Case{3000, 4000, false}}) {
    // Ignoring the aspect ratio gives exactly the size asked for. Keeping it would turn the 4:3
    // scene into 3000 x 2250 in the portrait case.
    QImage image = scene.scaled(c.width, c.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (c.grey) image = image.convertToFormat(QImage::Format_Grayscale8);
    // The suffix keeps the two 3840 x 2880 cases from writing to the same files.
    const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + (c.grey ? "-grey" : "");
    const auto baseline = folder / (name + "-baseline.jpg");
    const auto progressive = folder / (name + "-progressive.jpg");
    saveJpeg(image, baseline, false);
    saveJpeg(image, progressive, true);
    const DecodedPhoto plain = decodePhoto(baseline, FileType::jpeg);
    const DecodedPhoto layered = decodePhoto(progressive, FileType::jpeg);
    ASSERT_EQ(plain.status, DecodeStatus::ok) << name << ": " << plain.message;
    ASSERT_EQ(layered.status, DecodeStatus::ok) << name << ": " << layered.message;
    EXPECT_EQ(layered.image.width, plain.image.width) << name;
    EXPECT_EQ(layered.image.height, plain.image.height) << name;
    // Comparing inside EXPECT_TRUE keeps pixel values out of the failure message.
    EXPECT_TRUE(layered.image.pixels == plain.image.pixels) << name;
    EXPECT_EQ(layered.pixelWidth, c.width) << name;
  }
}

TEST(ScaledJpegTest, EveryCoefficientBlockGoesBackWhetherTheDecodeWorksOrNot) {
  QTemporaryDir dir;
  const std::filesystem::path folder = testing::toPath(dir.path());
  const QImage image =
      testing::syntheticPhoto(22, 640, 480).scaled(2400, 1800, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const auto whole = folder / "whole.jpg";
  // Progressive on purpose: its coefficients arrive spread over several scans and must be held
  // until they are complete.
  saveJpeg(image, whole, true);
  // The same file cut off half-way through its scans.
  const auto cut = folder / "cut.jpg";
  std::filesystem::copy_file(whole, cut);
  std::filesystem::resize_file(cut, std::filesystem::file_size(whole) / 2);

  EXPECT_EQ(decodePhoto(whole, FileType::jpeg).status, DecodeStatus::ok);
  EXPECT_EQ(decodePhoto(cut, FileType::jpeg).status, DecodeStatus::failed);
  // The same damage is checked one level down, where it has a status of its own.
  EXPECT_EQ(decodeScaledJpeg(cut, 4).status, ScaledJpeg::Status::damaged);
  // Up to kKeptBytes may stay mapped between decodes. Only after the explicit release must the
  // count be zero, which a block still held by a failed decode would prevent.
  EXPECT_LE(CoefficientMemory::instance().mappedBytes(), CoefficientMemory::kKeptBytes);
  releaseDecoderMemory();
  EXPECT_EQ(CoefficientMemory::instance().mappedBytes(), 0u);
}

}  // namespace
}  // namespace zandel::engine
