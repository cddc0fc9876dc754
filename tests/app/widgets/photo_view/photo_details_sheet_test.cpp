/*
 * Checks the photo details sheet in two ways: through the helpers that turn a capture time and
 * EXIF values into text, and through real sheets whose labels are looked up by object name and
 * accessible name. Sheets take the photo's own data plus an optional coroutine that reads the
 * capture facts, which lets a test return nothing, hold the read back or make it throw. Rows taken
 * from the photo are checked right after construction, while results of the read are checked only
 * once factsLoaded() is true. Expected texts are English, so the language is set before each test.
 */
#include "widgets/photo_view/photo_details_sheet.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

#include "app/accessible_names.h"
#include "app/gate.h"
#include "app/screens/screen_test_support.h"
#include "app/support/photo_fixtures.h"
#include "l10n/app_localizations_ext.h"

namespace zandel {
namespace {

// Puts the process in UTC for the length of a scope, so that local times have one expected text on
// every machine. The zone is process-wide, so declare it before the first time is formatted.
class UtcZone {
 public:
  UtcZone() : saved_(qgetenv("TZ")) {
    // The C library keeps the zone it has already read; tzset() makes it read TZ again, so it must
    // follow the change.
    qputenv("TZ", "UTC");
    tzset();
  }
  ~UtcZone() {
    qputenv("TZ", saved_);
    tzset();
  }

 private:
  QByteArray saved_;
};

class PhotoDetailsSheetTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::useEnglish(); }
};

// The value shown beside `label`.
QString valueOf(const QWidget& sheet, const QString& label) {
  // The value labels share one object name, so the accessible name, which equals the row's label,
  // tells them apart.
  for (QLabel* value : sheet.findChildren<QLabel*>("photoDetails.value")) {
    if (value->accessibleName() == label) return value->text();
  }
  // A text no row is expected to show, so a test can tell an absent row from one with an empty
  // value.
  return QStringLiteral("<none>");
}

