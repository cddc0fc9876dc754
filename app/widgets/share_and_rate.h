// Recommending and reviewing the application: the share text with the
// download link, the store's review page, and the line under the rate entry.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QRect>
#include <QString>
#include <QUrl>

#include "services/app_info/rate_store.h"

class QWidget;

namespace zandel {

class AppLocalizations;

// Opens the share facility with the recommendation, anchored at `context`
// (or the middle of its screen when it is not laid out). A failure of the
// share facility reaches the caller. Does nothing when no download link is
// configured.
QCoro::Task<> shareApp(QWidget* context);

// Opens the first review link of `store` that the system accepts; when none
// does, shows the could-not-open message naming the last link. Never fails.
QCoro::Task<> rateApp(QWidget* context, RateStore store);
// The same over a given list of review links.
QCoro::Task<> openFirstReviewLink(QWidget* context, QList<QUrl> links);

QString rateStoreSubtitle(const AppLocalizations& l10n, RateStore store);

// Where the share sheet is anchored for `context`, in screen coordinates.
QRect shareAnchor(const QWidget* context);

}  // namespace zandel
