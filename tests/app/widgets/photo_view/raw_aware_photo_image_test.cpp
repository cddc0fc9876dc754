/*
 * Checks which image the full-size photo view ends up with: the full one, the thumbnail or a
 * notice that none is available. RAW photos get their bytes from a preview source set on the
 * shared image loader, which the fixture replaces with one that counts its calls and fails while
 * it has no bytes; other files are decoded from disk. A test writes its images, creates a view and
 * waits until it stops loading before judging the result. Checks made without that wait cover what
 * is on screen at once, such as a cached image or a placeholder.
 */
#include "widgets/photo_view/raw_aware_photo_image.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "app/gate.h"
#include "app/screens/screen_test_support.h"
#include "app/support/photo_fixtures.h"
#include "l10n/app_localizations_ext.h"
#include "services/image_loader/image_loader.h"
#include "support/await.h"

namespace zandel {
namespace {

using testing::await;
using testing::writeTestImage;

// The loader is one instance for the whole process, so cache and preview source are set afresh for
// each test.
class RawAwarePhotoImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::useEnglish();
    // An image left by an earlier test could show at once and hide the loading state.
    ImageLoader::instance().clearCache();
    // The source captures the fixture, so TearDown has to take it out of the loader before the
    // fixture is gone.
    ImageLoader::instance().setRawPreviewSource([this](QString) -> QCoro::Task<QByteArray> {
      ++previewCalls;
      // Tests choose the outcome through previewBytes: left empty the preview fails, filled it is
      // handed over.
      if (previewBytes.isEmpty()) throw std::runtime_error("no embedded preview");
      co_return previewBytes;
    });
    window.resize(400, 300);
  }
  void TearDown() override { ImageLoader::instance().setRawPreviewSource({}); }

  RawAwarePhotoImage* view(PhotoDto photo) {
    // The window is the parent and deletes the view, so tests keep plain pointers and may create
    // several views in one window.
    auto* image = new RawAwarePhotoImage(std::move(photo), &window);
    image->setGeometry(window.rect());
    image->show();
    window.show();
    return image;
  }

  // False means that the wait timed out while the view was still loading; which state it reached
  // is left to the caller.
  bool settles(RawAwarePhotoImage* image) {
    return QTest::qWaitFor([image] { return image->showing() != RawAwarePhotoImage::Showing::loading; });
  }

  // Declared before the window, so it is destroyed after it: the views are gone before their files
  // are removed.
  QTemporaryDir dir;
  QWidget window;
  QByteArray previewBytes;
  int previewCalls = 0;
};

TEST_F(RawAwarePhotoImageTest, ARawPhotoWithoutPreviewOrThumbnailShowsTheUnavailableNotice) {
  // No file is written under this name. The extension makes it a RAW photo, the preview source
  // throws and there is no thumbnail, which leaves only the notice.
  RawAwarePhotoImage* image = view(PhotoDto{.id = 1, .path = dir.filePath("X.CR2").toStdString()});
  ASSERT_TRUE(settles(image));
  EXPECT_EQ(image->showing(), RawAwarePhotoImage::Showing::unavailable);
  EXPECT_EQ(previewCalls, 1);
  auto* notice = image->findChild<QWidget*>("photoViewer.unavailable");
  ASSERT_TRUE(notice);
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(image->findChild<QLabel*>("photoViewer.unavailableText")->text(), "Preview unavailable");
  EXPECT_EQ(image->findChild<QWidget*>("photoViewer.brokenImage")->size(), QSize(48, 48));
}

