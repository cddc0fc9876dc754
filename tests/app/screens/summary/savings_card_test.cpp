/*
 * Feeds byte counts to SavingsCard and SavingsDonut and checks the texts, widgets, heights and
 * pixels that come out. Two denominators are in play: chips divide by the sum of the category
 * bytes, while the donut's centre and the breakdown rows divide by the scanned bytes. Colours are
 * sampled from a grabbed image at given angles, and a test clock steps the breakdown's opening.
 */
#include "screens/summary/savings_card.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QtMath>

#include <cmath>

#include "summary_fixture.h"
#include "support/animation_clock.h"

namespace zandel {
namespace {

using namespace zandel::testing;

class SavingsCardTest : public ::testing::Test {
 protected:
  void SetUp() override { useEnglish(); }
};

TEST_F(SavingsCardTest, DonutIs132BelowAChartWidthOf420And176From420) {
  SavingsCard card;
  card.setData(1000, {{QStringLiteral("Exact duplicates"), 100, Qt::blue}}, {});
  card.show();
  // The chart block takes the card's width less 16 px on each side.
  card.resize(419 + 32, 400);
  EXPECT_EQ(card.donut()->edge(), 132);
  EXPECT_EQ(card.donut()->width(), 132);
  card.resize(420 + 32, 400);
  EXPECT_EQ(card.donut()->edge(), 176);
  card.resize(419 + 32, 400);
  EXPECT_EQ(card.donut()->edge(), 132);
  // The figures survive the change of size.
  EXPECT_EQ(card.donut()->centrePercentText(), QStringLiteral("10"));
  EXPECT_EQ(card.donut()->centreCaptionText(), QStringLiteral("10% of 1000 B scanned"));
}

TEST_F(SavingsCardTest, ChipsShowSharesOfTheReclaimableBytesAndSkipEmptyCategories) {
  SavingsCard card;
  // The categories add up to 995 + 0 + 5 = 1000 bytes. Of that, 995 is 99.5% and rounds to 100%,
  // while 5 is 0.5% and shows as <1%. The donut sets the same 1000 bytes against 100000 scanned,
  // hence 1.0.
  card.setData(100000,
               {{QStringLiteral("Exact duplicates"), 995, Qt::blue},
                {QStringLiteral("Similar photos"), 0, Qt::green},
                {QStringLiteral("Screenshots"), 5, Qt::red}},
               {});
  const auto chips = card.findChildren<CategoryChip*>(QStringLiteral("summary.chip"));
  ASSERT_EQ(chips.size(), 2);
  EXPECT_EQ(chips[0]->label(), QStringLiteral("Exact duplicates"));
  EXPECT_EQ(chips[0]->shareText(), QStringLiteral("100%"));
  EXPECT_EQ(chips[1]->shareText(), QStringLiteral("<1%"));
  EXPECT_EQ(card.donut()->centreSizeText(), QStringLiteral("1000 B"));
  EXPECT_EQ(card.donut()->centrePercentText(), QStringLiteral("1.0"));
}

TEST_F(SavingsCardTest, RowsShowSharesOfTheScannedBytesBehindTheExpander) {
  TestAnimationClock clock;
  SavingsCard card;
  card.resize(600, 500);
  card.setData(10000, {{QStringLiteral("Screenshots"), 55, Qt::red}},
               {{MaterialIcon::screenshotMonitor, Qt::red, QStringLiteral("Screenshots"), QStringLiteral("1 photo"), 50,
                 10000, QStringLiteral("row.half")},
                {MaterialIcon::blurOn, Qt::red, QStringLiteral("Low quality"), QStringLiteral("1 photo"), 5, 10000,
                 QStringLiteral("row.tiny")},
                {MaterialIcon::photo, std::nullopt, QStringLiteral("Everything else"), QStringLiteral("3 photos"),
                 std::nullopt, 0, QStringLiteral("row.rest")}});
  auto* half = card.findChild<StatRow*>(QStringLiteral("row.half"));
  auto* tiny = card.findChild<StatRow*>(QStringLiteral("row.tiny"));
  auto* rest = card.findChild<StatRow*>(QStringLiteral("row.rest"));
  ASSERT_TRUE(half && tiny && rest);
  // 50 of 10000 is 0.5%; 5 of 10000 is 0.05%, too small for one decimal, so it shows as <0.1%. A
  // row without a size leaves both texts blank.
  EXPECT_EQ(half->shareText(), QStringLiteral("0.5%"));
  EXPECT_EQ(tiny->shareText(), QStringLiteral("<0.1%"));
  EXPECT_EQ(tiny->sizeText(), QStringLiteral("5 B"));
  EXPECT_EQ(rest->sizeText(), QString());
  EXPECT_EQ(rest->shareText(), QString());

  auto* breakdown = card.findChild<QWidget*>(QStringLiteral("summary.breakdown"));
  const int closedHeight = card.heightForWidth(600);
  // The card is never shown here, so isVisible() would be false even when open; isVisibleTo() asks
  // only about the breakdown's state within the card.
  EXPECT_FALSE(breakdown->isVisibleTo(&card));
  auto* toggle = card.findChild<QWidget*>(QStringLiteral("summary.breakdownToggle"));
  ASSERT_TRUE(toggle);
  QMetaObject::invokeMethod(toggle, "click");
  EXPECT_TRUE(card.expanded());
  // This reading must fall in mid-animation: the height has to exceed the closed one now and grow
  // again by 220.
  clock.advance(100);
  const int halfOpen = card.heightForWidth(600);
  EXPECT_GT(halfOpen, closedHeight);
  clock.advance(120);
  EXPECT_GT(card.heightForWidth(600), halfOpen);
  EXPECT_TRUE(breakdown->isVisibleTo(&card));
}

// The colour under the ring's middle line at `clockwiseDegrees` from the top.
QColor ringColourAt(const QImage& image, int size, double clockwiseDegrees) {
  // The stroke is 14 wide at size 132 and scales with it, so its middle line has radius (132 - 14)
  // / 2 = 59.
  const double r = (size - 14.0 * size / 132) / 2;
  const double a = qDegreesToRadians(clockwiseDegrees);
  // Image y grows downwards, so subtracting the cosine puts 0 degrees at the top and runs
  // clockwise: at size 132, 0 is pixel (66, 7) and 90 is (125, 66).
  return image.pixelColor(qRound(size / 2.0 + r * std::sin(a)), qRound(size / 2.0 - r * std::cos(a)));
}

TEST_F(SavingsCardTest, PaintsClockwiseFromTheTopAndOneCategoryAsAClosedRing) {
  SavingsDonut donut;
  // 100 of 400 bytes is a quarter turn: 45 degrees is its middle, 135 lies past its end, and 315
  // would be hit only by drawing the other way.
  donut.setData(132, 400, 100, {{QStringLiteral("Exact duplicates"), 100, Qt::red}}, QStringLiteral("25"));
  QImage quarter = donut.grab().toImage();
  EXPECT_EQ(ringColourAt(quarter, 132, 45), QColor(Qt::red)) << "a quarter runs from 12 to 3 o'clock";
  EXPECT_NE(ringColourAt(quarter, 132, 135), QColor(Qt::red));
  EXPECT_NE(ringColourAt(quarter, 132, 315), QColor(Qt::red)) << "not counter-clockwise";

  donut.setData(132, 100, 100, {{QStringLiteral("Exact duplicates"), 100, Qt::red}}, QStringLiteral("100"));
  const QImage ring = donut.grab().toImage();
  // 359, 0 and 1 straddle the seam where the ring's start and end meet, the place a gap would
  // show.
  for (double at : {0.0, 1.0, 90.0, 180.0, 270.0, 359.0}) EXPECT_EQ(ringColourAt(ring, 132, at), QColor(Qt::red)) << at;

  // Two categories leave a gap at the end of each segment.
  donut.setData(132, 100, 100, {{QStringLiteral("a"), 50, Qt::red}, {QStringLiteral("b"), 50, Qt::blue}},
                QStringLiteral("100"));
  const QImage two = donut.grab().toImage();
  EXPECT_EQ(ringColourAt(two, 132, 90), QColor(Qt::red));
  EXPECT_EQ(ringColourAt(two, 132, 270), QColor(Qt::blue));
}

TEST_F(SavingsCardTest, NothingScannedShowsOnlyTheTrack) {
  SavingsCard card;
  card.setData(0, {{QStringLiteral("Exact duplicates"), 0, Qt::blue}}, {});
  EXPECT_TRUE(card.findChildren<CategoryChip*>().isEmpty());
  EXPECT_EQ(card.donut()->centrePercentText(), QStringLiteral("0.0"));
}

}  // namespace
}  // namespace zandel
