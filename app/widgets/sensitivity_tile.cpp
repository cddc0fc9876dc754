/*
 * Builds a tile whose chips, slider and notes follow setup_.value. User input only emits changed
 * or committed; the value itself changes through setValue(), after which refresh() derives the
 * visible state from it again. retranslate() fills in the texts that come from the localisations.
 * Both use the widgets made by build(), so build() has to run first. settingSlider_ tells the
 * tile's own slider moves from the user's.
 */
#include "widgets/sensitivity_tile.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "l10n/app_localizations_ext.h"
#include "services/settings/app_settings.h"
#include "widgets/accessible_text.h"
#include "widgets/chip.h"
#include "widgets/flow_layout.h"
#include "widgets/text_styles.h"
#include "widgets/widget_colors.h"
#include "zandel_ui_kit/material_icon.h"

namespace zandel {

SensitivityTile::SensitivityTile(Setup setup, QWidget* parent) : QWidget(parent), setup_(std::move(setup)) {
  build();
  retranslate();
  refresh();
}

// Both ends count as inside, so the low preset 0.2 and the high preset 0.8 raise no warning.
bool SensitivityTile::isOutOfRange(double value) { return value < 0.2 || value > 0.8; }

void SensitivityTile::build() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  auto* titleRow = new QHBoxLayout();
  title_ = new QLabel(setup_.title, this);
  title_->setObjectName(QStringLiteral("sensitivityTile.title"));
  title_->setWordWrap(true);
  applyTextStyle(title_, TextStyle::titleSmall);
  titleRow->addWidget(title_, 1);
  // The button and the description label are made only when the setup has a description at
  // construction, so later uses check both pointers for null.
  if (setup_.description) {
    info_ = new QToolButton(this);
    info_->setObjectName(QStringLiteral("sensitivityTile.info"));
    info_->setAutoRaise(true);
    info_->setCheckable(true);
    info_->setIcon(materialIcon(MaterialIcon::info, &ColorScheme::onSurfaceVariant));
    info_->setIconSize(QSize(18, 18));
    // descriptionShown_ holds the state. refresh() sets the button's check mark and the label's
    // visibility from it, and retranslate() swaps the tooltip between showing and hiding.
    connect(info_, &QToolButton::clicked, this, [this] {
      descriptionShown_ = !descriptionShown_;
      retranslate();
      refresh();
    });
    titleRow->addWidget(info_, 0, Qt::AlignTop);
    description_ = new QLabel(*setup_.description, this);
    description_->setObjectName(QStringLiteral("sensitivityTile.description"));
    description_->setWordWrap(true);
    applyTextStyle(description_, TextStyle::bodySmall);
  }
  column->addLayout(titleRow);
  if (description_) column->addWidget(description_);

  auto* chipHolder = new QWidget(this);
  auto* chips = new FlowLayout(chipHolder);
  // Capturing by reference works because makeChip is used only inside build(). The click handler
  // outlives it and therefore copies its preset.
  const auto makeChip = [&](const QString& label, const char* suffix, double preset) {
    auto* chip = new Chip(label, Chip::Kind::choice, chipHolder);
    if (setup_.semanticsPrefix) chip->setObjectName(*setup_.semanticsPrefix + QLatin1String(suffix));
    // Every tap commits, also on the chip already selected; the owner's value
    // decides what shows as selected.
    connect(chip, &Chip::clicked, this, [this, preset] {
      // Sets the selection from setup_.value again before the owner hears of the tap, so a click
      // alone does not change which chip is selected.
      refresh();
      emit committed(preset);
    });
    chips->addWidget(chip);
    return chip;
  };
  low_ = makeChip(setup_.lowLabel, ".low", 0.2);
  // The label stays empty here because retranslate() composes it from the balanced label and a
  // localised suffix.
  balanced_ = makeChip(QString(), ".balanced", 0.5);
  high_ = makeChip(setup_.highLabel, ".high", 0.8);
  column->addWidget(chipHolder);

  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName(QStringLiteral("sensitivityTile.slider"));
  slider_->setAccessibleName(setup_.title);
  slider_->setRange(0, kSliderSteps);
  // 1000 / 20 = 50 steps, so a page step moves the value by 0.05.
  slider_->setPageStep(kSliderSteps / 20);
  connect(slider_, &QSlider::valueChanged, this, [this] {
    // refresh() moves the slider too. Without this check setValue() would come back to the owner
    // as a changed and a committed signal.
    if (settingSlider_) return;
    emit changed(sliderValue());
    // A key or a click on the track is a decision of its own; a drag decides
    // on release.
    if (!slider_->isSliderDown()) emit committed(AppSettings::snapToPreset(sliderValue()));
  });
  // A drag released at 0.52 has already reported 0.52 through changed; here it commits 0.5, the
  // preset within 0.03.
  connect(slider_, &QSlider::sliderReleased, this,
          [this] { emit committed(AppSettings::snapToPreset(sliderValue())); });
  column->addWidget(slider_);

