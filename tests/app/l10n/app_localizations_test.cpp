// The catalogue's texts: placeholders, plural forms, regional tables and the
// function values, table by table.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>
#include <vector>

#include "l10n/app_localizations.h"
#include "l10n/app_localizations_ext.h"
#include "l10n/message_table.h"
#include "zandel/build_config.h"

namespace {

using zandel::AppLocalizations;
using zandel::LocaleTag;

// Goes through the same parse and lookup as real callers, so a name the catalogue does not support
// throws instead of giving a substitute table.
AppLocalizations table(const char* localeName) {
  return AppLocalizations::lookup(LocaleTag::parse(QString::fromLatin1(localeName)));
}

// One message and the text it must give. The messages take different arguments, so each case wraps
// its call in a function that needs only the table, and one test body serves them all. The
// expected text is UTF-16, as QString stores it, so Cyrillic, Chinese and Japanese can be written
// directly.
struct TextCase {
  const char* locale;
  std::function<QString(const AppLocalizations&)> text;
  const char16_t* expected;
};

// GoogleTest finds this through the namespace of TextCase, so it has to stay in that namespace.
// Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.locale << " -> " << QString::fromUtf16(c.expected).toStdString();
}

class CatalogueText : public ::testing::TestWithParam<TextCase> {};

TEST_P(CatalogueText, ReadsAsGiven) {
  const TextCase& c = GetParam();
  // The table is a temporary that lives until the whole expression ends, long enough for the
  // case's function to read from it.
  EXPECT_EQ(c.text(table(c.locale)), QString::fromUtf16(c.expected));
}

using L = const AppLocalizations&;

// Numbers go in plainly, without grouping: 1200 stays "1200" and -5 keeps its sign. Inserted text
// is not expanded again, so "a {url} b" comes out with its braces, and an empty argument leaves
// the text around it alone. Arguments belong to names and not to places: (3, 40) reads "3 of 40"
// in English, while the Japanese sentence puts 40 first. Language names stay in their own language
// whatever the table. The Russian OK is written with escapes because its two Cyrillic letters look
// just like Latin ones.
INSTANTIATE_TEST_SUITE_P(
    Placeholders, CatalogueText,
    ::testing::Values(
        TextCase{"en", [](L t) { return t.scanSummaryScreenScannedSummary(1200, "2.0 MB", "0:05"); },
                 u"1200 photos scanned (2.0 MB) in 0:05"},
        TextCase{"en", [](L t) { return t.scanSummaryScreenScannedSummary(1, "2.0 MB", "0:05"); },
                 u"1 photo scanned (2.0 MB) in 0:05"},
        TextCase{"en", [](L t) { return t.scanScreenRecentTitle(1234); }, u"Recent (1234)"},
        TextCase{"en", [](L t) { return t.reviewScreenFoldersCount(-5); }, u"-5 folders"},
        TextCase{"en", [](L t) { return t.commonCouldNotOpenLink(""); }, u"Couldn\u2019t open "},
        TextCase{"en", [](L t) { return t.commonCouldNotOpenLink("a {url} b"); }, u"Couldn\u2019t open a {url} b"},
        TextCase{"en", [](L t) { return t.aboutScreenVersionLabel(""); }, u"Version "},
        TextCase{"en", [](L t) { return t.commonUpdateDialogMessage("Zandel", "1.2.0"); },
                 u"Zandel 1.2.0 is available."},
        TextCase{"en", [](L t) { return t.sensitivityTileOutsideRecommendedRange("Strict", "Loose"); },
                 u"Outside the recommended range (Strict-Loose): results may be less reliable."},
        TextCase{"en", [](L t) { return t.scanScreenSomePhotosCouldNotBeRead(3, 40); },
                 u"3 of 40 photos couldn\u2019t be read and were skipped."},
        TextCase{"ja", [](L t) { return t.scanScreenSomePhotosCouldNotBeRead(3, 40); },
                 u"40 枚中 3 枚の写真を読み込めなかったためスキップしました。"},
        TextCase{"ja", [](L t) { return t.sensitivityTileDefaultSuffix("バランス"); }, u"バランス（デフォルト）"},
        TextCase{"en", [](L t) { return t.swipeReviewProgress(3, 12); }, u"3 of 12"},
        TextCase{"en", [](L t) { return t.swipeReviewGroupPosition(1, 1); }, u"Group 1 of 1"},
        TextCase{"en", [](L t) { return t.reviewScreenTitle("2021"); }, u"Review \u00B7 2021"},
        TextCase{"de", [](L t) { return t.settingsLanguageEnglish(); }, u"English"},
        TextCase{"ja", [](L t) { return t.settingsLanguageGerman(); }, u"Deutsch"},
        TextCase{"ru", [](L t) { return t.settingsLanguageChineseSimplified(); }, u"简体中文"},
        TextCase{"ru", [](L t) { return t.commonOk(); }, u"\u041E\u041A"},
        TextCase{"en", [](L t) { return t.settingsShareAppButton(); }, u"Share"},
        TextCase{"en", [](L t) { return t.diagnosticsShareButton(); }, u"Share"}));

