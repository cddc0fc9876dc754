// Every photo fixture of the shared corpus through the full-size view: what
// a person would call a photo shows, broken files show the broken state.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include "app/app_test_env.h"
#include "app/support/photo_fixtures.h"
#include "app/support/real_engine.h"
#include "services/image_loader/image_loader.h"
#include "support/await.h"
#include "widgets/photo_view/raw_aware_photo_image.h"

namespace zandel {
namespace {

using testing::await;
using testing::photoFixture;
using Showing = RawAwarePhotoImage::Showing;

struct ManifestRow {
  QString path;
  QString format;  // the folder: jpeg, png, tiff, webp, bmp, heic, raw
  QString width;
  QString height;
  qint64 previewBytes = 0;
  QString error;
};

std::vector<ManifestRow> readManifest() {
  std::vector<ManifestRow> rows;
  QFile file(photoFixture(QStringLiteral("MANIFEST.tsv")));
  if (!file.open(QIODevice::ReadOnly)) return rows;
  const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QStringList f = lines[i].split(u'\t');
    if (f.size() < 16) continue;
    rows.push_back(ManifestRow{f[0], f[1], f[6], f[7], f[13].toLongLong(), f[15].trimmed()});
  }
  return rows;
}

class PhotoFixturesViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::havePhotoFixtures()) GTEST_SKIP() << "photo fixtures not found";
    engine.emplace();
    ImageLoader::instance().setRawPreviewSource({});
    ImageLoader::instance().clearCache();
    window.resize(640, 480);
    window.show();
  }
  void TearDown() override {
    engine.reset();
    ImageLoader::instance().clearCache();
  }

  testing::AppTestEnv env;
  std::optional<testing::RealEngine> engine;
  QWidget window;
};

// What a person would call a photo: a readable image of a photo format with
// a plausible size, not one of the corpus's broken, questionable or
// scientific test files; of the RAW files, those whose embedded preview the
// corpus notes as usable.
bool isPhoto(const ManifestRow& row) {
  static const QStringList kRawWithPreview{QStringLiteral("raw/src-exiv2/Canon-R6-pruned.CR3"),
                                           QStringLiteral("raw/src-libimage-exiftool-perl/FujiFilm.raf")};
  if (row.format == u"raw") return kRawWithPreview.contains(row.path);
  static const QStringList kNotPhotos{QStringLiteral("poc"),
                                      QStringLiteral("fuzz"),
                                      QStringLiteral("bad"),
                                      QStringLiteral("issue"),
                                      QStringLiteral("crash"),
                                      QStringLiteral("/q/"),
                                      QStringLiteral("/b/"),
                                      QStringLiteral("float"),
                                      QStringLiteral("12bit"),
                                      QStringLiteral("32bit"),
                                      QStringLiteral("gdk-pixbuf-tests")};
  for (const QString& marker : kNotPhotos) {
    if (row.path.contains(marker, Qt::CaseInsensitive)) return false;
  }
  bool wideOk = false;
  bool highOk = false;
  const int width = row.width.toInt(&wideOk);
  const int height = row.height.toInt(&highOk);
  return row.error.isEmpty() && wideOk && highOk && width > 0 && height > 0 && width <= 100'000 && height <= 100'000;
}

TEST_F(PhotoFixturesViewTest, EveryPhotoShowsAndBrokenFilesShowTheBrokenState) {
  const std::vector<ManifestRow> rows = readManifest();
  ASSERT_GT(rows.size(), 400u);
  int photos = 0;
  // A dozen views at a time, as a swipe review keeps a few around.
  constexpr size_t kBatch = 12;
  for (size_t start = 0; start < rows.size(); start += kBatch) {
    std::vector<std::pair<const ManifestRow*, std::unique_ptr<RawAwarePhotoImage>>> views;
    for (size_t i = start; i < std::min(rows.size(), start + kBatch); ++i) {
      const QString path = photoFixture(rows[i].path);
      auto view = std::make_unique<RawAwarePhotoImage>(PhotoDto{.id = qint64(i), .path = path.toStdString()}, &window);
      view->setGeometry(window.rect());
      view->show();
      views.emplace_back(&rows[i], std::move(view));
    }
    for (auto& [row, view] : views) {
      RawAwarePhotoImage* shown = view.get();
      const bool settled = QTest::qWaitFor([shown] { return shown->showing() != Showing::loading; }, 20000);
      EXPECT_TRUE(settled) << row->path.toStdString();
      if (isPhoto(*row)) {
        ++photos;
        EXPECT_EQ(shown->showing(), Showing::full) << row->path.toStdString();
        EXPECT_FALSE(shown->shownImage().isNull()) << row->path.toStdString();
      } else {
        // Whatever it is, it shows or shows the broken state.
        EXPECT_TRUE(shown->showing() == Showing::full || shown->showing() == Showing::unavailable)
            << row->path.toStdString();
      }
    }
  }
  EXPECT_GT(photos, 300);
}

TEST_F(PhotoFixturesViewTest, An8000By6000JpegShowsItsFullImage) {
  QTemporaryDir dir;
  const QString path = testing::writeTestImage(dir.filePath("huge.jpg"), {8000, 6000});
  RawAwarePhotoImage view(PhotoDto{.id = 1, .path = path.toStdString()}, &window);
  view.setGeometry(window.rect());
  view.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.showing() != Showing::loading; }, 20000));
  EXPECT_EQ(view.showing(), Showing::full);
  const QSize screen = window.screen()->size() * window.screen()->devicePixelRatio();
  EXPECT_EQ(view.shownImage().size(), QSize(8000, 6000).scaled(screen, Qt::KeepAspectRatio));
}

}  // namespace
}  // namespace zandel
