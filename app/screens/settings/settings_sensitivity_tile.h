// A sensitivity between 0 and 1: three preset chips and a free slider
// (stands in for the shared sensitivity tile until it lands). It keeps no
// value of its own: the owner sets the value it receives.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QSlider;

namespace zandel {

class SettingsSensitivityTile : public QWidget {
  Q_OBJECT

 public:
  struct Spec {
    QString title;
    QString description;
    QString lowLabel;
    QString balancedLabel;
    QString highLabel;
    QString semanticsPrefix;
    std::function<void(double)> onChanged;  // raw value while dragging
    std::function<void(double)> onCommit;   // a chip, or the snapped value on release
  };

  explicit SettingsSensitivityTile(Spec spec, QWidget* parent = nullptr);

  void setValue(double value);
  QSlider* slider() const { return slider_; }

 private:
  Spec spec_;
  QSlider* slider_;
  QPushButton* chips_[3];
  bool updating_ = false;
};

}  // namespace zandel