// The count picks the form by the rules of the table's language. In Russian 1 and 21 share a form,
// 2 and 22 another, 5 and 11 a third, so 11 must not be taken for a number ending in 1. French and
// Portuguese treat 0 as singular, Spanish as plural. A message may have a text of its own for zero
// ("No pending deletes"); one without it uses the ordinary form, as in "Scan 0 Libraries". A
// one-form need not show its number: "Scan Library".
INSTANTIATE_TEST_SUITE_P(
    PluralForms, CatalogueText,
    ::testing::Values(
        TextCase{"en", [](L t) { return t.reviewScreenPendingDeleteSummary(0); }, u"No pending deletes"},
        TextCase{"en", [](L t) { return t.reviewScreenPendingDeleteSummary(1); }, u"1 pending delete"},
        TextCase{"en", [](L t) { return t.reviewScreenPendingDeleteSummary(2); }, u"2 pending deletes"},
        TextCase{"ja", [](L t) { return t.reviewScreenPendingDeleteSummary(0); }, u"削除保留中の項目はありません"},
        TextCase{"ja", [](L t) { return t.reviewScreenPendingDeleteSummary(1); }, u"1 件が削除保留中"},
        TextCase{"ru", [](L t) { return t.reviewScreenPendingDeleteSummary(0); }, u"Нет ожидающих удаления"},
        TextCase{"en", [](L t) { return t.scanScreenScanLibraryButton(1); }, u"Scan Library"},
        TextCase{"en", [](L t) { return t.scanScreenScanLibraryButton(0); }, u"Scan 0 Libraries"},
        TextCase{"en", [](L t) { return t.reviewScreenExactIdenticalBadge(1); }, u"1 identical"},
        TextCase{"de", [](L t) { return t.reviewScreenExactIdenticalBadge(1); }, u"1 identisch"},
        TextCase{"en", [](L t) { return t.reviewScreenGroupKeeperMarked(1); }, u"Marked group keeper."},
        TextCase{"en", [](L t) { return t.reviewScreenGroupKeeperMarked(3); }, u"Marked 3 group keepers."},
        TextCase{"en", [](L t) { return t.commitReviewScreenSyncedNote(1, "OneDrive"); },
                 u"1 of these photos is in a folder synced with OneDrive. Deleting it also removes it from OneDrive "
                 u"and your other devices."},
        TextCase{"en", [](L t) { return t.offDriveNoRoomBody(1, "E:", "Zandel", "2.0 GB", "1.0 GB", "512 MB"); },
                 u"1 photo from E: is copied into Zandel\u2019s Trash on this computer, so it can be restored. That "
                 u"needs 2.0 GB, plus 1.0 GB to spare, and this computer has 512 MB free. Nothing has been deleted."},
        TextCase{"ru", [](L t) { return t.reviewScreenExactGroupHeader(3, 1); }, u"Группа 3 · 1 копия"},
        TextCase{"ru", [](L t) { return t.reviewScreenExactGroupHeader(3, 2); }, u"Группа 3 · 2 копии"},
        TextCase{"ru", [](L t) { return t.reviewScreenExactGroupHeader(3, 5); }, u"Группа 3 · 5 копий"},
        TextCase{"ru", [](L t) { return t.reviewScreenExactGroupHeader(3, 11); }, u"Группа 3 · 11 копий"},
        TextCase{"ru", [](L t) { return t.reviewScreenExactGroupHeader(3, 21); }, u"Группа 3 · 21 копия"},
        TextCase{"ru", [](L t) { return t.reviewScreenExactGroupHeader(3, 22); }, u"Группа 3 · 22 копии"},
        TextCase{"ru", [](L t) { return t.commitSnackbarRecycleBin(2); }, u"2 фото перемещены в системную корзину."},
        TextCase{"ru", [](L t) { return t.commitSnackbarRecycleBin(11); }, u"11 фото перемещено в системную корзину."},
        TextCase{"ru", [](L t) { return t.trashScreenItemCountSummary(21, "3 MB"); }, u"21 элемент · 3 MB"},
        TextCase{"ru", [](L t) { return t.settingsDaysCount(0); }, u"0 дней"},
        // Russian one-forms carry the number, so they stay true for 21, 31, 101...
        TextCase{"ru", [](L t) { return t.reviewScreenGroupKeeperMarked(1); },
                 u"Отмечено 1 фото для сохранения в группе."},
        TextCase{"ru", [](L t) { return t.offDriveDeleteStep2Checkbox(21); },
                 u"Я понимаю, что 21 фото исчезнет навсегда."},
        TextCase{"ru", [](L t) { return t.scanScreenScanLibraryButton(21); }, u"Сканировать 21 библиотеку"},
        TextCase{"fr", [](L t) { return t.swipeReviewDoneKeptCount(0); }, u"0 conservée"},
        TextCase{"pt", [](L t) { return t.swipeReviewDoneKeptCount(0); }, u"0 mantida"},
        TextCase{"es", [](L t) { return t.swipeReviewDoneKeptCount(0); }, u"0 mantenidas"},
        TextCase{"es", [](L t) { return t.swipeReviewDoneKeptCount(1); }, u"1 mantenida"},
        TextCase{"es", [](L t) { return t.swipeReviewDoneKeptCount(1000000); }, u"1000000 mantenidas"},
        TextCase{"ja", [](L t) { return t.trashScreenItemCountSummary(1, "3 MB"); }, u"1 件 · 3 MB"},
        TextCase{"zh", [](L t) { return t.swipeReviewDoneKeptCount(1); }, u"已保留 1 张"}));

