// A painted on/off switch for the settings rows (stands in for the shared
// painted switch until it lands).
#pragma once

#include <QAbstractButton>

namespace zandel {

class SettingsSwitch : public QAbstractButton {
  Q_OBJECT

 public:
  explicit SettingsSwitch(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {52, 32}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace zandel
