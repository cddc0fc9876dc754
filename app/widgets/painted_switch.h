// An on/off switch drawn as a track with a sliding thumb. Clicking or Space
// flips it; the thumb slides in 150 ms on the animation driver.
#pragma once

#include <QAbstractButton>

class QVariantAnimation;

namespace zandel {

class PaintedSwitch : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kSlideMs = 150;

  explicit PaintedSwitch(QWidget* parent = nullptr);

  // Sets the state without the slide and without signals.
  void setOn(bool on);
  bool isOn() const { return isChecked(); }
  // Where the thumb is drawn: 0 off, 1 on.
  double thumbPosition() const { return position_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void checkStateSet() override;
  void nextCheckState() override;

 private:
  double position_ = 0.0;
  QVariantAnimation* slide_ = nullptr;
};

}  // namespace zandel