// Pairs ask a regional table and its parent for the same key and expect different texts, which
// shows that the override is used and does not leak into the parent. Here zh holds the traditional
// characters and zh_Hans the simplified ones. The last case reads an inherited text through the
// function value, so that path has to fall back to the parent as well.
INSTANTIATE_TEST_SUITE_P(
    RegionalTables, CatalogueText,
    ::testing::Values(
        TextCase{"pt_BR", [](L t) { return t.trashScreenRestored(); }, u"Restaurado no local original"},
        TextCase{"pt", [](L t) { return t.trashScreenRestored(); }, u"Restaurado para a localização original"},
        TextCase{"zh_Hans", [](L t) { return t.trashScreenRestored(); }, u"已恢复到原来的位置"},
        TextCase{"zh", [](L t) { return t.trashScreenRestored(); }, u"已還原到原來的位置"},
        TextCase{"zh_Hans", [](L t) { return t.reviewScreenGroupingButton("严格", 4); }, u"分组：严格 · 4 组"},
        TextCase{"zh", [](L t) { return t.reviewScreenGroupingButton("嚴格", 4); }, u"分組：嚴格 · 4 組"},
        // Keys a regional table does not replace come from its parent.
        TextCase{"pt_BR", [](L t) { return t.reviewScreenAcceptAllThisTabButton("Similares"); }, u"Apenas Similares"},
        TextCase{"pt_BR", [](L t) { return t.swipeReviewDoneKeptCount(0); }, u"0 mantida"},
        TextCase{"zh_Hans", [](L t) { return t.scanScreenRecentTitle(2); }, u"最近使用（2）"},
        TextCase{"pt_BR", [](L t) { return t.aboutScreenVersionLabel()("2.1.0"); }, u"Versão 2.1.0"}));

