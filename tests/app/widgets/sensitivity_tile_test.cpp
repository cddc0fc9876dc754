// The sensitivity tile: which chip shows as selected, when "Custom" and the
// range warning show, and which value each gesture commits.
#include "widgets/sensitivity_tile.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <cmath>

#include "l10n/app_localizations_ext.h"
#include "widgets/chip.h"

namespace zandel {
namespace {

// Builds one complete input in which only the value differs between tests. The prefix matters to
// every lookup below: the tile names its chips from it, so the low chip is found as
// "settings.similar.low". A setup without a prefix leaves the chips nameless.
SensitivityTile::Setup setup(double value) {
  return {.title = QStringLiteral("Similar photos"),
          .description = QStringLiteral("How closely photos must match."),
          .lowLabel = QStringLiteral("Strict"),
          .balancedLabel = QStringLiteral("Balanced"),
          .highLabel = QStringLiteral("Loose"),
          .value = value,
          .semanticsPrefix = QStringLiteral("settings.similar")};
}

class SensitivityTileTest : public ::testing::Test {
 protected:
  // The expected texts are spelled out in English, so the table is fixed here rather than left to
  // the machine's language.
  void SetUp() override { AppLocalizationsX::install(AppLocalizations::resolve(QStringLiteral("en"), {})); }
};

// What a user would see of the tile's state, gathered in one value so that each row of a table can
// be compared field by field.
struct Shown {
  QString selected;  // "", "low", "balanced", "high"
  bool custom;
  bool warning;
};

// Reads the state back from the child widgets by object name instead of asking the tile. If no
// chip is selected, the name stays empty, and if several were, the last in the order low,
// balanced, high would win. The two labels are used without a null check, so renaming them in the
// tile crashes the test rather than failing it.
Shown shown(SensitivityTile& tile) {
  Shown out{QString(), false, false};
  for (const char* name : {"low", "balanced", "high"}) {
    auto* chip = tile.findChild<Chip*>(QStringLiteral("settings.similar.") + QLatin1String(name));
    if (chip && chip->isSelected()) out.selected = QLatin1String(name);
  }
  // isVisibleTo() tells whether the label would show if the tile did. The tiles in the value table
  // are never shown, so isVisible() would be false for each of them.
  out.custom = tile.findChild<QLabel*>(QStringLiteral("sensitivityTile.custom"))->isVisibleTo(&tile);
  out.warning = tile.findChild<QWidget*>(QStringLiteral("sensitivityTile.warningRow"))->isVisibleTo(&tile);
  return out;
}

TEST_F(SensitivityTileTest, PresetCustomAndWarningFollowTheValue) {
  struct Case {
    double value;
    const char* selected;
    bool custom;
    bool warning;
  };
  // A preset stays selected a little to either side of itself: 0.48 and 0.52 are 0.02 from 0.5 and
  // still count as balanced, while 0.54 is 0.04 away and becomes custom. The warning is decided
  // separately: 0.82 still selects the high chip but already lies above 0.8, so both show, whereas
  // 0.2 and 0.8 themselves raise no warning.
  const Case cases[] = {
      {0.5, "balanced", false, false},
      {0.52, "balanced", false, false},
      {0.48, "balanced", false, false},
      {0.54, "", true, false},
      {0.1, "", true, true},
      {0.2, "low", false, false},
      {0.85, "", true, true},
      {0.82, "high", false, true},
      {0.8, "high", false, false},
  };
  for (const Case& c : cases) {
    SensitivityTile tile(setup(c.value));
    const Shown s = shown(tile);
    EXPECT_EQ(s.selected, QLatin1String(c.selected)) << c.value;
    EXPECT_EQ(s.custom, c.custom) << c.value;
    EXPECT_EQ(s.warning, c.warning) << c.value;
  }
  // The owner's new value moves the selection.
  SensitivityTile tile(setup(0.5));
  tile.setValue(0.2);
  EXPECT_EQ(shown(tile).selected, QStringLiteral("low"));
}

TEST_F(SensitivityTileTest, ReleasingTheSliderCommitsTheSnappedValueAndDraggingReportsRawValues) {
  // Each pair is the released position and the value expected from it. 0.78 lies 0.02 below the
  // high preset and 0.49 lies 0.01 below the balanced one, so both snap; 0.6 is far from every
  // preset and is committed as it is.
  for (const auto& [released, commitsTo] : {std::pair{0.78, 0.8}, std::pair{0.6, 0.6}, std::pair{0.49, 0.5}}) {
    SensitivityTile tile(setup(0.5));
    QSignalSpy changed(&tile, &SensitivityTile::changed);
    QSignalSpy committed(&tile, &SensitivityTile::committed);
    auto* slider = tile.findChild<QSlider*>(QStringLiteral("sensitivityTile.slider"));
    // The slider has to be down before it moves: QSlider reports a move as a drag only while it is
    // pressed.
    slider->setSliderDown(true);
    // Rounding matters because a product such as 0.78 times the step count can land a hair below a
    // whole number, and a bare int() would then cut it to the step below.
    slider->setSliderPosition(int(std::lround(released * SensitivityTile::kSliderSteps)));
    // An assertion rather than an expectation, since at(0) on an empty spy would be out of range.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_DOUBLE_EQ(changed.at(0).at(0).toDouble(), released);
    EXPECT_EQ(committed.count(), 0) << "no commit while dragging";
    // Letting go is the gesture that commits; the position does not change here, so no second move
    // is needed for the signal.
    slider->setSliderDown(false);
    ASSERT_EQ(committed.count(), 1);
    EXPECT_DOUBLE_EQ(committed.at(0).at(0).toDouble(), commitsTo);
  }
}

TEST_F(SensitivityTileTest, EveryChipTapCommitsItsPresetAlsoWhenAlreadySelected) {
  SensitivityTile tile(setup(0.5));
  tile.show();
  QSignalSpy committed(&tile, &SensitivityTile::committed);
  // Balanced comes first on purpose: the tile already holds 0.5, so this tap changes nothing and
  // must still commit.
  for (const char* name : {"balanced", "low", "high"}) {
    QTest::mouseClick(tile.findChild<Chip*>(QStringLiteral("settings.similar.") + QLatin1String(name)), Qt::LeftButton);
  }
  ASSERT_EQ(committed.count(), 3);
  EXPECT_DOUBLE_EQ(committed.at(0).at(0).toDouble(), 0.5);
  EXPECT_DOUBLE_EQ(committed.at(1).at(0).toDouble(), 0.2);
  EXPECT_DOUBLE_EQ(committed.at(2).at(0).toDouble(), 0.8);
  // The tile shows the owner's value, not the tap.
  EXPECT_EQ(shown(tile).selected, QStringLiteral("balanced"));
}

TEST_F(SensitivityTileTest, TextsIdentifiersAndOptionalParts) {
  SensitivityTile tile(setup(0.9));
  // isVisible() is true only when all ancestors are shown too, so the description checks below
  // need the tile itself on screen.
  tile.show();
  EXPECT_EQ(tile.findChild<Chip*>(QStringLiteral("settings.similar.balanced"))->text(),
            QStringLiteral("Balanced (default)"));
  // The range in the sentence is put together from the tile's own low and high labels, so a tile
  // with other labels warns with other words.
  EXPECT_EQ(tile.findChild<QLabel*>(QStringLiteral("sensitivityTile.warning"))->text(),
            QStringLiteral("Outside the recommended range (Strict-Loose): results may be less reliable."));
  auto* info = tile.findChild<QToolButton*>(QStringLiteral("sensitivityTile.info"));
  auto* description = tile.findChild<QLabel*>(QStringLiteral("sensitivityTile.description"));
  EXPECT_FALSE(description->isVisible());
  EXPECT_EQ(info->toolTip(), QStringLiteral("Show description"));
  QTest::mouseClick(info, Qt::LeftButton);
  EXPECT_TRUE(description->isVisible());
  EXPECT_EQ(info->toolTip(), QStringLiteral("Hide description"));
  tile.setValue(0.5);  // the shown description survives new values
  EXPECT_TRUE(description->isVisible());

  // Leaves out the description and the prefix. Without the first there is no info button at all,
  // not merely a hidden one; without the second the chips get no object names.
  SensitivityTile bare({.title = QStringLiteral("Blur"),
                        .lowLabel = QStringLiteral("Lenient"),
                        .balancedLabel = QStringLiteral("Balanced"),
                        .highLabel = QStringLiteral("Strict"),
                        .value = 0.5});
  EXPECT_EQ(bare.findChild<QToolButton*>(QStringLiteral("sensitivityTile.info")), nullptr);
  // With no caption it is the widget around the caption that is hidden, hence the look at the
  // parent. Once a caption is set, the caption can only be visible to the tile if that parent is
  // shown again.
  EXPECT_FALSE(bare.findChild<QWidget*>(QStringLiteral("sensitivityTile.caption"))->parentWidget()->isVisibleTo(&bare));
  for (Chip* chip : bare.findChildren<Chip*>()) EXPECT_TRUE(chip->objectName().isEmpty());
  bare.setCaption(QStringLiteral("12 groups"));
  EXPECT_TRUE(bare.findChild<QWidget*>(QStringLiteral("sensitivityTile.caption"))->isVisibleTo(&bare));
}

}  // namespace
}  // namespace zandel
