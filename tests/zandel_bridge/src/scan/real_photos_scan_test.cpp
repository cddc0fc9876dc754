// Real photos as editors, the web and messengers pass them on: framed,
// re-saved without camera data, slightly blurred. Made on the spot from the
// shared photo fixtures.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "zandel_bridge/src/scan/scan_test_fixture.h"

namespace zandel::testing {
namespace {

namespace fs = std::filesystem;

fs::path fixtures() {
  const char* folder = std::getenv("ZANDEL_PHOTO_FIXTURES");
  return folder == nullptr ? fs::path() : fs::path(folder);
}

#define REQUIRE_FIXTURES() \
  if (fixtures().empty() || !fs::exists(fixtures())) GTEST_SKIP() << "no photo fixtures"

QImage fixturePhoto(const std::string& relative) {
  QImage image(QString::fromStdString((fixtures() / relative).string()));
  EXPECT_FALSE(image.isNull()) << relative;
  return image.convertToFormat(QImage::Format_RGB888);
}

// The photo in a plain frame an eighth of its height deep, as a print
// service or an editor adds one.
QImage inFrame(const QImage& photo, const QColor& colour) {
  const int border = photo.height() / 8;
  QImage framed(photo.width() + 2 * border, photo.height() + 2 * border, QImage::Format_RGB888);
  framed.fill(colour);
  QPainter painter(&framed);
  painter.drawImage(border, border, photo);
  return framed;
}

// The group id of every file of the report (-1 outside groups) by file path
// relative to the root.
std::map<std::string, std::int64_t> groupOfEach(const engine::ScanReport& report, const fs::path& root) {
  std::map<std::string, std::int64_t> groups;
  for (const auto& group : report.grouping.groups) {
    for (const auto& photo : group.photos) groups[fs::path(photo.path).lexically_relative(root).string()] = group.id;
  }
  for (const auto* list : {&report.grouping.screenshots, &report.grouping.unusable, &report.grouping.ungrouped}) {
    for (const auto& photo : *list) groups.try_emplace(fs::path(photo.path).lexically_relative(root).string(), -1);
  }
  return groups;
}

// The fault: a thick frame filled the miniatures, so different dark photos in
// one frame were taken for copies of one picture, and a framed copy was no
// copy of its own photo.
TEST_F(ScanTest, DifferentPhotosInOneFrameAreDifferentGroups) {
  REQUIRE_FIXTURES();
  const char* photos[] = {"jpeg/kphotoalbum/demo/pool_2.jpg", "jpeg/opencv-doc/data/ela_original.jpg",
                          "jpeg/kphotoalbum/demo/sunset.jpg", "jpeg/kphotoalbum/demo/wayne.jpg"};
  for (const char* relative : photos) {
    const std::string name = fs::path(relative).filename().string();
    fs::create_directories(root() / "originals");
    fs::copy_file(fixtures() / relative, root() / "originals" / name);
    const QImage photo = fixturePhoto(relative);
    saveImage(inFrame(photo, Qt::white), root() / "white" / name, 88);
    saveImage(inFrame(photo, Qt::black), root() / "black" / name, 88);
  }
  const auto report = scanOk(request());
  const auto groups = groupOfEach(report, root());
  for (const char* relative : photos) {
    const std::string name = fs::path(relative).filename().string();
    const std::int64_t group = groups.at("originals/" + name);
    EXPECT_GE(group, 0) << name;
    EXPECT_EQ(groups.at("white/" + name), group) << name << " in a white frame, apart from its photo";
    EXPECT_EQ(groups.at("black/" + name), group) << name << " in a black frame, apart from its photo";
  }
  for (const auto& group : report.grouping.groups) {
    std::set<std::string> pictures;
    for (const auto& photo : group.photos) pictures.insert(fs::path(photo.path).filename().string());
    EXPECT_EQ(pictures.size(), 1u) << "a group of " << *pictures.begin() << " holds another photo";
  }
}

// A foggy lake from a camera (with its make and model), 2560 x 1600.
const char* const kCameraLake = "jpeg/plasma-workspace-wallpapers/ColdRipple/contents/images/2560x1600.jpg";

// The fault: a real photo without camera metadata was weighed as a
// screenshot (flat fog, a long straight shore, a screen's pixel size).
TEST_F(ScanTest, AMetadataStrippedRealPhotoIsNoScreenshot) {
  REQUIRE_FIXTURES();
  saveImage(fixturePhoto(kCameraLake), root() / "stripped.jpg", 90);
  const auto stripped = find(scanOk(request()), "stripped.jpg");
  ASSERT_TRUE(stripped);
  EXPECT_FALSE(stripped->photo.isScreenshot);
}

// The fault: the copies of a camera photo passed on without metadata were
// taken for screenshots, which group only with copies of their screen, so
// the camera original stayed apart from them.
TEST_F(ScanTest, CopiesOfACameraPhotoSplitBeforeAreOneGroup) {
  REQUIRE_FIXTURES();
  const QImage photo = fixturePhoto(kCameraLake);
  fs::create_directories(root() / "camera");
  fs::copy_file(fixtures() / kCameraLake, root() / "camera" / "lake.jpg");
  // Re-saved at its size, by a web pipeline, by a messenger, in grey and in
  // a frame, all without metadata.
  saveImage(photo, root() / "stripped" / "lake.jpg", 90);
  saveImage(photo.scaled(2048, 1280, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), root() / "web" / "lake.jpg", 82);
  saveImage(photo.scaled(1280, 800, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), root() / "messenger" / "lake.jpg",
            65);
  saveImage(photo.convertToFormat(QImage::Format_Grayscale8), root() / "grey" / "lake.jpg", 88);
  saveImage(inFrame(photo, Qt::white), root() / "framed" / "lake.jpg", 88);

  const auto report = scanOk(request());
  const auto groups = groupOfEach(report, root());
  const std::int64_t original = groups.at("camera/lake.jpg");
  EXPECT_GE(original, 0);
  for (const auto& found : everything(report)) {
    const std::string where = fs::path(found.photo.path).lexically_relative(root()).string();
    EXPECT_FALSE(found.photo.isScreenshot) << where;
    EXPECT_EQ(groups.at(where), original) << where << " apart from its camera original";
  }
}

// A smooth drawn picture: soft waves of colour, no edge, no grain.
QImage drawnWaves(int width, int height) {
  QImage image(width, height, QImage::Format_RGB888);
  for (int y = 0; y < height; ++y) {
    uchar* row = image.scanLine(y);
    for (int x = 0; x < width; ++x) {
      const double sx = x * 1920.0 / width;
      const double sy = y * 1080.0 / height;
      row[x * 3] = static_cast<uchar>(128 + 80 * std::sin(sx / 25.0 + 3 * std::sin(sy / 200.0)));
      row[x * 3 + 1] = static_cast<uchar>(110 + 60 * std::sin(sy / 35.0));
      row[x * 3 + 2] = 150;
    }
  }
  return image;
}

// The faults: a blurred copy still fairly sharp by itself was never compared
// with its sharper original, and a smooth drawn graphic was called blurred.
TEST_F(ScanTest, AFairlySharpBlurredCopyIsFlaggedButNotADrawnGradient) {
  REQUIRE_FIXTURES();
  const std::string street = "jpeg/opencv-doc/data/leuvenA.jpg";
  fs::create_directories(root() / "camera");
  fs::copy_file(fixtures() / street, root() / "camera" / "street.jpg");
  saveImage(blurred(fixturePhoto(street), 1, 2), root() / "edited" / "street-soft.jpg", 92);
  saveImage(drawnWaves(1920, 1080), root() / "wallpapers" / "waves.png");

  const auto report = scanOk(request());
  const auto original = find(report, "street.jpg");
  const auto soft = find(report, "street-soft.jpg");
  const auto waves = find(report, "waves.png");
  ASSERT_TRUE(original && soft && waves);
  EXPECT_EQ(original->group, soft->group);
  EXPECT_FALSE(original->photo.unusable) << original->photo.sharpness;
  EXPECT_TRUE(soft->photo.unusable) << soft->photo.sharpness;
  EXPECT_FALSE(waves->photo.unusable) << waves->photo.sharpness;
}

}  // namespace
}  // namespace zandel::testing
