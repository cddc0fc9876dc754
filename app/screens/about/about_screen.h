// Which application and version this is, the update check, the product's
// pages and support address, sharing and rating, and the open-source notices.
#pragma once

#include <QColor>
#include <QWidget>

namespace zandel {

class UpdateChecker;

// The wordmark's colour: the scheme's wordmark ink (the dark scheme's
// on-surface colour on a dark palette, a near black on a light one).
QColor wordmarkInkFor(const QPalette& palette);

class AboutScreen : public QWidget {
  Q_OBJECT

 public:
  // `checker` defaults to the application-wide update checker.
  explicit AboutScreen(QWidget* parent = nullptr, UpdateChecker* checker = nullptr);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void applyWordmarkInk();
  void openNotices();
};

}  // namespace zandel
