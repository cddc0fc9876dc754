// A text link that opens a web or mail address in the system's handler and
// says so when the address could not be opened.
#pragma once

#include <functional>

#include "zandel_ui_kit/link_label.h"

namespace zandel {

class UrlLink : public LinkLabel {
  Q_OBJECT

 public:
  // `couldNotOpenMessage` turns the address into the message shown when the
  // system does not open it.
  UrlLink(QString url, const QString& label, std::function<QString(const QString&)> couldNotOpenMessage,
          QWidget* parent = nullptr);

  const QString& url() const { return url_; }

 private:
  void open();

  QString url_;
  std::function<QString(const QString&)> couldNotOpenMessage_;
};

}  // namespace zandel
