// The control for a sensitivity between 0 and 1 (how closely photos must
// match, how strictly blur is judged): three preset chips (0.2, 0.5, 0.8), a
// free slider, "Custom" between the presets and a warning outside the
// recommended range.
//
// The tile shows the value its owner sets: `changed` reports the raw value
// while the slider is dragged and `committed` one decided value (a chip's
// preset, or the released slider's value snapped to a preset within 0.03).
// The owner answers with `setValue` for the chips and notes to follow.
#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "zandel_ui_kit/icon_view.h"

class QLabel;
class QSlider;
class QToolButton;

namespace zandel {

class Chip;

class SensitivityTile : public QWidget {
  Q_OBJECT

 public:
  struct Setup {
    QString title;
    std::optional<QString> description;
    QString lowLabel;
    QString balancedLabel;
    QString highLabel;
    double value = 0.5;
    std::optional<QString> caption;
    // Prefix of the chips' identifiers (prefix + ".low", ".balanced", ".high").
    std::optional<QString> semanticsPrefix;
  };

  static constexpr int kSliderSteps = 1000;

  explicit SensitivityTile(Setup setup, QWidget* parent = nullptr);

  void setValue(double value);
  double value() const { return setup_.value; }
  // The texts of the setup, in another language.
  void setLabels(const QString& title, const std::optional<QString>& description, const QString& lowLabel,
                 const QString& balancedLabel, const QString& highLabel);
  void setCaption(std::optional<QString> caption);

  // Outside the recommended range: below 0.2 or above 0.8.
  static bool isOutOfRange(double value);

 signals:
  void changed(double value);
  void committed(double value);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void build();
  void refresh();
  void retranslate();
  double sliderValue() const;

  Setup setup_;
  bool descriptionShown_ = false;
  bool settingSlider_ = false;
  QLabel* title_ = nullptr;
  QToolButton* info_ = nullptr;
  QLabel* description_ = nullptr;
  Chip* low_ = nullptr;
  Chip* balanced_ = nullptr;
  Chip* high_ = nullptr;
  QSlider* slider_ = nullptr;
  QWidget* captionRow_ = nullptr;
  QLabel* caption_ = nullptr;
  QLabel* custom_ = nullptr;
  QWidget* warningRow_ = nullptr;
  IconView* warningIcon_ = nullptr;
  QLabel* warning_ = nullptr;
};

}  // namespace zandel