// Characters that are easily lost on the way into the table: the blank line between paragraphs,
// straight double and single quotes nested in each other, and the ellipsis as one character, not
// three dots. The first two look for a part only, so the rest of those long texts can be reworded
// freely.
TEST(CatalogueText, KeepsLineBreaksQuotesAndApostrophes) {
  const AppLocalizations en = table("en");
  EXPECT_TRUE(en.reviewScreenAcceptAllDialogIntro().contains(QStringLiteral("stays put.\n\nNothing is deleted yet.")));
  EXPECT_TRUE(en.scanTipHideEverythingElseTab().contains(QStringLiteral("\"Hide the 'Everything else' tab\"")));
  EXPECT_EQ(en.aboutScreenCheckingUpdates(), QStringLiteral("Checking\u2026"));
}

TEST(CatalogueText, CompanyNameIsTheDeploymentSetting) {
  // The expected sentences are built from the build setting, so the test holds for whatever name
  // is configured. The setting is read as UTF-8, and a name with non-ASCII letters compares
  // correctly.
  const QString company = QString::fromUtf8(zandel::build::kCompanyName);
  EXPECT_EQ(table("en").aboutScreenCompanyAttribution(QStringLiteral("Zandel™")),
            QStringLiteral("Zandel™ is a product of ") + company + u'.');
  EXPECT_EQ(table("ja").aboutScreenCompanyAttribution(QStringLiteral("Zandel™")),
            QStringLiteral("Zandel™ は ") + company + QStringLiteral(" の製品です。"));
}

// Called without arguments, these messages return a function to be filled in later; called with
// them, the finished text. Both must agree in each supported table, including the regional ones
// that inherit. The address contains a space to show that neither way encodes or trims what it is
// given.
TEST(CatalogueFunctionValues, GiveTheSameTextAsTheCallInEveryTable) {
  for (const LocaleTag& locale : AppLocalizations::supportedLocales()) {
    const AppLocalizations t = AppLocalizations::lookup(locale);
    // The compared texts alone would not tell which table failed, so the locale name is attached
    // to any failure in this round.
    SCOPED_TRACE(t.localeName().toStdString());
    EXPECT_EQ(t.commonCouldNotOpenLink()(QStringLiteral("https://a.example/ b")),
              t.commonCouldNotOpenLink(QStringLiteral("https://a.example/ b")));
    EXPECT_EQ(t.aboutScreenVersionLabel()(QStringLiteral("1.2.0")), t.aboutScreenVersionLabel(QStringLiteral("1.2.0")));
    EXPECT_EQ(t.commonUpdateDialogMessage()(QStringLiteral("Zandel"), QStringLiteral("1.2.0")),
              t.commonUpdateDialogMessage(QStringLiteral("Zandel"), QStringLiteral("1.2.0")));
  }
}

TEST(CatalogueFunctionValues, OutliveTheTableTheyWereReadFrom) {
  std::function<QString(const QString&)> couldNotOpen;
  {
    // The table is destroyed at the end of this block, before the function is called. A function
    // that kept a reference to it would read freed stack memory, so it has to hold what it needs
    // by itself.
    const AppLocalizations de = table("de");
    couldNotOpen = de.commonCouldNotOpenLink();
  }
  EXPECT_EQ(couldNotOpen(QStringLiteral("mailto:x")), QStringLiteral("mailto:x konnte nicht geöffnet werden"));
}

