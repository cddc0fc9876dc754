// The about screen's update button: disabled with "Checking…" while the
// application-wide checker runs, and a green mark once it found nothing newer.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace zandel {

class UpdateChecker;

class CheckForUpdatesButton : public QWidget {
  Q_OBJECT

 public:
  explicit CheckForUpdatesButton(UpdateChecker* checker, QWidget* parent = nullptr);

  QPushButton* button() const { return button_; }

 private:
  void refresh();
  void check();

  UpdateChecker* checker_;
  QPushButton* button_;
  QWidget* upToDate_;
};

}  // namespace zandel
