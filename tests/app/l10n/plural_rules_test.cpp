// The plural categories of every table's language, checked against ICU's
// CLDR rules for every count up to 10,000 and multiples of a million. ICU
// reads the operands of very large numbers only approximately, so counts
// beyond 10^15 are checked against the rules worked out by hand.
#include <gtest/gtest.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>

#include <QString>

#include <limits>
#include <memory>
#include <vector>

#include "l10n/plural_rules.h"

namespace {

using zandel::l10n::PluralCategory;
using zandel::l10n::pluralCategory;

// Gives the CLDR keyword for a category, the same lowercase words that ICU's select() returns, so
// both sides can be compared as text. Other breaks out to the final return, which also gives the
// function a result for a value outside the enum.
const char* keyword(PluralCategory category) {
  switch (category) {
    case PluralCategory::Zero:
      return "zero";
    case PluralCategory::One:
      return "one";
    case PluralCategory::Two:
      return "two";
    case PluralCategory::Few:
      return "few";
    case PluralCategory::Many:
      return "many";
    case PluralCategory::Other:
      break;
  }
  return "other";
}

// The dense run up to 10,000 covers rules that look at the last one or two digits; the multiples
// of a million cover the "many" of Spanish, French, Italian and Portuguese. The last loop takes
// the seven powers of ten from 10^9 to 10^15; its final step reaches 10^16, which still fits a
// qint64.
std::vector<qint64> countsToCompare() {
  std::vector<qint64> counts;
  for (qint64 n = 0; n <= 10000; ++n) counts.push_back(n);
  for (qint64 k = 1; k <= 2000; ++k) counts.push_back(k * 1000000);
  for (qint64 p = 1000000000; p <= 1000000000000000; p *= 10) {
    // In Russian these endings give many, one, few, many and one in turn; p + 1000000 stays a
    // whole multiple of a million.
    counts.insert(counts.end(), {p, p + 1, p + 2, p + 11, p + 21, p + 1000000});
  }
  // Negative counts take the category of their absolute value, so -21 is "one" in Russian.
  counts.insert(counts.end(), {-1, -2, -5, -11, -21, -1000000});
  return counts;
}

class PluralRulesAgainstIcu : public ::testing::TestWithParam<const char*> {};

TEST_P(PluralRulesAgainstIcu, SameCategoryForEveryCount) {
  const char* localeName = GetParam();
  const icu::Locale locale(localeName);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(locale, status));
  ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  const auto formatter = icu::number::NumberFormatter::withLocale(locale);
  int mismatches = 0;
  for (qint64 n : countsToCompare()) {
    const icu::number::FormattedNumber formatted = formatter.formatInt(n, status);
    std::string expected;
    rules->select(formatted, status).toUTF8String(expected);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    const char* actual = keyword(pluralCategory(QString::fromLatin1(localeName), n));
    // The count goes up for each mismatch, but only the first five are printed; the check after
    // the loop reports the total.
    if (expected != actual && ++mismatches <= 5) {
      ADD_FAILURE() << localeName << " " << n << ": ICU " << expected << ", ours " << actual;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The tables' own names; regional tables follow their language ("pt_BR" the
// rule of pt, not pt_PT; "zh_Hans" that of zh).
INSTANTIATE_TEST_SUITE_P(Tables, PluralRulesAgainstIcu,
                         ::testing::Values("de", "en", "es", "fr", "it", "ja", "ko", "pt", "pt_BR", "ru", "zh",
                                           "zh_Hans"));

struct LargeCount {
  const char* locale;
  qint64 count;
  PluralCategory expected;
};

// Near 10^18 a double steps by 128, so 10^18 + 21 would round to 10^18 and turn Russian "one" into
// "many".
TEST(PluralRules, LargeCountsUseExactIntegerArithmetic) {
  constexpr qint64 kMax = std::numeric_limits<qint64>::max();  // ...807
  // The absolute value of kMin does not fit a qint64, so plain negation would overflow. Its last
  // digit, 8, makes it "many" in Russian.
  constexpr qint64 kMin = std::numeric_limits<qint64>::min();  // ...808
  const LargeCount cases[] = {
      {"en", 1000000000000000001, PluralCategory::Other},
      {"es", 1000000000000000000, PluralCategory::Many},
      {"it", 9000000000001000000, PluralCategory::Many},
      {"fr", 1000000000000000001, PluralCategory::Other},
      {"pt", 1000000000000000000, PluralCategory::Many},
      {"ru", 1000000000000000021, PluralCategory::One},
      {"ru", 1000000000000000022, PluralCategory::Few},
      {"ru", 1000000000000000012, PluralCategory::Many},
      {"ru", kMax, PluralCategory::Many},
      {"ru", kMin, PluralCategory::Many},
      {"es", kMin, PluralCategory::Other},
      {"ja", kMax, PluralCategory::Other},
  };
  for (const LargeCount& c : cases) {
    EXPECT_EQ(keyword(pluralCategory(QString::fromLatin1(c.locale), c.count)), std::string(keyword(c.expected)))
        << c.locale << " " << c.count;
  }
}

}  // namespace