TEST_F(RawAwarePhotoImageTest, ARawPhotoShowsTheEnginePreviewElseItsThumbnail) {
  const QString thumb = writeTestImage(dir.filePath("thumb.jpg"), {320, 240});
  PhotoDto raw{.id = 2, .path = dir.filePath("y.nef").toStdString(), .thumbnailPath = thumb.toStdString()};
  // Must settle while previewBytes is still empty, as that makes the preview fail and the
  // thumbnail show.
  RawAwarePhotoImage* failing = view(raw);
  ASSERT_TRUE(settles(failing));
  EXPECT_EQ(failing->showing(), RawAwarePhotoImage::Showing::thumbnail);
  EXPECT_EQ(failing->shownImage().size(), QSize(320, 240));

  QFile preview(writeTestImage(dir.filePath("preview.jpg"), {600, 400}));
  preview.open(QIODevice::ReadOnly);
  previewBytes = preview.readAll();
  // The same photo again, now with bytes to hand over: the earlier failure must not stick. The 600
  // by 400 size tells the preview from the 320 by 240 thumbnail.
  RawAwarePhotoImage* shown = view(raw);
  ASSERT_TRUE(settles(shown));
  EXPECT_EQ(shown->showing(), RawAwarePhotoImage::Showing::full);
  EXPECT_EQ(shown->shownImage().size(), QSize(600, 400));
}

TEST_F(RawAwarePhotoImageTest, OnlyAPreviewReadWithoutThumbnailSpins) {
  testing::Gate engine;
  // Replaces the fixture's source with one that waits for the gate, which keeps the RAW view
  // loading for as long as the test needs.
  ImageLoader::instance().setRawPreviewSource([&engine](QString) -> QCoro::Task<QByteArray> {
    co_await engine.wait();
    co_return QByteArray();
  });
  RawAwarePhotoImage* raw = view(PhotoDto{.id = 1, .path = dir.filePath("slow.dng").toStdString()});
  EXPECT_TRUE(raw->spinnerShown());
  const QString big = writeTestImage(dir.filePath("big.jpg"), {3000, 2000});
  RawAwarePhotoImage* file = view(PhotoDto{.id = 2, .path = big.toStdString()});
  // Checked before any event is handled, so the decode cannot have been shown yet. A file being
  // decoded is loading too, but without a spinner.
  EXPECT_EQ(file->showing(), RawAwarePhotoImage::Showing::loading);
  EXPECT_FALSE(file->spinnerShown());
  engine.open();
  ASSERT_TRUE(settles(raw));
  EXPECT_FALSE(raw->spinnerShown());
}

TEST_F(RawAwarePhotoImageTest, OtherKindsDecodeFromTheFile) {
  // ".nrw" is no RAW kind of the list and ".heic" none at all: the file itself is read.
  for (const char* name : {"a.jpg", "b.nrw", "c.png", "d.heic"}) {
    // The content is PNG whatever the name says, so these files show only if the decoder goes by
    // content and not by extension.
    const QString path = writeTestImage(dir.filePath(name), {90, 60}, "PNG");
    RawAwarePhotoImage* image = view(PhotoDto{.id = 3, .path = path.toStdString()});
    ASSERT_TRUE(settles(image)) << name;
    EXPECT_EQ(image->showing(), RawAwarePhotoImage::Showing::full) << name;
  }
  EXPECT_EQ(previewCalls, 0);
}

TEST_F(RawAwarePhotoImageTest, ACachedFullImageShowsAtOnceWithoutThePlaceholder) {
  const QString path = writeTestImage(dir.filePath("full.jpg"), {800, 600});
  const QString thumb = writeTestImage(dir.filePath("t.jpg"), {320, 240});
  // The key is built from the window as well as the path, so the same window the view will use is
  // passed here. The placeholder is cached too, to prove that it is passed over even when ready.
  await(ImageLoader::instance().load(fullImageKey(path, &window)));
  await(ImageLoader::instance().load(placeholderImageKey(thumb)));
  RawAwarePhotoImage* image = view(PhotoDto{.id = 4, .path = path.toStdString(), .thumbnailPath = thumb.toStdString()});
  EXPECT_EQ(image->showing(), RawAwarePhotoImage::Showing::full);
  // Gives a placeholder that arrives late the chance to show, which the check below would then
  // catch.
  QCoreApplication::processEvents();
  EXPECT_FALSE(image->placeholderWasShown());

  // Not cached: the placeholder first, then the full image.
  const QString other = writeTestImage(dir.filePath("other.jpg"), {2400, 1800});
  RawAwarePhotoImage* waiting =
      view(PhotoDto{.id = 5, .path = other.toStdString(), .thumbnailPath = thumb.toStdString()});
  EXPECT_EQ(waiting->showing(), RawAwarePhotoImage::Showing::loading);
  // The thumbnail is still cached from above, so there is an image to show while the full one
  // loads.
  EXPECT_FALSE(waiting->shownImage().isNull());
  ASSERT_TRUE(settles(waiting));
  EXPECT_TRUE(waiting->placeholderWasShown());
}

