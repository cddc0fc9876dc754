// The bar at the top of a pushed page: a back button and the page's title.
#pragma once

#include <QWidget>

class QLabel;

namespace zandel {

class PageHeader : public QWidget {
  Q_OBJECT

 public:
  explicit PageHeader(const QString& title, QWidget* parent = nullptr);

  void setTitle(const QString& title);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QWidget* back_;
  QLabel* title_;
};

}  // namespace zandel
