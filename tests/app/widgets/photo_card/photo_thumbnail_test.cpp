#include "widgets/photo_card/photo_thumbnail.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "app/support/photo_fixtures.h"
#include "services/image_loader/image_loader.h"

namespace zandel {
namespace {

using testing::writeTestImage;

class PhotoThumbnailTest : public ::testing::Test {
 protected:
  void SetUp() override { window.resize(800, 600); }

  PhotoThumbnail* show(const QString& thumbnail, const QString& photo, QSize size) {
    auto* view = new PhotoThumbnail(thumbnail, ImageFit::contain, &window);
    view->setPath(thumbnail, photo);
    view->setGeometry(QRect(QPoint(0, 0), size));
    view->show();
    window.show();
    return view;
  }

  QTemporaryDir dir;
  QWidget window;
};

// The engine's thumbnail is 320 pixels on its long side: a card drawn larger
// shows it first, then the photo decoded at the size shown.
TEST_F(PhotoThumbnailTest, DrawnLargerThanItsThumbnailItShowsThePhotoAtTheSizeShown) {
  // Told apart by their colour: the photo is red, the thumbnail blue.
  const QString photo = writeTestImage(dir.filePath("photo.jpg"), {2000, 1500}, "JPG", QColor(200, 30, 30));
  const QString thumbnail = writeTestImage(dir.filePath("thumb.jpg"), {320, 240});
  PhotoThumbnail* view = show(thumbnail, photo, {280, 210});
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasImage(); }));
  EXPECT_EQ(view->sharpBound(), std::nullopt);  // the thumbnail is large enough
  EXPECT_EQ(view->shownImage().size(), QSize(320, 240));

  view->resize(560, 420);
  EXPECT_EQ(view->sharpBound(), QSize(576, 448));  // in steps of 64 pixels
  EXPECT_EQ(view->shownImage().size(), QSize(320, 240));
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->isSharp(); }));
  EXPECT_EQ(view->shownImage().size(), QSize(576, 432));
  // What a person sees is drawn from the sharp copy.
  const QColor drawn = view->grab().toImage().pixelColor(400, 300);
  EXPECT_GT(drawn.red(), 150);
  EXPECT_LT(drawn.blue(), 80);

  // Smaller again: the copy held still serves, nothing else is asked.
  const int decodes = ImageLoader::instance().decodesStarted();
  view->resize(300, 225);
  EXPECT_TRUE(view->isSharp());
  // Past the settle time a sharper copy would have been asked for: only a wait shows none is.
  QTest::qWait(2 * PhotoThumbnail::kSettleMs);
  EXPECT_EQ(ImageLoader::instance().decodesStarted(), decodes);
}

TEST_F(PhotoThumbnailTest, AWholeSmallPhotoOrAnUnreadableOneKeepsTheThumbnail) {
  // A thumbnail under the decode width on both sides is the whole photo.
  const QString small = writeTestImage(dir.filePath("small.jpg"), {200, 150});
  PhotoThumbnail* whole = show(small, small, {560, 420});
  ASSERT_TRUE(QTest::qWaitFor([&] { return whole->hasImage(); }));
  EXPECT_EQ(whole->sharpBound(), std::nullopt);

  // The photo itself cannot be read: the thumbnail stays, never the broken mark.
  const QString thumbnail = writeTestImage(dir.filePath("thumb.jpg"), {320, 240});
  const QString missing = dir.filePath("gone.jpg");
  PhotoThumbnail* view = show(thumbnail, missing, {560, 420});
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasImage(); }));
  const ImageKey sharpKey = ImageKey::within(missing, *view->sharpBound());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ImageLoader::instance().cached(sharpKey).has_value(); }));
  QCoreApplication::processEvents();
  EXPECT_FALSE(view->isSharp());
  EXPECT_FALSE(view->isBroken());
  EXPECT_EQ(view->shownImage().size(), QSize(320, 240));
}

}  // namespace
}  // namespace zandel
