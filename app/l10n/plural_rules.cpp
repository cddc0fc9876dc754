#include "l10n/plural_rules.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include <QByteArray>
#include <QHash>

#include <memory>
#include <mutex>
#include <string>

namespace zandel::l10n {

namespace {

// ICU's rules of a language, made once per language and kept; null when ICU
// cannot make them.
const icu::PluralRules* rulesOf(QStringView language) {
  static std::mutex mutex;
  static QHash<QString, std::shared_ptr<const icu::PluralRules>> made;
  const std::lock_guard lock(mutex);
  const QString key = language.toString();
  if (const auto found = made.constFind(key); found != made.cend()) return found->get();
  UErrorCode status = U_ZERO_ERROR;
  std::shared_ptr<const icu::PluralRules> rules(
      icu::PluralRules::forLocale(icu::Locale(key.toLatin1().constData()), status));
  if (U_FAILURE(status)) rules.reset();
  made.insert(key, rules);
  return rules.get();
}

PluralCategory categoryNamed(const icu::UnicodeString& keyword) {
  std::string name;
  keyword.toUTF8String(name);
  if (name == "zero") return PluralCategory::Zero;
  if (name == "one") return PluralCategory::One;
  if (name == "two") return PluralCategory::Two;
  if (name == "few") return PluralCategory::Few;
  if (name == "many") return PluralCategory::Many;
  return PluralCategory::Other;
}

// Kept beside ICU, which reads a count as a double (exact below 2^53): the rules look only at remainders up to
// 10^6 and at small ranges, so a larger count goes in as 10^15 plus its remainder of 10^15.
double countAsIcuReadsItExactly(qint64 count) {
  constexpr quint64 kExactBelow = 1'000'000'000'000'000;
  // The rules read the absolute value; negating INT64_MIN would overflow.
  const quint64 n = count < 0 ? 0 - static_cast<quint64>(count) : static_cast<quint64>(count);
  return static_cast<double>(n < kExactBelow ? n : kExactBelow + n % kExactBelow);
}

}  // namespace

PluralCategory pluralCategory(QStringView localeName, qint64 count) {
  const qsizetype underscore = localeName.indexOf(u'_');
  const icu::PluralRules* rules = rulesOf(underscore < 0 ? localeName : localeName.first(underscore));
  if (rules == nullptr) return PluralCategory::Other;
  return categoryNamed(rules->select(countAsIcuReadsItExactly(count)));
}

}  // namespace zandel::l10n
