// From a person's languages to a table: reading language tags, the supported
// test, the lookup and the resolution with its fallback to the first locale.
#include <gtest/gtest.h>

#include <QLocale>
#include <QString>
#include <QStringList>

#include "l10n/app_localizations.h"
#include "l10n/locale_resolution.h"
#include "l10n/locale_tag.h"

namespace {

using zandel::AppLocalizations;
using zandel::LocaleTag;

TEST(LocaleTag, ReadsLanguageScriptAndCountry) {
  struct Case {
    const char* tag;
    LocaleTag expected;
  };
  // Expected values are language, script and country. Both separators are accepted and letter case
  // is put right, so "zh-hans-cn" gives Hans and CN. Encoding, modifier and "-u-" extensions are
  // dropped, and a region may be three digits, as in 419. Outdated codes are replaced: iw becomes
  // he, DD becomes DE. "C" and the empty string give an empty tag, not an error.
  const Case cases[] = {
      {"pt-BR", {"pt", "", "BR"}},
      {"zh-hans-cn", {"zh", "Hans", "CN"}},
      {"zh_Hant_TW", {"zh", "Hant", "TW"}},
      {"de_AT.UTF-8@euro", {"de", "", "AT"}},
      {"es-419", {"es", "", "419"}},
      {"en-US-u-ca-gregory", {"en", "", "US"}},
      {"iw-IL", {"he", "", "IL"}},
      {"de-DD", {"de", "", "DE"}},
      {"C", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocaleTag::parse(QString::fromLatin1(c.tag)), c.expected) << c.tag;
  }
}

// Only the language decides, so zh-TW counts as supported although no table bears that name. "iw"
// is read as "he" and fails for the same reason as "he" itself.
TEST(AppLocalizationsLookup, SupportsTheTenLanguagesWhateverTheirRegion) {
  for (const char* tag : {"de-CH", "zh-TW", "en", "pt-PT", "ko-KR", "ru-UA"}) {
    EXPECT_TRUE(AppLocalizations::isSupported(LocaleTag::parse(QString::fromLatin1(tag)))) << tag;
  }
  for (const char* tag : {"he", "nl", "iw", "sv-SE"}) {
    EXPECT_FALSE(AppLocalizations::isSupported(LocaleTag::parse(QString::fromLatin1(tag)))) << tag;
  }
}

TEST(AppLocalizationsLookup, PicksRegionalTablesOnlyForHansAndBrazil) {
  struct Case {
    const char* tag;
    const char* table;
  };
  // The script has to be written in the tag: zh-Hans-SG gets the simplified table, while zh-CN,
  // which names only a country, stays with zh.
  const Case cases[] = {
      {"zh-Hans", "zh_Hans"}, {"zh-Hans-SG", "zh_Hans"}, {"zh-Hant", "zh"}, {"zh-TW", "zh"}, {"zh-CN", "zh"},
      {"zh", "zh"},           {"pt-BR", "pt_BR"},        {"pt-PT", "pt"},   {"pt", "pt"},    {"de-AT", "de"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AppLocalizations::lookup(LocaleTag::parse(QString::fromLatin1(c.tag))).localeName(),
              QString::fromLatin1(c.table))
        << c.tag;
  }
  // Lookup itself has no fallback. Callers that may hold an unsupported language need resolve, or
  // must ask isSupported first.
  EXPECT_THROW(AppLocalizations::lookup(LocaleTag::parse(u"nl")), zandel::UnsupportedLocaleError);
}

// An empty chosen means the person picked no language, which leaves the decision to the system
// list, given in order of preference.
struct ResolutionCase {
  const char* chosen;
  QStringList system;
  const char* table;
};

class LocaleResolution : public ::testing::TestWithParam<ResolutionCase> {};

TEST_P(LocaleResolution, GivesTheBestSupportedTable) {
  const ResolutionCase& c = GetParam();
  EXPECT_EQ(AppLocalizations::resolve(QString::fromLatin1(c.chosen), c.system).localeName(),
            QString::fromLatin1(c.table));
}

// Unsupported languages are passed over: nl then en-GB gives en, but nl alone ends at the first
// locale, de, and not at English. In the last two cases pt-PT gives way to the exact pt-BR behind
// it, while fr-CA keeps French because the exact match that follows is another language.
INSTANTIATE_TEST_SUITE_P(
    SystemLanguages, LocaleResolution,
    ::testing::Values(ResolutionCase{"", {"nl"}, "de"}, ResolutionCase{"", {"nl-NL", "sv"}, "de"},
                      ResolutionCase{"", {"fr-CA"}, "fr"}, ResolutionCase{"", {"de-AT"}, "de"},
                      ResolutionCase{"", {"pt-PT"}, "pt"}, ResolutionCase{"", {"pt-BR"}, "pt_BR"},
                      ResolutionCase{"", {"zh-TW"}, "zh"}, ResolutionCase{"", {"zh-Hant-TW"}, "zh"},
                      ResolutionCase{"", {"zh-Hans"}, "zh_Hans"}, ResolutionCase{"", {"zh-Hans-CN"}, "zh_Hans"},
                      ResolutionCase{"", {"nl", "en-GB"}, "en"},
                      // A language-only match waits for a closer match of the same language.
                      ResolutionCase{"", {"pt-PT", "pt-BR"}, "pt_BR"}, ResolutionCase{"", {"fr-CA", "de"}, "fr"}));

// The C and POSIX locales name no language: they mean the untranslated,
// English texts, as does a system without any language.
INSTANTIATE_TEST_SUITE_P(UntranslatedLocale, LocaleResolution,
                         ::testing::Values(ResolutionCase{"", {}, "en"}, ResolutionCase{"", {"C"}, "en"},
                                           ResolutionCase{"", {"C.UTF-8"}, "en"}, ResolutionCase{"", {"POSIX"}, "en"},
                                           ResolutionCase{"", {"C", "de"}, "en"},
                                           ResolutionCase{"", {"nl", "C.UTF-8"}, "en"},
                                           ResolutionCase{"", {"de", "C"}, "de"}, ResolutionCase{"", {""}, "en"}));

// A chosen language beats the system list even where that would match exactly, as with ja over
// zh-Hans.
INSTANTIATE_TEST_SUITE_P(ChosenLanguage, LocaleResolution,
                         ::testing::Values(ResolutionCase{"zh-Hans", {"en-US"}, "zh_Hans"},
                                           ResolutionCase{"pt-BR", {"de"}, "pt_BR"},
                                           ResolutionCase{"ja", {"zh-Hans"}, "ja"},
                                           ResolutionCase{"", {"ko-KR"}, "ko"}));

// What Qt reports for a system in the C locale (LANG=C.UTF-8) reads English.
TEST(PlatformPreferredLanguages, TheCLocaleReadsEnglish) {
  // Takes the real Qt list through both steps. If its entries were treated as merely unsupported,
  // the result would be "de".
  EXPECT_EQ(
      AppLocalizations::resolve(QString(), zandel::platformPreferredLanguages(QLocale::c().uiLanguages())).localeName(),
      QStringLiteral("en"));
}

// Qt lists "zh-Hans-CN" after a system language of "zh-CN"; the platform
// does not, and plain Chinese of China keeps the zh table.
TEST(PlatformPreferredLanguages, DropsTheScriptsQtAdds) {
  // zh-Hans-CN and pt-Latn-BR go because the same language and country are listed without a
  // script. No sr-RS stands beside sr-Cyrl-RS, so that one stays, and the order is kept.
  const QStringList qtList{"zh-CN", "zh-Hans-CN", "zh", "pt-BR", "pt-Latn-BR", "sr-Cyrl-RS"};
  EXPECT_EQ(zandel::platformPreferredLanguages(qtList), QStringList({"zh-CN", "zh", "pt-BR", "sr-Cyrl-RS"}));
  // Left in the list, zh-Hans-CN could win as the closer match and bring up the simplified table.
  EXPECT_EQ(AppLocalizations::resolve(QString(), zandel::platformPreferredLanguages({"zh-CN", "zh-Hans-CN", "zh"}))
                .localeName(),
            QStringLiteral("zh"));
}

}  // namespace
