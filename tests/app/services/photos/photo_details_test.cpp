/*
 * Checks the size and camera facts read from photo files. Most inputs are built here byte by byte:
 * a list of tags becomes a TIFF block, which is used bare as a raw file or wrapped into a JPEG,
 * PNG or WebP, then written to a temporary folder and loaded from there. The tag sizes differ from
 * the real image size, so a result shows which of the two sources was used. The last test compares
 * real photos with a manifest and is skipped when no fixture folder is available.
 */
#include "services/photos/photo_details.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <future>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "support/files.h"

namespace zandel {
namespace {

// --- a small TIFF/EXIF writer, independent of the reader under test --------

struct Tag {
  quint16 id;
  quint16 type;  // 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL, 10 SRATIONAL
  // Counts values, not bytes: two SHORTs have count 2 and take 4 bytes, and a RATIONAL has count 1
  // and takes 8.
  quint32 count;
  QByteArray value;  // little-endian
};

// Low byte first: 0x8769 is written as 69 87.
QByteArray le16(quint16 v) { return QByteArray(1, char(v & 0xFF)) + char(v >> 8); }
QByteArray le32(quint32 v) { return le16(v & 0xFFFF) + le16(v >> 16); }
QByteArray be32(quint32 v) {
  return QByteArray(1, char(v >> 24)) + char((v >> 16) & 0xFF) + char((v >> 8) & 0xFF) + char(v & 0xFF);
}

// The closing NUL belongs to the value and is counted: "Canon" has count 6.
Tag ascii(quint16 id, const QByteArray& text) { return {id, 2, quint32(text.size() + 1), text + '\0'}; }
Tag shorts(quint16 id, std::initializer_list<quint16> values) {
  QByteArray bytes;
  for (quint16 v : values) bytes += le16(v);
  return {id, 3, quint32(values.size()), bytes};
}
Tag rational(quint16 id, quint32 numerator, quint32 denominator) {
  return {id, 5, 1, le32(numerator) + le32(denominator)};
}
Tag srational(quint16 id, qint32 numerator, qint32 denominator) {
  // The casts keep the bit pattern, so -1 is written as FF FF FF FF.
  return {id, 10, 1, le32(quint32(numerator)) + le32(quint32(denominator))};
}

// A little-endian TIFF block: IFD0 and, when given, an Exif IFD.
QByteArray tiff(QList<Tag> primary, const QList<Tag>& exif) {
  // Must agree with what writeIfd produces, because the Exif IFD's position is computed from it.
  // An IFD is a 2-byte count, 12 bytes a tag and a 4-byte link; values over 4 bytes follow, padded
  // to an even length. kCamera plus the pointer gives 2 + 36 + 4 + 10 + 14 = 66.
  auto ifdSize = [](const QList<Tag>& tags) {
    qsizetype size = 2 + 12 * tags.size() + 4;
    for (const Tag& t : tags) size += t.value.size() > 4 ? t.value.size() + (t.value.size() & 1) : 0;
    return size;
  };
  auto writeIfd = [](const QList<Tag>& unsorted, quint32 at) {
    QList<Tag> tags = unsorted;
    // TIFF wants the entries in ascending tag order. Sorting a copy leaves the caller's list as it
    // was.
    std::sort(tags.begin(), tags.end(), [](const Tag& a, const Tag& b) { return a.id < b.id; });
    QByteArray entries = le16(quint16(tags.size()));
    QByteArray data;
    // Offsets count from the start of the TIFF block, not of this IFD. With three tags at 8 the
    // long values begin at 8 + 2 + 36 + 4 = 50.
    const quint32 dataAt = at + 2 + 12 * quint32(tags.size()) + 4;
    for (const Tag& t : tags) {
      entries += le16(t.id) + le16(t.type) + le32(t.count);
      if (t.value.size() <= 4) {
        // A value of up to 4 bytes sits in the entry itself, filled up with zeros on the right:
        // ISO 200 becomes C8 00 00 00.
        entries += t.value + QByteArray(4 - t.value.size(), '\0');
      } else {
        entries += le32(dataAt + quint32(data.size()));
        data += t.value;
        if (data.size() & 1) data += '\0';
      }
    }
    // A zero link says that no further IFD is chained to this one.
    return entries + le32(0) + data;
  };
  // Added before the size is taken, so that its 12 bytes count. Its value fits in the entry, so
  // filling it in later moves nothing.
  if (!exif.isEmpty()) primary.append({0x8769, 4, 1, le32(0)});  // pointer, filled below
  // IFD0 starts right after the 8-byte header, and the Exif IFD right after IFD0: 8 + 66 = 74 for
  // kCamera.
  const quint32 exifAt = 8 + quint32(ifdSize(primary));
  if (!exif.isEmpty()) primary.last().value = le32(exifAt);
  // The length is given because the signature ends in a NUL, which a plain C string would lose.
  QByteArray out = QByteArray("II*\0", 4) + le32(8) + writeIfd(primary, 8);
  if (!exif.isEmpty()) out += writeIfd(exif, exifAt);
  return out;
}

QByteArray encoded(const char* format, int width = 64, int height = 48) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

QByteArray jpegWithExif(const QByteArray& tiffBlock) {
  const QByteArray jpeg = encoded("JPEG");
  const QByteArray payload = QByteArray("Exif\0\0", 6) + tiffBlock;
  // A segment's length counts its own two bytes but not the marker. It has 16 bits, so the payload
  // must stay within 65,533 bytes.
  const quint16 length = quint16(payload.size() + 2);
  // A comment before the EXIF segment, as some cameras write.
  const QByteArray comment = QByteArray("\xFF\xFE\x00\x07", 4) + "hello";
  // Both segments go between the 2-byte start marker and the rest of the encoded image. JPEG
  // lengths are big-endian, unlike the TIFF data inside.
  return jpeg.left(2) + comment + "\xFF\xE1" + char(length >> 8) + char(length & 0xFF) + payload + jpeg.mid(2);
}

quint32 crc32(const QByteArray& bytes) {
  quint32 crc = 0xFFFFFFFF;
  for (const char c : bytes) {
    crc ^= quint8(c);
    // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

QByteArray pngWithExif(const QByteArray& tiffBlock) {
  const QByteArray png = encoded("PNG");
  // The closing IEND chunk is 12 bytes: length, type and checksum, with no data. The new chunk
  // goes in front of it because IEND must be last.
  const qsizetype iend = png.size() - 12;
  const QByteArray chunk = QByteArray("eXIf") + tiffBlock;
  // The length covers the data alone, while the checksum covers the type and the data.
  return png.left(iend) + be32(quint32(tiffBlock.size())) + chunk + be32(crc32(chunk)) + png.mid(iend);
}

QByteArray webpWithExif(const QByteArray& tiffBlock) {
  QByteArray body = QByteArray("WEBP") + "EXIF" + le32(quint32(tiffBlock.size())) + tiffBlock;
  // RIFF chunks are padded to an even length. The pad byte counts in the outer size but not in the
  // chunk's own.
  if (tiffBlock.size() & 1) body += '\0';
  return QByteArray("RIFF") + le32(quint32(body.size())) + body;
}

enum : quint16 {
  kMake = 0x010F,
  kModel = 0x0110,
  kExposureTime = 0x829A,
  kFNumber = 0x829D,
  kIso = 0x8827,
  kDateTimeOriginal = 0x9003,
  kFocalLength = 0x920A,
  kPixelX = 0xA002,
  kPixelY = 0xA003,
};

// The trailing spaces in the make are there to be trimmed by the reader.
const QList<Tag> kCamera = {ascii(kMake, "Canon   "), ascii(kModel, "Canon EOS 70D")};
// The fractions are not in lowest terms on purpose: 10/2500 should be shown as 1/250, 28/10 as
// 14/5 and 50/1 as 50.
const QList<Tag> kCapture = {
    rational(kExposureTime, 10, 2500),
    rational(kFNumber, 28, 10),
    shorts(kIso, {200}),
    ascii(kDateTimeOriginal, "2015:10:29 15:44:44"),
    rational(kFocalLength, 50, 1),
    shorts(kPixelX, {6000}),
    shorts(kPixelY, {4000}),
};

class PhotoDetailsTest : public ::testing::Test {
 protected:
  // The name matters as well as the bytes, since its extension goes along with the path. Blocks
  // until the load is finished.
  PhotoDetails load(const char* name, const QByteArray& bytes) {
    const QString path = QDir(dir_.path()).filePath(QString::fromUtf8(name));
    testing::writeFileBytes(path, bytes);
    return QCoro::waitFor(loadPhotoDetails(path));
  }
  QTemporaryDir dir_;
};

TEST_F(PhotoDetailsTest, AJpegWithFullExif) {
  const PhotoDetails details = load("a.jpg", jpegWithExif(tiff(kCamera, kCapture)));
  EXPECT_EQ(details.width, 64);  // the image's own size, not the EXIF one
  EXPECT_EQ(details.height, 48);
  EXPECT_EQ(details.make, QStringLiteral("Canon"));
  EXPECT_EQ(details.model, QStringLiteral("Canon EOS 70D"));
  EXPECT_EQ(details.iso, QStringLiteral("200"));
  EXPECT_EQ(details.exposure, QStringLiteral("1/250"));
  EXPECT_EQ(details.fNumber, QStringLiteral("14/5"));
  EXPECT_EQ(details.focalLength, QStringLiteral("50"));
  EXPECT_EQ(details.dateTaken, QStringLiteral("2015:10:29 15:44:44"));
}

TEST_F(PhotoDetailsTest, OddValuesAreShownOrLeftOut) {
  const QList<Tag> odd = {
      rational(kExposureTime, 0, 0),  // "0/0": no value, not a division by zero
      rational(kFNumber, 28, 0),      // zero denominator
      shorts(kIso, {100, 200}),      srational(kFocalLength, 35, -1), ascii(kDateTimeOriginal, ""),
  };
  // A make of nothing but spaces is trimmed to nothing and counts as missing, as does the empty
  // date. In 35/-1 the sign moves to the front and the denominator of 1 is dropped.
  const PhotoDetails details = load("b.jpg", jpegWithExif(tiff({ascii(kMake, "    ")}, odd)));
  EXPECT_EQ(details.make, std::nullopt);
  EXPECT_EQ(details.model, std::nullopt);
  EXPECT_EQ(details.exposure, std::nullopt);
  EXPECT_EQ(details.fNumber, std::nullopt);
  EXPECT_EQ(details.iso, QStringLiteral("[100, 200]"));
  EXPECT_EQ(details.focalLength, QStringLiteral("-35"));
  EXPECT_EQ(details.dateTaken, std::nullopt);
  EXPECT_EQ(details.width, 64);
}

TEST_F(PhotoDetailsTest, APlainPngHasSizeAndNoFacts) {
  const PhotoDetails details = load("c.png", encoded("PNG", 30, 20));
  // Compares the whole struct, so a fact set by mistake fails the test too.
  EXPECT_EQ(details, (PhotoDetails{30, 20}));
}

TEST_F(PhotoDetailsTest, ExifInsidePngAndWebp) {
  EXPECT_EQ(load("d.png", pngWithExif(tiff(kCamera, kCapture))).make, QStringLiteral("Canon"));
  // No WebP image data: the size comes from the EXIF tags.
  const PhotoDetails webp = load("e.webp", webpWithExif(tiff(kCamera, kCapture)));
  EXPECT_EQ(webp.make, QStringLiteral("Canon"));
  EXPECT_EQ(webp.width, 6000);
  EXPECT_EQ(webp.height, 4000);
}

// The size of a WebP comes from its frame or canvas header alone: the image
// data is never read, so the decoder cannot supply it.
TEST_F(PhotoDetailsTest, AWebpTakesItsSizeFromItsHeader) {
  if (!QImageWriter::supportedImageFormats().contains("webp")) GTEST_SKIP() << "no WebP writer";
  struct WebpCase {
    const char* name;
    int quality;  // 100: lossless ("VP8L"), else lossy ("VP8 ")
    bool alpha;   // lossy with alpha: the extended form ("VP8X")
    QByteArray chunk;
  };
  const WebpCase cases[] = {
      {"lossy.webp", 80, false, "VP8 "},
      {"lossless.webp", 100, false, "VP8L"},
      {"extended.webp", 80, true, "VP8X"},
  };
  for (const WebpCase& c : cases) {
    // Two unequal odd numbers, so swapped sides or a size rounded to even would show.
    QImage image(61, 37, c.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(c.alpha ? QColor(0, 128, 128, 100) : QColor(Qt::darkCyan));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "WEBP", c.quality)) << c.name;
    // The first chunk's type follows "RIFF", the size and "WEBP", 12 bytes in all. The check makes
    // sure the encoder chose the form this case is about.
    ASSERT_EQ(bytes.mid(12, 4), c.chunk) << c.name;
    EXPECT_EQ(load(c.name, bytes), (PhotoDetails{61, 37})) << c.name;
  }
}

TEST_F(PhotoDetailsTest, ARawFileTakesItsSizeFromExif) {
  const PhotoDetails raw = load("f.nef", tiff(kCamera, kCapture));
  EXPECT_EQ(raw.width, 6000);
  EXPECT_EQ(raw.height, 4000);
  EXPECT_EQ(raw.exposure, QStringLiteral("1/250"));

  // 12001/2 is 6000.5 and becomes 6000; 4000/0 has no value, so the height is missing while the
  // width stays.
  const PhotoDetails rationalSize =
      load("g.nef", tiff(kCamera, {rational(kPixelX, 12001, 2), rational(kPixelY, 4000, 0)}));
  EXPECT_EQ(rationalSize.width, 6000);  // the fraction dropped
  EXPECT_EQ(rationalSize.height, std::nullopt);
  EXPECT_EQ(rationalSize.make, QStringLiteral("Canon"));  // a bad size tag costs only the size
}

TEST_F(PhotoDetailsTest, UnreadableOrUnknownFiles) {
  EXPECT_TRUE(QCoro::waitFor(loadPhotoDetails(QDir(dir_.path()).filePath(QStringLiteral("gone.jpg")))).isEmpty());
  EXPECT_TRUE(load("h.bin", QByteArray("not a photo at all")).isEmpty());
  // The block's IFD offset points far beyond its 8 bytes, so no tag can be read.
  EXPECT_TRUE(load("i.jpg", jpegWithExif(QByteArray("II*\0\xFF\xFF\xFF\xFF", 8))).make == std::nullopt);
}

#ifndef _WIN32
// A FIFO put in a photo's place: the details are empty at once, never a read
// waiting for a writer that does not come.
TEST_F(PhotoDetailsTest, AFifoInAPhotosPlaceGivesNothingAtOnce) {
  const QString fifo = QDir(dir_.path()).filePath(QStringLiteral("photo.jpg"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // Runs on a thread of its own so that a read stuck on the pipe fails the test instead of hanging
  // it.
  auto read = std::async(std::launch::async, [&fifo] { return readPhotoDetails(fifo); });
  const bool answered = read.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // The future's destructor waits for the thread, so a stuck reader must be freed before the
  // assertion below leaves the test. Opening without blocking fails at once if nobody is reading,
  // and closing again gives a waiting reader its end of file.
  if (!answered) {
    // Lets the stuck reader go so the test can end.
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  }
  ASSERT_TRUE(answered) << "the details wait on the pipe";
  EXPECT_TRUE(read.get().isEmpty());
}
#endif

// Real photos: camera JPEGs against the facts recorded for them, and a phone
// HEIC whose image this decoder cannot read.
TEST(PhotoDetailsOfRealPhotos, CameraFactsAndSizes) {
  const QString root = qEnvironmentVariable("ZANDEL_PHOTO_FIXTURES");
  QFile manifest(QDir(root).filePath(QStringLiteral("MANIFEST.tsv")));
  if (root.isEmpty() || !manifest.open(QIODevice::ReadOnly))
    GTEST_SKIP() << "no photo fixtures at " << root.toStdString();
  // Skips the row of column names.
  manifest.readLine();
  int checked = 0;
  while (!manifest.atEnd()) {
    // path, format, source, bytes, sha256, type, width, height, make, model, ...
    const QStringList row = QString::fromUtf8(manifest.readLine()).chopped(1).split(u'\t');
    // Ten columns are needed because the model in row[9] is read below. Rows without a recorded
    // make are passed over.
    if (row.size() < 10 || row[1] != QLatin1String("jpeg") || row[8].isEmpty() ||
        row[2] == QLatin1String("src-libimage-exiftool-perl")) {  // that package's files hold deliberately odd EXIF
      continue;
    }
    const PhotoDetails details = QCoro::waitFor(loadPhotoDetails(QDir(root).filePath(row[0])));
    // The recorded text is trimmed because the loaded facts are trimmed too.
    EXPECT_EQ(details.make, row[8].trimmed()) << row[0].toStdString();
    EXPECT_EQ(details.model, row[9].trimmed()) << row[0].toStdString();
    EXPECT_EQ(details.width, row[6].toLongLong()) << row[0].toStdString();
    EXPECT_EQ(details.height, row[7].toLongLong()) << row[0].toStdString();
    ++checked;
  }
  // Guards against a manifest or filter that lets almost no row through, which would pass without
  // testing anything.
  EXPECT_GT(checked, 30);

  const PhotoDetails heic =
      QCoro::waitFor(loadPhotoDetails(QDir(root).filePath(QStringLiteral("heic/src-exiv2/IMG_3578.heic"))));
  EXPECT_EQ(heic.make, QStringLiteral("Apple"));
  EXPECT_EQ(heic.width, 4032);
  EXPECT_EQ(heic.height, 3024);
  EXPECT_TRUE(heic.dateTaken);
}

}  // namespace
}  // namespace zandel
