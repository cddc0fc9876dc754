/*
 * Finds the EXIF block inside a photo's bytes, has libexif parse it, and turns single tags into
 * text or integers. exifBlock picks a container walker by the leading bytes; the PNG, WebP and ISO
 * media walkers pass what they find through tiffBlock, so the block starts with the six-byte
 * header libexif expects. read keeps the parsed result in a shared Data object. text and
 * firstInteger look entries up there, check them with isWhole before touching their bytes, and
 * decode them in the block's own byte order.
 */
#include "services/photos/exif_reader.h"

#include <libexif/exif-data.h>

#include <QStringList>

#include <limits>
#include <numeric>

namespace zandel {
namespace {

// The explicit length keeps the two trailing NULs, which a plain literal would lose.
const QByteArray kExifHeader("Exif\0\0", 6);
// Larger EXIF blocks are not plausible; a file claiming one is damaged.
constexpr qsizetype kMaxExifBlock = 64 * 1024 * 1024;
constexpr qsizetype kMaxTextBytes = 1024 * 1024;

// Reads of big- and little-endian integers that fail instead of reading past the end.
struct Bytes {
  // Only a reference: the array must outlive this view.
  const QByteArray& data;

  // Subtracting from the size avoids overflow in pos + count. With 10 bytes, position 8 and count
  // 2 pass (8 <= 8), count 3 fails (8 <= 7).
  bool has(qsizetype pos, qsizetype count) const { return pos >= 0 && count >= 0 && pos <= data.size() - count; }
  // Unchecked: call has() for the position first.
  quint8 u8(qsizetype pos) const { return static_cast<quint8>(data[pos]); }
  // Takes up to 8 bytes, most significant first: 01 2C gives 1 * 256 + 44 = 300.
  std::optional<quint64> be(qsizetype pos, int size) const {
    if (!has(pos, size)) return std::nullopt;
    quint64 value = 0;
    for (int i = 0; i < size; ++i) value = (value << 8) | u8(pos + i);
    return value;
  }
  std::optional<quint32> le32(qsizetype pos) const {
    if (!has(pos, 4)) return std::nullopt;
    return quint32(u8(pos)) | quint32(u8(pos + 1)) << 8 | quint32(u8(pos + 2)) << 16 | quint32(u8(pos + 3)) << 24;
  }
  bool startsWith(qsizetype pos, const char* text, qsizetype size) const {
    return has(pos, size) && data.mid(pos, size) == QByteArray(text, size);
  }
};

bool isTiffHeader(const QByteArray& data) {
  return data.startsWith(QByteArray("II*\0", 4)) || data.startsWith(QByteArray("MM\0*", 4));
}

// A block found inside another container: a bare TIFF block, or one behind
// an "Exif\0\0" header as some writers add.
std::optional<QByteArray> tiffBlock(QByteArray block) {
  // Stripped here and added back below, so the result carries the header exactly once.
  if (block.startsWith(kExifHeader)) block.remove(0, kExifHeader.size());
  if (!isTiffHeader(block)) return std::nullopt;
  return kExifHeader + block;
}

// The first APP1 segment that holds EXIF, found by walking the segments:
// libexif's own search gives up at the first segment it does not know (a
// comment before the EXIF segment, as some cameras write).
std::optional<QByteArray> jpegExif(const QByteArray& file) {
  const Bytes bytes{file};
  // Skips the two-byte start-of-image marker.
  qsizetype pos = 2;
  while (bytes.has(pos, 4)) {
    if (bytes.u8(pos) != 0xFF) return std::nullopt;
    const quint8 marker = bytes.u8(pos + 1);
    // Advances by one byte only, because the second FF may itself begin the marker: FF FF E1 is a
    // fill byte followed by FF E1.
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {  // no length
      pos += 2;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // image data: no EXIF before it
    // The length counts its own two bytes but not the marker, so a value below 2 is damage. A
    // segment at 2 with length 16 is followed by one at 2 + 2 + 16 = 20.
    const qsizetype length = static_cast<qsizetype>(*bytes.be(pos + 2, 2));
    if (length < 2 || !bytes.has(pos + 2, length)) return std::nullopt;
    // APP1 also carries other data such as XMP, so the marker alone does not prove EXIF. The
    // returned bytes begin with the header already.
    if (marker == 0xE1 && bytes.startsWith(pos + 4, kExifHeader.constData(), kExifHeader.size())) {
      return file.mid(pos + 4, length - 2);
    }
    pos += 2 + length;
  }
  return std::nullopt;
}

std::optional<QByteArray> pngExif(const QByteArray& file) {
  const Bytes bytes{file};
  // Chunks start after the 8-byte signature; each is a length, a type, the data and a 4-byte
  // checksum. The length covers the data alone, hence the extra 4 in the bounds check and the 12
  // in the step.
  qsizetype pos = 8;
  while (true) {
    const auto length = bytes.be(pos, 4);
    if (!length || !bytes.has(pos + 8, static_cast<qsizetype>(*length) + 4)) return std::nullopt;
    const QByteArray type = file.mid(pos + 4, 4);
    if (type == "eXIf") return tiffBlock(file.mid(pos + 8, static_cast<qsizetype>(*length)));
    if (type == "IEND") return std::nullopt;
    pos += 12 + static_cast<qsizetype>(*length);
  }
}

std::optional<QByteArray> webpExif(const QByteArray& file) {
  const Bytes bytes{file};
  // Skips "RIFF", the 4-byte size and "WEBP".
  qsizetype pos = 12;
  while (true) {
    const auto size = bytes.le32(pos + 4);
    if (!size || !bytes.has(pos + 8, static_cast<qsizetype>(*size))) return std::nullopt;
    if (file.mid(pos, 4) == "EXIF") return tiffBlock(file.mid(pos + 8, static_cast<qsizetype>(*size)));
    // Chunks are padded to an even length that the size field leaves out: a 5-byte chunk at 12 is
    // followed by one at 12 + 8 + 5 + 1 = 26.
    pos += 8 + static_cast<qsizetype>(*size) + (*size & 1);
  }
}

// ISO base media boxes (HEIC, AVIF).
struct Box {
  QByteArray type;
  qsizetype body = 0;
  qsizetype end = 0;
};

// Reads the box at pos and moves pos behind it; on failure pos stays. The caller keeps end within
// the data, since the size is read without a further check. A box of size 24 at 100 has its body
// at 108 and its end at 124.
bool nextBox(const Bytes& bytes, qsizetype& pos, qsizetype end, Box& box) {
  if (pos > end - 8) return false;
  quint64 size = *bytes.be(pos, 4);
  qsizetype header = 8;
  // Size 1 means a 64-bit size follows the type; size 0 means the box runs to the end of its
  // parent.
  if (size == 1) {
    const auto large = bytes.be(pos + 8, 8);
    if (!large || pos + 16 > end) return false;
    size = *large;
    header = 16;
  } else if (size == 0) {
    size = static_cast<quint64>(end - pos);
  }
  // Compared unsigned, before the cast, so a huge 64-bit size is refused instead of turning
  // negative. The lower bound makes each step advance, which ends the callers' loops.
  if (size < static_cast<quint64>(header) || size > static_cast<quint64>(end - pos)) return false;
  box = {bytes.data.mid(pos + 4, 4), pos + header, pos + static_cast<qsizetype>(size)};
  pos = box.end;
  return true;
}

std::optional<Box> findBox(const Bytes& bytes, qsizetype begin, qsizetype end, const char* type) {
  Box box;
  qsizetype pos = begin;
  while (nextBox(bytes, pos, end, box)) {
    if (box.type == type) return box;
  }
  return std::nullopt;
}

// The ids of the items of type "Exif" listed in an "iinf" box.
QList<quint32> exifItemIds(const Bytes& bytes, const Box& iinf) {
  QList<quint32> ids;
  const auto version = bytes.be(iinf.body, 1);
  if (!version) return ids;
  // Skips version and flags (4 bytes) and the entry count, which is 2 bytes wide in version 0 and
  // 4 otherwise. The count is not needed: the loop runs to the end of the box.
  qsizetype pos = iinf.body + 4 + (*version == 0 ? 2 : 4);
  Box infe;
  while (nextBox(bytes, pos, iinf.end, infe)) {
    if (infe.type != "infe") continue;
    const auto infeVersion = bytes.be(infe.body, 1);
    // Entries before version 2 carry no four-letter item type.
    if (!infeVersion || *infeVersion < 2) continue;
    const int idSize = *infeVersion == 2 ? 2 : 4;
    const auto id = bytes.be(infe.body + 4, idSize);
    // A 2-byte protection index lies between the id and the type, so in version 2 the type starts
    // at body + 4 + 2 + 2.
    const qsizetype typePos = infe.body + 4 + idSize + 2;
    if (id && typePos + 4 <= infe.end && bytes.startsWith(typePos, "Exif", 4)) ids.append(static_cast<quint32>(*id));
  }
  return ids;
}

// The bytes of one item, from the file extents an "iloc" box lists for it.
std::optional<QByteArray> itemData(const Bytes& bytes, const Box& iloc, quint32 wanted) {
  const auto version = bytes.be(iloc.body, 1);
  const auto sizes = bytes.be(iloc.body + 4, 2);
  if (!version || !sizes || *version > 2) return std::nullopt;
  // Four half-byte field widths packed in two bytes: 0x4400 means 4-byte offsets and lengths, and
  // no base offset or index.
  const int offsetSize = (*sizes >> 12) & 0xF;
  const int lengthSize = (*sizes >> 8) & 0xF;
  const int baseOffsetSize = (*sizes >> 4) & 0xF;
  const int indexSize = (*version == 1 || *version == 2) ? (*sizes & 0xF) : 0;
  for (int size : {offsetSize, lengthSize, baseOffsetSize, indexSize}) {
    if (size != 0 && size != 4 && size != 8) return std::nullopt;
  }
  qsizetype pos = iloc.body + 6;
  const int countSize = *version < 2 ? 2 : 4;
  const auto itemCount = bytes.be(pos, countSize);
  if (!itemCount) return std::nullopt;
  pos += countSize;
  // Reads the next field and advances the shared pos, so the calls below must follow the order of
  // the file. A field of width 0 is not stored and reads as 0.
  auto field = [&](int size) -> std::optional<quint64> {
    if (size == 0) return quint64{0};
    if (pos + size > iloc.end) return std::nullopt;
    const auto value = bytes.be(pos, size);
    pos += size;
    return value;
  };
  for (quint64 item = 0; item < *itemCount; ++item) {
    const auto id = field(*version < 2 ? 2 : 4);
    std::optional<quint64> method = quint64{0};
    if (*version == 1 || *version == 2) method = field(2);
    const auto reference = field(2);
    const auto base = field(baseOffsetSize);
    const auto extentCount = field(2);
    if (!id || !method || !reference || !base || !extentCount) return std::nullopt;
    QByteArray data;
    // Only extents given as offsets into this same file can be cut from the bytes at hand.
    bool usable = (*method & 0xF) == 0 && *reference == 0;
    for (quint64 extent = 0; extent < *extentCount; ++extent) {
      const auto index = field(indexSize);
      const auto offset = field(offsetSize);
      const auto length = field(lengthSize);
      if (!index || !offset || !length) return std::nullopt;
      // Skipped only after its fields are read, because pos has to reach the next item.
      if (!usable || *id != wanted) continue;
      const quint64 start = *base + *offset;
      const quint64 available =
          start <= static_cast<quint64>(bytes.data.size()) ? static_cast<quint64>(bytes.data.size()) - start : 0;
      // A length of 0 means the rest of the file.
      const quint64 count = *length == 0 ? available : *length;
      // The cap applies to the sum of the extents, since many of them may point at the same bytes.
      if (start > static_cast<quint64>(bytes.data.size()) || count > available ||
          static_cast<quint64>(data.size()) + count > static_cast<quint64>(kMaxExifBlock)) {
        usable = false;
        continue;
      }
      data.append(bytes.data.mid(static_cast<qsizetype>(start), static_cast<qsizetype>(count)));
    }
    // The first record with the wanted id decides, even when its data is unusable.
    if (*id == wanted) return usable ? std::optional<QByteArray>(data) : std::nullopt;
  }
  return std::nullopt;
}

// Joins two tables of the "meta" box: "iinf" tells which items are EXIF, "iloc" where their bytes
// lie. Items are tried in listed order until one yields a TIFF block.
std::optional<QByteArray> isoMediaExif(const QByteArray& file) {
  const Bytes bytes{file};
  const auto meta = findBox(bytes, 0, file.size(), "meta");
  if (!meta) return std::nullopt;
  const qsizetype children = meta->body + 4;  // version and flags
  const auto iinf = findBox(bytes, children, meta->end, "iinf");
  const auto iloc = findBox(bytes, children, meta->end, "iloc");
  if (!iinf || !iloc) return std::nullopt;
  for (const quint32 id : exifItemIds(bytes, *iinf)) {
    const auto payload = itemData(bytes, *iloc, id);
    // The item starts with the offset of the TIFF header behind these 4 bytes.
    if (!payload) continue;
    const auto offset = Bytes{*payload}.be(0, 4);
    // An offset of 6 steps over an "Exif\0\0" header, so the TIFF block starts at 4 + 6 = 10. With
    // offset 0 before such a header, tiffBlock removes it.
    if (!offset || *offset > static_cast<quint64>(payload->size() - 4)) continue;
    if (auto block = tiffBlock(payload->mid(4 + static_cast<qsizetype>(*offset)))) return block;
  }
  return std::nullopt;
}

bool isIsoMediaPhoto(const QByteArray& head) {
  if (head.size() < 12 || head.mid(4, 4) != "ftyp") return false;
  static const QByteArrayList brands{"heic", "heix", "hevc", "hevx", "heim", "heis",
                                     "hevm", "hevs", "mif1", "msf1", "avif", "avis"};
  return brands.contains(head.mid(8, 4));
}

// --- tags -----------------------------------------------------------------

qint64 gcd(qint64 a, qint64 b) { return std::gcd(a, b); }

// 64 bits hold both the signed and the unsigned 32-bit parts, and negating the smallest signed
// value cannot overflow.
struct Rational {
  qint64 numerator = 0;
  qint64 denominator = 0;
};

bool isRational(ExifFormat format) { return format == EXIF_FORMAT_RATIONAL || format == EXIF_FORMAT_SRATIONAL; }

bool isInteger(ExifFormat format) {
  switch (format) {
    case EXIF_FORMAT_BYTE:
    case EXIF_FORMAT_SBYTE:
    case EXIF_FORMAT_SHORT:
    case EXIF_FORMAT_SSHORT:
    case EXIF_FORMAT_LONG:
    case EXIF_FORMAT_SLONG:
      return true;
    default:
      return false;
  }
}

// The entry must have passed isWhole and index must be below its component count; nothing is
// checked here.
qint64 integerAt(const ExifEntry& entry, unsigned long index, ExifByteOrder order) {
  const unsigned char* at = entry.data + index * exif_format_get_size(entry.format);
  switch (entry.format) {
    case EXIF_FORMAT_BYTE:
      return *at;
    case EXIF_FORMAT_SBYTE:
      return static_cast<signed char>(*at);
    case EXIF_FORMAT_SHORT:
      return exif_get_short(at, order);
    case EXIF_FORMAT_SSHORT:
      return exif_get_sshort(at, order);
    case EXIF_FORMAT_LONG:
      return exif_get_long(at, order);
    case EXIF_FORMAT_SLONG:
      return exif_get_slong(at, order);
    default:
      return 0;
  }
}

Rational rationalAt(const ExifEntry& entry, unsigned long index, ExifByteOrder order) {
  const unsigned char* at = entry.data + index * exif_format_get_size(entry.format);
  if (entry.format == EXIF_FORMAT_SRATIONAL) {
    const ExifSRational value = exif_get_srational(at, order);
    return {value.numerator, value.denominator};
  }
  const ExifRational value = exif_get_rational(at, order);
  return {value.numerator, value.denominator};
}

// "10/2500" as "1/250", "50/1" as "50"; a zero denominator has no value.
std::optional<QString> rationalText(Rational value) {
  if (value.denominator == 0) return std::nullopt;
  if (value.denominator < 0) {
    value.numerator = -value.numerator;
    value.denominator = -value.denominator;
  }
  // Never 0, as the denominator is not 0. For 0/5 the divisor is 5, which leaves 0/1 and prints
  // "0"; -3/-6 becomes 3/6 and prints "1/2".
  const qint64 divisor = gcd(value.numerator, value.denominator);
  value.numerator /= divisor;
  value.denominator /= divisor;
  if (value.denominator == 1) return QString::number(value.numerator);
  return QString::number(value.numerator) + u'/' + QString::number(value.denominator);
}

// Whether the entry's bytes hold all the values it claims.
bool isWhole(const ExifEntry& entry) {
  const unsigned size = exif_format_get_size(entry.format);
  // Divides instead of multiplying, so a huge component count cannot overflow: 6 bytes of 2-byte
  // values hold 3 components, not 4. The size test before it also guards the division.
  return entry.data && size > 0 && entry.components > 0 && entry.size / size >= entry.components;
}

}  // namespace

struct ExifTags::Data {
  std::unique_ptr<ExifData, decltype(&exif_data_unref)> exif{nullptr, &exif_data_unref};

