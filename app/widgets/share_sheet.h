// Sharing a text on the desktop: a mail draft in the person's mail program,
// or, when none opens, the text on the clipboard with a short message.
#pragma once

#include <QCoro/QCoroTask>
#include <QRect>
#include <QString>
#include <QUrl>

class QWidget;

namespace zandel {

class ShareSheet {
 public:
  ShareSheet() = delete;

  // `anchor` is where the share was asked for, in screen coordinates.
  static QCoro::Task<> shareText(QWidget* context, QString text, QString subject, QRect anchor);

  // The mail draft address for a subject and body.
  static QUrl mailDraftUrl(const QString& subject, const QString& body);
};

}  // namespace zandel