// Sample arguments for any message: counts from a small range, texts that
// hold their own index so a swapped pair would show.
QString renderAny(const zandel::l10n::LocaleTable* t, int message, const zandel::l10n::MessageInfo& info,
                  zandel::l10n::PluralForm form) {
  using namespace zandel::l10n;
  std::vector<QString> texts;
  std::vector<MessageArg> args;
  const QByteArray types(info.parameterTypes);
  // All texts are in place before the first argument is made from one, so no growth of the vector
  // can move a string that an argument may refer to. They also stay alive until the rendering
  // below is done.
  texts.reserve(types.size());
  for (qsizetype i = 0; i < types.size(); ++i) {
    // Integer parameters get a text too, although it goes unused, so that the index in texts
    // equals the parameter's position. Types "iss" give the arguments 7, "<1>" and "<2>".
    texts.push_back(QStringLiteral("<%1>").arg(i));
  }
  for (qsizetype i = 0; i < types.size(); ++i) {
    if (types[i] == 'i') {
      args.emplace_back(qint64{7});
    } else {
      args.emplace_back(texts[i]);
    }
  }
  // The caller names the form; the count 7 has no say in it. That way forms which 7 would not
  // select in this language are rendered too.
  return renderForm(t, resolveEntry(t, message).forms[static_cast<int>(form)], args);
}

TEST(CatalogueTables, EveryTableAnswersEveryKeyWithText) {
  using namespace zandel::l10n;
  const auto messages = catalogueMessages();
  // Exact sizes keep the loops below from passing on an empty or shortened catalogue. Adding a
  // message or a table means changing these numbers.
  ASSERT_EQ(messages.size(), 456u);
  ASSERT_EQ(catalogueTables().size(), 12u);
  for (const LocaleTable* t : catalogueTables()) {
    for (int i = 0; i < static_cast<int>(messages.size()); ++i) {
      // Resolved through the parent, so a regional table is held to the full set of keys and not
      // just to those it replaces.
      const MessageEntry& entry = resolveEntry(t, i);
      for (int f = 0; f < kPluralFormCount; ++f) {
        // Null pieces mark a form this entry does not have, which is normal: not every language or
        // message uses all of them.
        if (entry.forms[f].pieces == nullptr) continue;
        EXPECT_FALSE(renderAny(t, i, messages[i], static_cast<PluralForm>(f)).isEmpty())
            << t->localeName().toString().toStdString() << " " << messages[i].key << " form " << f;
      }
      // Other is the one form that may not be missing. This also catches an entry without any
      // form, which the loop above would skip in silence.
      EXPECT_NE(entry.forms[static_cast<int>(PluralForm::Other)].pieces, nullptr)
          << t->localeName().toString().toStdString() << " " << messages[i].key;
    }
  }
}

// Looking up a supported locale must lead to the table of that very name: pt_BR may not end at pt,
// nor zh_Hans at zh. The order counts as well, because resolution falls back to the first locale,
// which is "de" here.
TEST(CatalogueTables, LocaleNamesAreTheTablesOwn) {
  QStringList names;
  for (const LocaleTag& locale : AppLocalizations::supportedLocales()) {
    names << AppLocalizations::lookup(locale).localeName();
  }
  EXPECT_EQ(names, QStringList({"de", "en", "es", "fr", "it", "ja", "ko", "pt", "pt_BR", "ru", "zh", "zh_Hans"}));
}

// A second install replaces the first. Both tables are temporaries that are gone by the next
// statement, so l10n() must not depend on the object passed in. Nothing is put back at the end, so
// pt_BR stays installed after this test.
TEST(AppLocalizationsX, ServesTheInstalledTable) {
  zandel::AppLocalizationsX::install(table("ru"));
  EXPECT_EQ(zandel::AppLocalizationsX::l10n().localeName(), QStringLiteral("ru"));
  zandel::AppLocalizationsX::install(table("pt_BR"));
  EXPECT_EQ(zandel::AppLocalizationsX::l10n().swipeReviewViewing(), QStringLiteral("Vendo"));
}

}  // namespace
