#include "l10n/plural_rules.h"

namespace zandel::l10n {

namespace {

// The rule shapes, each named after one language that follows it.
enum class Rule { English, Spanish, French, Russian, Japanese };

Rule ruleOf(QStringView language) {
  if (language == u"de" || language == u"en") {
    return Rule::English;
  }
  if (language == u"es" || language == u"it") {
    return Rule::Spanish;
  }
  if (language == u"fr" || language == u"pt") {
    return Rule::French;
  }
  if (language == u"ru") {
    return Rule::Russian;
  }
  return Rule::Japanese;
}

}  // namespace

PluralCategory pluralCategory(QStringView localeName, qint64 count) {
  const qsizetype underscore = localeName.indexOf(u'_');
  const QStringView language = underscore < 0 ? localeName : localeName.first(underscore);
  // The rules read the absolute value; negating INT64_MIN would overflow.
  const quint64 n = count < 0 ? 0 - static_cast<quint64>(count) : static_cast<quint64>(count);
  const bool millions = n != 0 && n % 1000000 == 0;
  switch (ruleOf(language)) {
    case Rule::English:
      return n == 1 ? PluralCategory::One : PluralCategory::Other;
    case Rule::Spanish:
      if (n == 1) {
        return PluralCategory::One;
      }
      return millions ? PluralCategory::Many : PluralCategory::Other;
    case Rule::French:
      if (n <= 1) {
        return PluralCategory::One;
      }
      return millions ? PluralCategory::Many : PluralCategory::Other;
    case Rule::Russian: {
      const quint64 lastDigit = n % 10;
      const quint64 lastTwo = n % 100;
      if (lastDigit == 1 && lastTwo != 11) {
        return PluralCategory::One;
      }
      if (lastDigit >= 2 && lastDigit <= 4 && (lastTwo < 12 || lastTwo > 14)) {
        return PluralCategory::Few;
      }
      return PluralCategory::Many;
    }
    case Rule::Japanese:
      break;
  }
  return PluralCategory::Other;
}

}  // namespace zandel::l10n
