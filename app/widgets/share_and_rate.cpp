/*
 * Hands the download link to the share sheet and opens store review pages, as coroutines the
 * caller can await. shareApp() takes its screen rectangle from shareAnchor(), while rateApp()
 * turns the store into links and leaves the trying to openFirstReviewLink().
 */
#include "widgets/share_and_rate.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "l10n/app_localizations_ext.h"
#include "services/app_info/package_info.h"
#include "widgets/share_sheet.h"
#include "zandel/build_config.h"
#include "zandel_ui_kit/transient_message.h"
#include "zandel_ui_kit/url_opener.h"

namespace zandel {

// A visible widget with a size gives its own rectangle. Otherwise a 1 x 1 rectangle at the centre
// of the screen keeps the anchor from being empty, placed at (0, 0) when there is no screen.
QRect shareAnchor(const QWidget* context) {
  if (context && context->isVisible() && !context->size().isEmpty()) {
    return QRect(context->mapToGlobal(QPoint(0, 0)), context->size());
  }
  const QScreen* screen = context && context->screen() ? context->screen() : QGuiApplication::primaryScreen();
  const QPoint centre = screen ? screen->geometry().center() : QPoint(0, 0);
  return QRect(centre, QSize(1, 1));
}

QCoro::Task<> shareApp(QWidget* context) {
  const QString downloadLink = QString::fromLatin1(build::kDownloadPage);
  if (downloadLink.isEmpty()) co_return;
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  auto share = ShareSheet::shareText(context, l10n.shareAppMessage(kAppName, downloadLink),
                                     l10n.shareAppSubject(kAppName), shareAnchor(context));
  co_await std::move(share);
}

QCoro::Task<> rateApp(QWidget* context, RateStore store) {
  auto open = openFirstReviewLink(context, rateStoreUris(store));
  co_await std::move(open);
}

QCoro::Task<> openFirstReviewLink(QWidget* context, QList<QUrl> links) {
  for (const QUrl& link : links) {
    try {
      // The first accepted link ends the coroutine, so the list has to be in order of preference.
      if (openExternalUrl(link)) co_return;
    } catch (...) {
      // A failing opener counts as a refusal: the next link is tried.
    }
  }
  // The message names the last link and needs a visible widget to appear on; lacking either, the
  // coroutine ends silently.
  if (links.isEmpty() || !context || !context->isVisible()) co_return;
  showTransientMessage(context, AppLocalizationsX::l10n().commonCouldNotOpenLink(links.last().toString()));
}

QString rateStoreSubtitle(const AppLocalizations& l10n, RateStore store) {
  switch (store) {
    case RateStore::appStore:
    case RateStore::macAppStore:
      return l10n.settingsRateAppSubtitleAppStore();
    case RateStore::googlePlay:
      return l10n.settingsRateAppSubtitleGooglePlay();
    case RateStore::microsoftStore:
      return l10n.settingsRateAppSubtitleMicrosoftStore();
  }
  return {};
}

}  // namespace zandel
