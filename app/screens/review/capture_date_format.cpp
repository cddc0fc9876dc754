/*
 * Formats capture dates with ICU, which turns a skeleton (the wanted fields, without order or
 * punctuation) into the locale's own pattern. formatCaptureDate asks formatWithSkeleton for the
 * date and, if wanted, the time; that function takes its formatter from a locked cache which
 * makeFormat fills on a miss.
 */
#include "screens/review/capture_date_format.h"

#include <QHash>
#include <QMutex>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <memory>
#include <optional>

namespace zandel {
namespace {

QString fromIcu(const icu::UnicodeString& text) {
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

std::unique_ptr<icu::SimpleDateFormat> makeFormat(const QString& localeTag, const char* skeleton) {
  const QByteArray tag = localeTag.toUtf8();
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::forLanguageTag(tag.constData(), status);
  // A tag ICU cannot parse falls back to the default locale, so a date still appears.
  if (U_FAILURE(status)) locale = icu::Locale::getDefault();
  // ICU calls do nothing when handed a failed status, so the tag's error must be cleared first.
  status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status) || !generator) return nullptr;
  const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
  if (U_FAILURE(status)) return nullptr;
  auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
  if (U_FAILURE(status)) return nullptr;
  return format;
}

// A pattern generator loads the locale's data, far too slow for every row a
// grid binds: one formatter per locale and skeleton is made and kept. ICU
// formatters are not safe to share between threads, hence the lock.
std::optional<QString> formatWithSkeleton(UDate when, const QString& localeTag, const char* skeleton) {
  static QMutex mutex;
  static QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> formats;
  const QMutexLocker lock(&mutex);
  const QString key = localeTag + QLatin1Char('|') + QLatin1String(skeleton);
  auto found = formats.find(key);
  // A failed creation is kept as a null pointer, so it is not repeated for each row.
  if (found == formats.end()) found = formats.insert(key, makeFormat(localeTag, skeleton));
  if (!*found) return std::nullopt;
  icu::UnicodeString out;
  (*found)->format(when, out);
  return fromIcu(out);
}

}  // namespace

QString formatCaptureDate(std::int64_t takenAt, const QString& localeTag, bool withTime) {
  // ICU counts in milliseconds: 1700000000 seconds become 1700000000000.
  const UDate when = static_cast<UDate>(takenAt) * 1000.0;
  QString text = formatWithSkeleton(when, localeTag, "yMMMd").value_or(QString());
  if (withTime) {
    // Without a time formatter the date stands alone.
    if (const auto time = formatWithSkeleton(when, localeTag, "Hm")) text += QLatin1Char(' ') + *time;
  }
  return text;
}

}  // namespace zandel