TEST_F(RawAwarePhotoImageTest, AFileThatWontDecodeFallsBackToTheThumbnailThenTheNotice) {
  const QString broken = dir.filePath("broken.jpg");
  testing::writeTestImage(broken, {10, 10});
  // Cut to 40 bytes the file still exists and can be opened, but no longer decodes. This differs
  // from a missing file.
  QFile(broken).resize(40);
  const QString thumb = writeTestImage(dir.filePath("t2.jpg"), {320, 240});
  RawAwarePhotoImage* withThumb =
      view(PhotoDto{.id = 6, .path = broken.toStdString(), .thumbnailPath = thumb.toStdString()});
  ASSERT_TRUE(settles(withThumb));
  EXPECT_EQ(withThumb->showing(), RawAwarePhotoImage::Showing::thumbnail);
  RawAwarePhotoImage* bare = view(PhotoDto{.id = 7, .path = broken.toStdString()});
  ASSERT_TRUE(settles(bare));
  EXPECT_EQ(bare->showing(), RawAwarePhotoImage::Showing::unavailable);
}

TEST_F(RawAwarePhotoImageTest, PrecachingARawPhotoWarmsOnlyItsPlaceholder) {
  ImageLoader& loader = ImageLoader::instance();
  const QString thumb = writeTestImage(dir.filePath("t3.jpg"), {640, 480});
  const QString jpeg = writeTestImage(dir.filePath("next.jpg"), {800, 600});
  // The full image is asked for, yet for a RAW photo that must neither call the preview source nor
  // put anything under its full image key.
  precachePhotoForDisplay(
      &window, PhotoDto{.id = 8, .path = dir.filePath("r.CR2").toStdString(), .thumbnailPath = thumb.toStdString()},
      true);
  precachePhotoForDisplay(&window, PhotoDto{.id = 9, .path = jpeg.toStdString()}, true);
  // Precaching hands back nothing to wait on here, so the loader's count of running loads tells
  // when the cache can be inspected.
  ASSERT_TRUE(QTest::qWaitFor([&] { return loader.inFlight() == 0; }));
  EXPECT_EQ(previewCalls, 0);
  const auto placeholder = loader.cached(placeholderImageKey(thumb));
  ASSERT_TRUE(placeholder);
  // The thumbnail is 640 wide on disk but held at 480, so placeholders are kept at a reduced size.
  EXPECT_EQ(placeholder->image.width(), 480);
  EXPECT_FALSE(loader.cached(fullImageKey(dir.filePath("r.CR2"), &window)));
  EXPECT_TRUE(loader.cached(fullImageKey(jpeg, &window)));
  // Without the full image only the placeholder is warmed.
  const QString later = writeTestImage(dir.filePath("later.jpg"), {80, 60});
  // This photo has no thumbnail either, so nothing is left to load. The count is read without
  // waiting, since a load started by mistake would otherwise have time to finish unseen.
  precachePhotoForDisplay(&window, PhotoDto{.id = 10, .path = later.toStdString()}, false);
  EXPECT_EQ(loader.inFlight(), 0);
}

}  // namespace
}  // namespace zandel