  const ExifEntry* entry(ExifDirectory directory, quint16 tag) const {
    ExifContent* content = exif->ifd[directory == ExifDirectory::primaryImage ? EXIF_IFD_0 : EXIF_IFD_EXIF];
    return content ? exif_content_get_entry(content, static_cast<ExifTag>(tag)) : nullptr;
  }
  ExifByteOrder order() const { return exif_data_get_byte_order(exif.get()); }
};

std::optional<QByteArray> ExifTags::exifBlock(const QByteArray& file) {
  const QByteArray head = file.left(12);
  if (head.startsWith("\xFF\xD8\xFF")) return jpegExif(file);
  // The whole file is the block, because TIFF offsets count from its start.
  if (isTiffHeader(head)) return kExifHeader + file;
  if (head.startsWith("\x89PNG\r\n\x1A\n")) return pngExif(file);
  if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP") return webpExif(file);
  if (isIsoMediaPhoto(head)) return isoMediaExif(file);
  return std::nullopt;
}

ExifTags ExifTags::read(const QByteArray& fileBytes) {
  const auto block = exifBlock(fileBytes);
  // libexif takes the length as an unsigned int; a longer block would be cut by the cast below.
  if (!block || block->size() > std::numeric_limits<unsigned int>::max()) return {};
  auto data = std::make_shared<Data>();
  data->exif.reset(exif_data_new());
  if (!data->exif) return {};
  // Report what the file holds: keep only the option that skips unknown tags;
  // the others would add default values for mandatory tags the file lacks.
  exif_data_unset_option(data->exif.get(), static_cast<ExifDataOption>(~EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS));
  // libexif copies the values it keeps, so block may go away afterwards. Even if it finds no tags,
  // the result is not isEmpty(), which only tells that no block was loaded.
  exif_data_load_data(data->exif.get(), reinterpret_cast<const unsigned char*>(block->constData()),
                      static_cast<unsigned int>(block->size()));
  return ExifTags(std::move(data));
}

std::optional<QString> ExifTags::text(ExifDirectory directory, quint16 tag) const {
  if (!data_) return std::nullopt;
  const ExifEntry* entry = data_->entry(directory, tag);
  if (!entry || !isWhole(*entry)) return std::nullopt;
  if (entry->format == EXIF_FORMAT_ASCII) {
    const QByteArray raw(reinterpret_cast<const char*>(entry->data),
                         static_cast<qsizetype>(std::min<unsigned long>(entry->size, kMaxTextBytes)));
    const qsizetype nul = raw.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? raw : raw.left(nul));
  }
  QStringList values;
  for (unsigned long i = 0; i < entry->components; ++i) {
    if (isInteger(entry->format)) {
      values.append(QString::number(integerAt(*entry, i, data_->order())));
    } else if (isRational(entry->format)) {
      const auto value = rationalText(rationalAt(*entry, i, data_->order()));
      // One rational without a value voids the whole tag, rather than leaving a gap that shifts
      // the others.
      if (!value) return std::nullopt;
      values.append(*value);
    } else {
      return std::nullopt;
    }
  }
  if (values.size() == 1) return values.first();
  return u'[' + values.join(QStringLiteral(", ")) + u']';
}

std::optional<qint64> ExifTags::firstInteger(ExifDirectory directory, quint16 tag) const {
  if (!data_) return std::nullopt;
  const ExifEntry* entry = data_->entry(directory, tag);
  if (!entry) return std::nullopt;
  if (!isWhole(*entry)) return std::nullopt;
  if (isInteger(entry->format)) return integerAt(*entry, 0, data_->order());
  if (isRational(entry->format)) {
    const Rational value = rationalAt(*entry, 0, data_->order());
    if (value.denominator == 0) return std::nullopt;
    // 7/2 gives 3 and -7/2 gives -3.
    return value.numerator / value.denominator;
  }
  return 0;
}

}  // namespace zandel
