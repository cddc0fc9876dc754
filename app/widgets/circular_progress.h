// A circular progress indicator: an arc filled to a value, or, without one,
// a spinning arc. The spin is a QVariantAnimation, so it runs on the
// application's animation driver (a test clock in tests) and only while the
// indicator is visible.
#pragma once

#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace zandel {

class CircularProgress : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSpinMs = 1400;

  explicit CircularProgress(QWidget* parent = nullptr, int diameter = 40);

  // A value from 0 to 1, or nothing for the spinning form.
  void setValue(std::optional<double> value);
  std::optional<double> value() const { return value_; }
  bool isSpinning() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void updateSpin();

  std::optional<double> value_;
  int diameter_;
  static constexpr double kStroke = 4.0;
  double phase_ = 0.0;
  QVariantAnimation* spin_ = nullptr;
};

}  // namespace zandel
