#include "screens/review/capture_date_format.h"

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

std::optional<QString> formatWithSkeleton(UDate when, const icu::Locale& locale, const char* skeleton) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status) || !generator) return std::nullopt;
  const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
  if (U_FAILURE(status)) return std::nullopt;
  icu::SimpleDateFormat format(pattern, locale, status);
  if (U_FAILURE(status)) return std::nullopt;
  icu::UnicodeString out;
  format.format(when, out);
  return fromIcu(out);
}

}  // namespace

QString formatCaptureDate(std::int64_t takenAt, const QString& localeTag, bool withTime) {
  const QByteArray tag = localeTag.toUtf8();
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::forLanguageTag(tag.constData(), status);
  if (U_FAILURE(status)) locale = icu::Locale::getDefault();
  const UDate when = static_cast<UDate>(takenAt) * 1000.0;
  QString text = formatWithSkeleton(when, locale, "yMMMd").value_or(QString());
  if (withTime) {
    if (const auto time = formatWithSkeleton(when, locale, "Hm")) text += QLatin1Char(' ') + *time;
  }
  return text;
}

}  // namespace zandel
