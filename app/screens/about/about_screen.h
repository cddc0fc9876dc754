// Which application and version this is, the update check, the product's
// pages and support address, sharing and rating, and the open-source notices.
#pragma once

#include <QColor>
#include <QWidget>

namespace zandel {

class UpdateChecker;

class AboutScreen : public QWidget {
  Q_OBJECT

 public:
  // `checker` defaults to the application-wide update checker.
  explicit AboutScreen(QWidget* parent = nullptr, UpdateChecker* checker = nullptr);

 private:
  void openNotices();
};

}  // namespace zandel
