#include "widgets/share_sheet.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include "l10n/app_localizations_ext.h"
#include "zandel_ui_kit/transient_message.h"
#include "zandel_ui_kit/url_opener.h"

namespace zandel {

QUrl ShareSheet::mailDraftUrl(const QString& subject, const QString& body) {
  // Every reserved character of the texts is percent-encoded, so an "&" in
  // the body cannot start a field of its own.
  return QUrl::fromEncoded("mailto:?subject=" + QUrl::toPercentEncoding(subject) +
                           "&body=" + QUrl::toPercentEncoding(body));
}

QCoro::Task<> ShareSheet::shareText(QWidget* context, QString text, QString subject, QRect /*anchor*/) {
  if (openExternalUrl(mailDraftUrl(subject, text))) co_return;
  QGuiApplication::clipboard()->setText(text);
  if (context && context->isVisible()) {
    showTransientMessage(context, AppLocalizationsX::l10n().shareAppCopiedSnackbar());
  }
}

}  // namespace zandel