TEST_F(PhotoDetailsSheetTest, CaptureTimeInLocalTimeOrUnknown) {
  UtcZone utc;
  // Zero is a real time, the start of the epoch, and must not be taken for a missing one; only
  // nullopt has no text.
  EXPECT_EQ(capturedText(0), "1970-01-01 00:00");
  EXPECT_EQ(capturedText(1'710'000'300), "2024-03-09 16:05");
  EXPECT_EQ(capturedText(std::nullopt), std::nullopt);

  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  // The reader returns empty details, so the rows checked below come from the photo alone and need
  // no file on disk.
  PhotoDetailsSheet zero(PhotoDto{.path = "/p/a.jpg", .sizeBytes = 2048, .takenAt = 0},
                         [](QString) -> QCoro::Task<PhotoDetails> { co_return PhotoDetails{}; });
  EXPECT_EQ(valueOf(zero, l10n.photoViewerCaptured()), "1970-01-01 00:00");
  EXPECT_EQ(valueOf(zero, l10n.photoViewerFileName()), "a.jpg");
  EXPECT_EQ(valueOf(zero, l10n.photoViewerPath()), "/p/a.jpg");
  EXPECT_EQ(valueOf(zero, l10n.photoViewerFileFormat()), "JPG");
  // Without a capture time the row stays and says "Unknown"; without a file extension the format
  // row is left out altogether.
  PhotoDetailsSheet none(PhotoDto{.path = "/p/noext"},
                         [](QString) -> QCoro::Task<PhotoDetails> { co_return PhotoDetails{}; });
  EXPECT_EQ(valueOf(none, l10n.photoViewerCaptured()), "Unknown");
  EXPECT_EQ(valueOf(none, l10n.photoViewerFileFormat()), "<none>");
  EXPECT_EQ(none.objectName(), "photoDetails.sheet");
  EXPECT_EQ(testing::accessibleNameProblems(&none), "");
}

// A name like "3840x2160.jpg" is drawn as it is, without the font's
// contextual alternates; other values keep the font's shaping.
TEST_F(PhotoDetailsSheetTest, NamesAndPathsAreDrawnWithoutShaping) {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  PhotoDetailsSheet sheet(PhotoDto{.path = "/p/3840x2160.jpg", .sizeBytes = 2048},
                          [](QString) -> QCoro::Task<PhotoDetails> { co_return PhotoDetails{}; });
  // Reads the one style bit and ignores the rest of the font. A label without a row gives false,
  // so the two checks for true also prove that their rows exist.
  const auto unshaped = [&](const QString& label) {
    for (QLabel* value : sheet.findChildren<QLabel*>("photoDetails.value")) {
      if (value->accessibleName() == label) return bool(value->font().styleStrategy() & QFont::PreferNoShaping);
    }
    return false;
  };
  EXPECT_TRUE(unshaped(l10n.photoViewerFileName()));
  EXPECT_TRUE(unshaped(l10n.photoViewerPath()));
  EXPECT_FALSE(unshaped(l10n.photoViewerFileSize()));
}

TEST_F(PhotoDetailsSheetTest, CaptureFactsShowOnlyWhatIsPresent) {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  // Width without height gives no resolution row, and a model without a make stands alone as the
  // camera. The list comparison also fixes the order of the rows.
  PhotoDetails oneSide;
  oneSide.width = 4000;
  oneSide.model = QStringLiteral("X100");
  oneSide.exposure = QStringLiteral("1/250");
  oneSide.fNumber = QStringLiteral("2.8");
  oneSide.focalLength = QStringLiteral("23");
  const auto rows = captureFactRows(oneSide);
  const QList<QPair<QString, QString>> expected{{l10n.photoViewerCamera(), "X100"},
                                                {l10n.photoViewerShutterSpeed(), "1/250s"},
                                                {l10n.photoViewerAperture(), "f/2.8"},
                                                {l10n.photoViewerFocalLength(), "23mm"}};
  EXPECT_EQ(rows, expected);
  PhotoDetails full = oneSide;
  full.height = 3000;
  full.make = QStringLiteral("Fuji");
  // With both sides known the resolution row comes first, which moves the camera to index 1, where
  // make and model are joined by a space.
  EXPECT_EQ(captureFactRows(full).first(), qMakePair(l10n.photoViewerResolution(), QStringLiteral("4000 × 3000")));
  EXPECT_EQ(captureFactRows(full)[1].second, "Fuji X100");
}

// Every fixture JPEG's aperture, shutter speed and focal length read as a
// camera shows them: "f/2.8", never the stored fraction "f/14/5".
TEST_F(PhotoDetailsSheetTest, FixtureCaptureFactsReadAsNumbers) {
  if (!testing::havePhotoFixtures()) GTEST_SKIP() << "photo fixtures not found";
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  // At most one decimal is accepted. A stored 14/5 has to arrive as "f/2.8": "f/14/5" fails on its
  // second slash. Shutter speeds may be a fraction such as "1/250s" or plain seconds such as
  // "2.5s".
  const QHash<QString, QRegularExpression> forms{
      {l10n.photoViewerAperture(), QRegularExpression(QStringLiteral("^f/\\d+(\\.\\d)?$"))},
      {l10n.photoViewerShutterSpeed(), QRegularExpression(QStringLiteral("^(1/\\d+|\\d+(\\.\\d)?)s$"))},
      {l10n.photoViewerFocalLength(), QRegularExpression(QStringLiteral("^\\d+(\\.\\d)?mm$"))},
  };
  QFile manifest(testing::photoFixture(QStringLiteral("MANIFEST.tsv")));
  ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
  int apertures = 0;
  for (const QString& line : QString::fromUtf8(manifest.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
    const QString path = line.section(u'\t', 0, 0);
    if (line.section(u'\t', 1, 1) != QLatin1String("jpeg")) continue;
    for (const auto& [label, value] : captureFactRows(readPhotoDetails(testing::photoFixture(path)))) {
      // Rows with no numeric form here, such as the camera, are not checked.
      if (!forms.contains(label)) continue;
      EXPECT_TRUE(forms[label].match(value).hasMatch()) << path.toStdString() << ": " << value.toStdString();
      if (label == l10n.photoViewerAperture()) ++apertures;
    }
  }
  // Guards against an empty pass: if no facts were read, the loop above would have nothing to
  // check and the test would still succeed.
  EXPECT_GT(apertures, 50);
}

// The sheet opens as tall as what it shows, and grows when the capture facts
// arrive after it opened: nothing is left to scroll to.
TEST_F(PhotoDetailsSheetTest, TheSheetFitsItsRowsAtTheBottomOfTheWindow) {
  QWidget window;
  window.setGeometry(0, 0, 1024, 700);
  window.show();
  // Holds the read back until it is opened, so the sheet can be measured before and after the
  // facts arrive. The reader captures it and the facts by reference, so both must outlive the
  // read.
  testing::Gate read;
  PhotoDetails facts;
  facts.width = 6000;
  facts.height = 4000;
  facts.make = QStringLiteral("Camera maker");
  facts.model = QStringLiteral("Model 7");
  facts.iso = QStringLiteral("200");
  facts.exposure = QStringLiteral("1/250");
  facts.fNumber = QStringLiteral("2.8");
  facts.focalLength = QStringLiteral("35");
  facts.dateTaken = QStringLiteral("2024:03:09 07:05:12");
  const QString folder = QStringLiteral("/home/someone/Pictures/Holidays in the mountains with the whole family/2024");
  const PhotoDto photo{.path = (folder + QStringLiteral("/IMG_0001.jpg")).toStdString(), .sizeBytes = 4096};
  QDialog* dialog = showPhotoDetailsSheet(photo, &window, [&](QString) -> QCoro::Task<PhotoDetails> {
    co_await read.wait();
    co_return facts;
  });
  auto* sheet = dialog->findChild<PhotoDetailsSheet*>();
  ASSERT_NE(sheet, nullptr);
  auto* scroll = sheet->findChild<QScrollArea*>();
  // Pending layout work has to run first, or the scroll bar would still hold its old range. A
  // maximum of 0 means that the content fits.
  const auto fitsWhole = [&] {
    QCoreApplication::processEvents();
    return scroll->verticalScrollBar()->maximum() == 0;
  };
  EXPECT_TRUE(fitsWhole()) << "while the facts are read";
  // Taken while the gate is still closed and after the events above were handled, so it is the
  // settled height without the facts.
  const int opened = dialog->height();
  read.open();
  ASSERT_TRUE(testing::waitUntil([&] { return sheet->factsLoaded(); }));
  EXPECT_GT(dialog->height(), opened);
  EXPECT_TRUE(fitsWhole()) << "with every row";
  // The sheet may take two thirds of the 700 pixel window at most: 1400 / 3 is 466 in whole
  // numbers.
  EXPECT_LE(dialog->height(), 700 * 2 / 3);
  EXPECT_EQ(dialog->geometry().bottom(), window.geometry().bottom());
  dialog->close();
}

TEST_F(PhotoDetailsSheetTest, AnUnreadableFileSaysItHasNoExif) {
  QTemporaryDir dir;
  // No reader is passed, so the sheet uses its default one on a path where no file was written.
  PhotoDetailsSheet sheet(PhotoDto{.path = dir.filePath("missing.jpg").toStdString()});
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.factsLoaded(); }));
  auto* none = sheet.findChild<QLabel*>("photoDetails.noExif");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->text(), "No EXIF metadata found in this file.");
  // A failed read shows nothing below the divider.
  PhotoDetailsSheet failed(PhotoDto{.path = "/x.jpg"}, [](QString) -> QCoro::Task<PhotoDetails> {
    // The co_return below is never reached, but it makes the lambda a coroutine: the exception is
    // then kept in the task and comes out where the task is awaited, not at the call.
    throw std::runtime_error("io");
    co_return {};
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return failed.factsLoaded(); }));
  // A read that threw still counts as loaded, but must not claim that the file has no EXIF.
  EXPECT_FALSE(failed.findChild<QLabel*>("photoDetails.noExif"));
}

}  // namespace
}  // namespace zandel