  captionRow_ = new QWidget(this);
  auto* captionLayout = new QHBoxLayout(captionRow_);
  captionLayout->setContentsMargins(0, 0, 0, 0);
  caption_ = new QLabel(captionRow_);
  caption_->setObjectName(QStringLiteral("sensitivityTile.caption"));
  caption_->setWordWrap(true);
  applyTextStyle(caption_, TextStyle::bodySmall);
  custom_ = new QLabel(captionRow_);
  custom_->setObjectName(QStringLiteral("sensitivityTile.custom"));
  QFont italic = textStyleFont(TextStyle::bodySmall, custom_->font());
  italic.setItalic(true);
  custom_->setFont(italic);
  captionLayout->addWidget(caption_, 1);
  captionLayout->addWidget(custom_);
  column->addWidget(captionRow_);

  warningRow_ = new QWidget(this);
  warningRow_->setObjectName(QStringLiteral("sensitivityTile.warningRow"));
  auto* warningLayout = new QHBoxLayout(warningRow_);
  warningLayout->setContentsMargins(0, 0, 0, 0);
  warningIcon_ = new IconView(MaterialIcon::warning, &ColorScheme::warning, 16, warningRow_);
  warning_ = new QLabel(warningRow_);
  warning_->setObjectName(QStringLiteral("sensitivityTile.warning"));
  warning_->setWordWrap(true);
  warning_->setFont(italic);
  setThemedColor(warning_, QPalette::WindowText, &ColorScheme::warning);
  warningLayout->addWidget(warningIcon_, 0, Qt::AlignTop);
  warningLayout->addWidget(warning_, 1);
  column->addWidget(warningRow_);
}

double SensitivityTile::sliderValue() const { return double(slider_->value()) / kSliderSteps; }

void SensitivityTile::setValue(double value) {
  setup_.value = value;
  refresh();
}

void SensitivityTile::setLabels(const QString& title, const std::optional<QString>& description,
                                const QString& lowLabel, const QString& balancedLabel, const QString& highLabel) {
  setup_.title = title;
  setup_.description = description;
  setup_.lowLabel = lowLabel;
  setup_.balancedLabel = balancedLabel;
  setup_.highLabel = highLabel;
  title_->setText(title);
  slider_->setAccessibleName(title);
  if (description_ && description) description_->setText(*description);
  low_->setText(lowLabel);
  low_->setAccessibleName(lowLabel);
  high_->setText(highLabel);
  high_->setAccessibleName(highLabel);
  // The new texts change the chips' size hints, and the layout has to be told to ask for them
  // again.
  for (Chip* chip : {low_, high_}) chip->updateGeometry();
  // The balanced chip and the warning embed labels stored above, so they are rebuilt after setup_
  // is up to date.
  retranslate();
}

void SensitivityTile::setCaption(std::optional<QString> caption) {
  setup_.caption = std::move(caption);
  refresh();
}

void SensitivityTile::refresh() {
  const double value = setup_.value;
  // Between the presets this is empty and equals none of the three names, so no chip is selected
  // and the custom note shows.
  const std::optional<QString> preset = AppSettings::matchingPreset(value);
  low_->setSelected(preset == QStringLiteral("low"));
  balanced_->setSelected(preset == QStringLiteral("balanced"));
  high_->setSelected(preset == QStringLiteral("high"));

  // While the user holds the handle the slider is left alone, so an owner that answers changed
  // with setValue() cannot pull it from under the pointer.
  if (!slider_->isSliderDown()) {
    settingSlider_ = true;
    // Clamped and then rounded to the nearest step: 0.2 lands on 200, and 1.3 on 1000.
    // setup_.value keeps the 1.3, so the warning still appears for it.
    slider_->setValue(int(std::lround(std::clamp(value, 0.0, 1.0) * kSliderSteps)));
    settingSlider_ = false;
  }

  if (description_) description_->setVisible(descriptionShown_);
  if (info_) info_->setChecked(descriptionShown_);

  // With neither a caption nor the custom note the whole row is hidden, and the column leaves no
  // gap for it.
  captionRow_->setVisible(setup_.caption.has_value() || !preset);
  caption_->setText(setup_.caption.value_or(QString()));
  custom_->setVisible(!preset);

  warningRow_->setVisible(isOutOfRange(value));
}

void SensitivityTile::retranslate() {
  const auto& l = AppLocalizationsX::l10n();
  balanced_->setText(l.sensitivityTileDefaultSuffix(setup_.balancedLabel));
  balanced_->setAccessibleName(balanced_->text());
  balanced_->updateGeometry();
  if (info_) {
    setToolTipAndName(info_,
                      descriptionShown_ ? l.sensitivityTileHideDescription() : l.sensitivityTileShowDescription());
  }
  custom_->setText(l.sensitivityTileCustomLabel());
  warning_->setText(l.sensitivityTileOutsideRecommendedRange(setup_.lowLabel, setup_.highLabel));
}

void SensitivityTile::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Renews only the localised texts; the title, description and chip labels belong to the owner,
  // who passes them through setLabels().
  if (event->type() == QEvent::LanguageChange) retranslate();
}

}  // namespace zandel
