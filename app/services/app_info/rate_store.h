// The stores the application can be reviewed in, with each store's review
// links in the order they are tried.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace zandel {

enum class RateStore { appStore, macAppStore, googlePlay, microsoftStore };

// The store of the platform the application runs on.
RateStore currentRateStore();

// The store's own app link first, then its web page. A store whose id is not
// configured has no links, and nothing is opened for it.
QList<QUrl> rateStoreUris(RateStore store);

struct RateStoreIds {
  QString appStore;
  QString macAppStore;
  QString playPackage;
  QString microsoftProduct;

  // The ids this build was configured with.
  static RateStoreIds fromBuild();
};
QList<QUrl> rateStoreUris(RateStore store, const RateStoreIds& ids);

}  // namespace zandel
