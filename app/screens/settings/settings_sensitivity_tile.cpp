/*
 * Turns a value from 0 to 1 into a slider position and three preset chips, and reports what the
 * user does through the callbacks in the spec. Dragging sends each step to onChanged, while
 * releasing the slider or clicking a chip goes to onCommit. Neither callback's result is read
 * here, so the owner passes the current value back through setValue.
 */
#include "screens/settings/settings_sensitivity_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "services/settings/app_settings.h"

namespace zandel {
namespace {

// QSlider holds whole numbers, so a value of 0.5 sits at position 500 and one step is 0.001.
constexpr int kSteps = 1000;
constexpr double kPresets[3] = {0.2, 0.5, 0.8};
// Shares its order with kPresets and the labels; setValue also compares these names with what
// matchingPreset returns.
const char* const kPresetNames[3] = {"low", "balanced", "high"};

}  // namespace

SettingsSensitivityTile::SettingsSensitivityTile(Spec spec, QWidget* parent) : QWidget(parent), spec_(std::move(spec)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 4, 0, 4);
  auto* title = new QLabel(spec_.title, this);
  QFont bold = title->font();
  bold.setWeight(QFont::DemiBold);
  title->setFont(bold);
  layout->addWidget(title);
  if (!spec_.description.isEmpty()) {
    auto* description = new QLabel(spec_.description, this);
    description->setWordWrap(true);
    QPalette muted = description->palette();
    muted.setColor(QPalette::WindowText, muted.color(QPalette::PlaceholderText));
    description->setPalette(muted);
    layout->addWidget(description);
  }

  auto* chips = new QHBoxLayout;
  const QString labels[3] = {spec_.lowLabel, spec_.balancedLabel, spec_.highLabel};
  for (int i = 0; i < 3; ++i) {
    chips_[i] = new QPushButton(labels[i], this);
    chips_[i]->setCheckable(true);
    chips_[i]->setObjectName(spec_.semanticsPrefix + QLatin1Char('.') + QLatin1String(kPresetNames[i]));
    const double preset = kPresets[i];
    connect(chips_[i], &QPushButton::clicked, this, [this, preset] {
      if (spec_.onCommit) spec_.onCommit(preset);
    });
    chips->addWidget(chips_[i]);
  }
  chips->addStretch(1);
  layout->addLayout(chips);

  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName(spec_.semanticsPrefix + QStringLiteral(".slider"));
  slider_->setRange(0, kSteps);
  connect(slider_, &QSlider::valueChanged, this, [this](int v) {
    // Moves made by setValue are not reported, or showing a value would count as a new edit.
    if (!updating_ && spec_.onChanged) spec_.onChanged(double(v) / kSteps);
  });
  connect(slider_, &QSlider::sliderReleased, this, [this] {
    if (spec_.onCommit) spec_.onCommit(AppSettings::snapToPreset(double(slider_->value()) / kSteps));
  });
  layout->addWidget(slider_);
}

void SettingsSensitivityTile::setValue(double value) {
  updating_ = true;
  // A slider being held keeps its place, so an update arriving mid-drag does not pull the handle
  // away.
  if (!slider_->isSliderDown()) slider_->setValue(qRound(value * kSteps));
  const std::optional<QString> preset = AppSettings::matchingPreset(value);
  for (int i = 0; i < 3; ++i) chips_[i]->setChecked(preset == QLatin1String(kPresetNames[i]));
  updating_ = false;
}

}  // namespace zandel
