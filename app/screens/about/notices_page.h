// The open-source notices: every registered notice, listed by component, with
// the selected one's whole text.
#pragma once

#include <QWidget>

class QListWidget;
class QPlainTextEdit;

namespace zandel {

class NoticesPage : public QWidget {
  Q_OBJECT

 public:
  explicit NoticesPage(QWidget* parent = nullptr);

  QListWidget* list() const { return list_; }
  QPlainTextEdit* text() const { return text_; }

 private:
  QListWidget* list_;
  QPlainTextEdit* text_;
};

}  // namespace zandel
