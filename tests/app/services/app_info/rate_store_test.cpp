/*
 * Pins the exact links that lead to a store's rating page, built from a store and a set of ids.
 * Their order counts, as the app link stands before the web page that serves as the fallback.
 * Without ids there are no links.
 */
#include "services/app_info/rate_store.h"

#include <gtest/gtest.h>

namespace zandel {
namespace {

// The two Apple ids differ, so a link built from the wrong one fails the test.
const RateStoreIds kIds{QStringLiteral("111"), QStringLiteral("222"), QStringLiteral("com.example.zandel"),
                        QStringLiteral("9NXXXXXXXX")};

QStringList texts(const QList<QUrl>& urls) {
  QStringList out;
  for (const QUrl& url : urls) out << url.toString(QUrl::FullyEncoded);
  return out;
}

TEST(RateStoreTest, EachStoreTriesItsAppLinkThenItsWebPage) {
  // The one store here with a single link: its web address is the only entry.
  EXPECT_EQ(texts(rateStoreUris(RateStore::appStore, kIds)),
            QStringList{QStringLiteral("https://apps.apple.com/app/id111?action=write-review")});
  EXPECT_EQ(texts(rateStoreUris(RateStore::macAppStore, kIds)),
            (QStringList{QStringLiteral("macappstore://apps.apple.com/app/id222?action=write-review"),
                         QStringLiteral("https://apps.apple.com/app/id222?action=write-review")}));
  EXPECT_EQ(texts(rateStoreUris(RateStore::googlePlay, kIds)),
            (QStringList{QStringLiteral("market://details?id=com.example.zandel"),
                         QStringLiteral("https://play.google.com/store/apps/details?id=com.example.zandel")}));
  EXPECT_EQ(texts(rateStoreUris(RateStore::microsoftStore, kIds)),
            (QStringList{QStringLiteral("ms-windows-store://review/?ProductId=9NXXXXXXXX"),
                         QStringLiteral("https://apps.microsoft.com/detail/9NXXXXXXXX")}));
  // Holds for the platform these tests are built on.
  EXPECT_EQ(currentRateStore(), RateStore::microsoftStore);
}

TEST(RateStoreTest, AStoreWithoutAConfiguredIdHasNoLinks) {
  for (RateStore store :
       {RateStore::appStore, RateStore::macAppStore, RateStore::googlePlay, RateStore::microsoftStore}) {
    // Default ids are empty, and no half-built link may come out.
    EXPECT_TRUE(rateStoreUris(store, RateStoreIds{}).isEmpty());
  }
}

}  // namespace
}  // namespace zandel
