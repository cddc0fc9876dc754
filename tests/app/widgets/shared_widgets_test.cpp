// The small shared views: wrapping rows, elided text, chips, the progress
// indicator and the switch.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "widgets/chip.h"
#include "widgets/circular_progress.h"
#include "widgets/elided_label.h"
#include "widgets/flow_layout.h"
#include "widgets/format_badge.h"
#include "widgets/painted_switch.h"
#include "widgets/text_styles.h"

namespace zandel {
namespace {

TEST(FlowLayoutTest, WrapsItemsOntoNewRowsWhenNarrow) {
  QWidget holder;
  // The gaps are 8 between items in a row and 6 between rows.
  auto* flow = new FlowLayout(&holder, 8, 6);
  QList<QWidget*> items;
  for (int i = 0; i < 3; ++i) {
    auto* item = new QWidget(&holder);
    item->setFixedSize(100, 30);
    flow->addWidget(item);
    items << item;
  }
  // Three items need 3 × 100 + 2 × 8 = 316, which fits 400. At 250 two fit with 208 and the third
  // wraps. At 90 not even one fits, yet each still gets a row of its own, which gives 102.
  EXPECT_EQ(flow->heightForWidth(400), 30);
  EXPECT_EQ(flow->heightForWidth(250), 30 + 6 + 30);
  EXPECT_EQ(flow->heightForWidth(90), 3 * 30 + 2 * 6);
  flow->setGeometry(QRect(0, 0, 250, 66));
  // The second item starts after the first and one gap, 100 + 8; the third starts below the first
  // row and its gap, 30 + 6.
  EXPECT_EQ(items[1]->geometry().topLeft(), QPoint(108, 0));
  EXPECT_EQ(items[2]->geometry().topLeft(), QPoint(0, 36));

  // Centred rows share out the width left over; a shorter item sits in the
  // middle of its row.
  flow->setCentred(true);
  items[1]->setFixedSize(100, 20);
  flow->setGeometry(QRect(0, 0, 250, 66));
  // The first row uses 208 of 250, so half of the remaining 42 goes in front: the items start at
  // 21 and 21 + 108 = 129. The shortened one sits (30 − 20) / 2 = 5 down. The third is alone in
  // its row and starts at (250 − 100) / 2 = 75.
  EXPECT_EQ(items[0]->geometry().topLeft(), QPoint(21, 0));
  EXPECT_EQ(items[1]->geometry().topLeft(), QPoint(129, 5));
  EXPECT_EQ(items[2]->geometry().topLeft(), QPoint(75, 36));
}

TEST(ElidedLabelTest, CutsWithAnEllipsisAndKeepsTheFullTextInTheTooltip) {
  ElidedLabel label(QStringLiteral("/home/person/Pictures/a very long folder name/2024/holidays"));
  label.show();
  label.resize(2000, 20);
  // With room for the whole path nothing is cut, and the tooltip stays empty because it would only
  // repeat the label.
  EXPECT_FALSE(label.isElided());
  EXPECT_TRUE(label.toolTip().isEmpty());
  label.resize(80, 20);
  EXPECT_TRUE(label.isElided());
  EXPECT_TRUE(label.shownText().contains(QStringLiteral("…")));
  EXPECT_EQ(label.toolTip(), label.text());
}

// As wide as it asks to be, a label shows its whole text: its width is the
// text's own, not rounded down (a bold "donna.jpg" used to end in "jp…").
TEST(ElidedLabelTest, AtTheWidthItAsksForTheWholeTextShows) {
  QFont bold;
  bold.setWeight(QFont::DemiBold);
  const QFont fonts[] = {QFont(), bold, namesAndPathsFont(bold)};
  for (const QFont& font : fonts) {
    for (const char* text : {"donna.jpg", "skagen.jpg", "grand_canyon_3.jpg", "IMG_0001.JPG", "spiff_2.jpg",
                             "new_wave_1.jpg", "Sommer am Meer.heic", "1.jpg"}) {
      SCOPED_TRACE(std::string(text) + " in " + font.toString().toStdString());
      ElidedLabel label(QString::fromUtf8(text));
      label.setFont(font);
      // Cutting at the right end makes a width that is too small by a pixel show up as lost last
      // letters.
      label.setElideMode(Qt::ElideRight);
      // Asked for after the font is set, since the wanted width depends on it.
      label.resize(label.sizeHint());
      EXPECT_FALSE(label.isElided()) << label.shownText().toStdString();
    }
  }
}

TEST(ChipTest, ClickTogglesAndFilterChipsGrowACheckMark) {
  // A chip made without a kind is a filter chip: selecting it adds a check mark and so makes it
  // wider. A choice chip, tested further down, keeps its width, so selecting it does not push its
  // neighbours.
  Chip chip(QStringLiteral("Lower priority"));
  chip.show();
  const int unselectedWidth = chip.sizeHint().width();
  QSignalSpy toggled(&chip, &Chip::toggled);
  QTest::mouseClick(&chip, Qt::LeftButton);
  EXPECT_TRUE(chip.isSelected());
  EXPECT_EQ(toggled.count(), 1);
  EXPECT_GT(chip.sizeHint().width(), unselectedWidth);
  chip.setSelected(false);  // the owner's word sends no signal
  EXPECT_EQ(toggled.count(), 1);

  Chip choice(QStringLiteral("Balanced"), Chip::Kind::choice);
  const int width = choice.sizeHint().width();
  choice.setSelected(true);
  EXPECT_EQ(choice.sizeHint().width(), width);
}

TEST(CircularProgressTest, SpinsOnlyWhileIndeterminateAndShown) {
  QWidget window;
  // No value has been given, which means indeterminate, but the indicator stays still until its
  // window is shown.
  auto* progress = new CircularProgress(&window);
  EXPECT_FALSE(progress->isSpinning());
  window.show();
  EXPECT_TRUE(progress->isSpinning());
  progress->setValue(0.25);
  EXPECT_FALSE(progress->isSpinning());
  // Values above the end are clamped, so 1.7 is stored as 1.0.
  progress->setValue(1.7);
  EXPECT_EQ(progress->value(), 1.0);
  // Taking the value away makes it indeterminate again, and as it is still shown it spins at once,
  // without a new show.
  progress->setValue(std::nullopt);
  EXPECT_TRUE(progress->isSpinning());
  // Hiding the parent hides the indicator with it, and that has to stop the spinning although its
  // own state has not changed.
  window.hide();
  EXPECT_FALSE(progress->isSpinning());
}

TEST(PaintedSwitchTest, ClickFlipsAndSetOnJumpsWithoutSignals) {
  PaintedSwitch toggle;
  toggle.show();
  QSignalSpy toggled(&toggle, &PaintedSwitch::toggled);
  QTest::mouseClick(&toggle, Qt::LeftButton);
  EXPECT_TRUE(toggle.isOn());
  EXPECT_EQ(toggled.count(), 1);
  // Set right after a click, the thumb must be at its end position at once instead of sliding
  // there, and the signal count stays at the click's one.
  toggle.setOn(false);
  EXPECT_FALSE(toggle.isOn());
  EXPECT_EQ(toggle.thumbPosition(), 0.0);
  EXPECT_EQ(toggled.count(), 1);
}

TEST(FormatBadgeTest, CompactIsSmaller) {
  FormatBadge normal(QStringLiteral("HEIC"));
  // The same text in both badges, so that any difference in size comes from the compact flag
  // alone.
  FormatBadge compact(QStringLiteral("HEIC"), true);
  EXPECT_EQ(normal.textSize(), 12.0);
  EXPECT_EQ(compact.textSize(), 10.5);
  EXPECT_LT(compact.sizeHint().width(), normal.sizeHint().width());
  EXPECT_LT(compact.sizeHint().height(), normal.sizeHint().height());
}

}  // namespace
}  // namespace zandel
