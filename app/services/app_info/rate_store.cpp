/*
 * Builds review links from a store and a set of ids; the one-argument overload supplies the
 * build's ids, and the other does all the work, so it can be called with any ids.
 */
#include "services/app_info/rate_store.h"

#include <QUrlQuery>

#include "zandel/build_config.h"

namespace zandel {
namespace {

// The id is appended straight after "id" in the path, so 42 ends in "id42"; the query asks for the
// review form. Only the scheme differs between the callers.
QUrl appleReviewUrl(const QString& scheme, const QString& id) {
  QUrl url(scheme + QStringLiteral("://apps.apple.com/app/id") + id);
  url.setQuery(QStringLiteral("action=write-review"));
  return url;
}

}  // namespace

RateStore currentRateStore() { return RateStore::microsoftStore; }

RateStoreIds RateStoreIds::fromBuild() {
  return {QString::fromLatin1(build::kAppStoreId), QString::fromLatin1(build::kMacAppStoreId),
          QString::fromLatin1(build::kPlayStorePackage), QString::fromLatin1(build::kMicrosoftStoreProductId)};
}

QList<QUrl> rateStoreUris(RateStore store) { return rateStoreUris(store, RateStoreIds::fromBuild()); }

// An empty id returns before any link is built, since a link without it would name no product. The
// switch has no default; the final return covers a value outside the enumerators.
QList<QUrl> rateStoreUris(RateStore store, const RateStoreIds& ids) {
  switch (store) {
    case RateStore::appStore:
      if (ids.appStore.isEmpty()) return {};
      return {appleReviewUrl(QStringLiteral("https"), ids.appStore)};
    case RateStore::macAppStore:
      if (ids.macAppStore.isEmpty()) return {};
      // Same address twice: the first scheme opens the store app, the second is the browser
      // fallback.
      return {appleReviewUrl(QStringLiteral("macappstore"), ids.macAppStore),
              appleReviewUrl(QStringLiteral("https"), ids.macAppStore)};
    case RateStore::googlePlay: {
      if (ids.playPackage.isEmpty()) return {};
      QUrlQuery query;
      query.addQueryItem(QStringLiteral("id"), ids.playPackage);
      QUrl app(QStringLiteral("market://details"));
      app.setQuery(query);
      QUrl web(QStringLiteral("https://play.google.com/store/apps/details"));
      web.setQuery(query);
      return {app, web};
    }
    case RateStore::microsoftStore: {
      if (ids.microsoftProduct.isEmpty()) return {};
      QUrl app(QStringLiteral("ms-windows-store://review/"));
      QUrlQuery query;
      query.addQueryItem(QStringLiteral("ProductId"), ids.microsoftProduct);
      app.setQuery(query);
      // The app link carries the product id as a query item, the web page as the last path
      // segment.
      return {app, QUrl(QStringLiteral("https://apps.microsoft.com/detail/") + ids.microsoftProduct)};
    }
  }
  return {};
}

}  // namespace zandel
