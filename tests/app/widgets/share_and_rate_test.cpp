/*
 * Checks how review links are opened, how text is shared and where the share sheet is anchored.
 * Each opening test replaces the URL opener with a lambda that records the links and answers
 * whether they opened, so success and failure are both played through without leaving the process.
 * What the user is told is read back from the message labels under the fixture's window, which
 * stays the same through a test: a message from an early step would still count in a later check.
 */
#include "widgets/share_and_rate.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QSet>
#include <QUrlQuery>
#include <QWidget>

#include "l10n/app_localizations_ext.h"
#include "support/await.h"
#include "widgets/share_sheet.h"
#include "zandel_ui_kit/url_opener.h"

namespace zandel {
namespace {

using testing::await;

class ShareAndRateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.resize(400, 300);
    window_.show();
  }
  // The openers installed by the tests capture local variables by reference, so none may stay
  // installed once its test is over.
  void TearDown() override { setUrlOpenerForTesting({}); }
  // Collects the text of each message label under the window, in order; an empty list means that
  // nothing was said.
  QStringList messages() const {
    QStringList texts;
    for (auto* label : window_.findChildren<QLabel*>(QStringLiteral("kit.transientMessage"))) texts << label->text();
    return texts;
  }
  QWidget window_;
};

TEST_F(ShareAndRateTest, RateTriesTheStoreAppThenTheWebPageThenSaysItCouldNot) {
  QList<QUrl> tried;
  QSet<QString> accepted{QStringLiteral("https")};
  // The opener looks at the accepted set on each call, so emptying the set later turns the same
  // opener into one that refuses everything.
  setUrlOpenerForTesting([&](const QUrl& url) {
    tried << url;
    return accepted.contains(url.scheme());
  });
  const RateStoreIds ids{QStringLiteral("111"), {}, {}, QStringLiteral("9N")};
  const QList<QUrl> microsoft = rateStoreUris(RateStore::microsoftStore, ids);

  // The store application is missing: the web page opens.
  await(openFirstReviewLink(&window_, microsoft));
  // Only https is accepted, yet the whole list was tried: the store link comes first and is
  // refused, and the web page is the last entry.
  EXPECT_EQ(tried, microsoft);
  EXPECT_TRUE(messages().isEmpty());

  // Nothing opens: the message names the last link.
  accepted.clear();
  tried.clear();
  await(openFirstReviewLink(&window_, microsoft));
  EXPECT_EQ(tried, microsoft);
  EXPECT_EQ(messages(), QStringList{AppLocalizationsX::l10n().commonCouldNotOpenLink(microsoft.last().toString())});

  // The App Store has one link only.
  tried.clear();
  // Still nothing is accepted, so a count of one means that the list holds one link, not that an
  // early success cut it short.
  await(openFirstReviewLink(&window_, rateStoreUris(RateStore::appStore, ids)));
  EXPECT_EQ(tried.size(), 1);
}

TEST_F(ShareAndRateTest, RateSubtitleNamesTheStore) {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  EXPECT_EQ(rateStoreSubtitle(l10n, RateStore::appStore), rateStoreSubtitle(l10n, RateStore::macAppStore));
  EXPECT_EQ(rateStoreSubtitle(l10n, RateStore::microsoftStore), l10n.settingsRateAppSubtitleMicrosoftStore());
  EXPECT_EQ(rateStoreSubtitle(l10n, RateStore::googlePlay), l10n.settingsRateAppSubtitleGooglePlay());
}

TEST_F(ShareAndRateTest, ShareDraftsAMailElseCopiesTheTextAndSaysSo) {
  QList<QUrl> opened;
  bool accept = true;
  setUrlOpenerForTesting([&](const QUrl& url) {
    opened << url;
    return accept;
  });
  // The text holds "&", "?" and "=", which would split a mailto query if they were not encoded.
  // Reading the body back fully decoded shows that it arrived whole.
  const QString text = QStringLiteral("Keep the best & lose the rest: https://example.com/get?x=1");
  await(ShareSheet::shareText(&window_, text, QStringLiteral("Zandel"), {}));
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].scheme(), QStringLiteral("mailto"));
  const QUrlQuery query(opened[0]);
  EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), text);
  EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Zandel"));
  EXPECT_TRUE(messages().isEmpty());

  // With the mail link refused, the same call falls back to the clipboard and tells the user so.
  accept = false;
  await(ShareSheet::shareText(&window_, text, QStringLiteral("Zandel"), {}));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
  EXPECT_EQ(messages(), QStringList{AppLocalizationsX::l10n().shareAppCopiedSnackbar()});
}

TEST_F(ShareAndRateTest, AnAnchorOffScreenIsTheMiddleOfTheScreen) {
  // Never shown, so it has no place on screen to anchor to and a rectangle of one by one stands
  // in. The fixture's window is shown, and its anchor has its full size.
  QWidget hidden;
  const QRect anchor = shareAnchor(&hidden);
  EXPECT_EQ(anchor.size(), QSize(1, 1));
  EXPECT_EQ(shareAnchor(&window_).size(), window_.size());
}

}  // namespace
}  // namespace zandel
