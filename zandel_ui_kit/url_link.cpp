/*
 * Connects a label's activation to openExternalUrl() and, when that returns false, shows a passing
 * message built from the address.
 */
#include "zandel_ui_kit/url_link.h"

#include <QUrl>

#include "zandel_ui_kit/transient_message.h"
#include "zandel_ui_kit/url_opener.h"

namespace zandel {

UrlLink::UrlLink(QString url, const QString& label, std::function<QString(const QString&)> couldNotOpenMessage,
                 QWidget* parent)
    : LinkLabel(label, parent), url_(std::move(url)), couldNotOpenMessage_(std::move(couldNotOpenMessage)) {
  setToolTip(url_);
  connect(this, &LinkLabel::activated, this, &UrlLink::open);
}

void UrlLink::open() {
  // Parsed only for opening; the tooltip and the message use the text as given.
  if (openExternalUrl(QUrl(url_))) return;
  // A link that has left the screen meanwhile says nothing.
  if (isVisible() && couldNotOpenMessage_) showTransientMessage(this, couldNotOpenMessage_(url_));
}

}  // namespace zandel
