/*
 * Checks the keeper scene as a function of time in milliseconds, first by its numbers and then by
 * its pixels. The first tests ask for the cards, the tile and the bin at chosen moments and
 * compare position, size, opacity and colour. The later ones paint single frames into an image and
 * read pixels back. No clock or widget is involved, so each moment can be asked for on its own and
 * in any order. Scene positions run from 0 to 100 across the square.
 */
#include "screens/scan/welcome/keeper_scene.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace zandel {
namespace {

// Looks a card up by its index, because the array is in drawing order and position 4 does not hold
// card 4. The index must be one of the nine, or the search result can't be dereferenced. The
// result refers into the array passed in: with a temporary array, read the field in the same
// expression.
const KeeperCard& card(const std::array<KeeperCard, 9>& cards, int index) {
  return *std::find_if(cards.begin(), cards.end(), [index](const KeeperCard& c) { return c.index == index; });
}

// The image has size times dpr device pixels and starts fully transparent, so an alpha of 0 in a
// test means nothing was painted there. The painter is ended before the image is saved or
// returned.
QImage render(double t, QSize size = {200, 200}, double dpr = 1) {
  QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  KeeperScenePainter::paint(painter, QSizeF(size), t);
  painter.end();
  // ZANDEL_KEEPER_FRAMES=<folder> keeps each frame for a look.
  if (const QByteArray folder = qgetenv("ZANDEL_KEEPER_FRAMES"); !folder.isEmpty())
    image.save(
        QDir(QString::fromLocal8Bit(folder))
            .filePath(QStringLiteral("keeper-%1-%2x%3@%4.png").arg(t).arg(size.width()).arg(size.height()).arg(dpr)));
  return image;
}

TEST(KeeperScene, KeeperIsDrawnLastAndCardsStartOnTheirGrid) {
  const auto cards = keeperCardsAt(0);
  // Card 4 is the keeper. It comes last so that it covers the cards it passes over.
  const int order[] = {0, 1, 2, 3, 5, 6, 7, 8, 4};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(cards[k].index, order[k]);
  for (const KeeperCard& c : cards) {
    // Remainder and whole division by 3 give column and row. Card 5 is in column 2, row 1: x = 24
    // + 52 = 76 and y = 18.5 + 31.5 = 50.
    EXPECT_DOUBLE_EQ(c.x, 24 + 26 * (c.index % 3));
    EXPECT_DOUBLE_EQ(c.y, 18.5 + 31.5 * (c.index / 3));
    EXPECT_DOUBLE_EQ(c.opacity, 0) << "every card is still invisible at t = 0";
    EXPECT_DOUBLE_EQ(c.scale, 0.82);
  }
  const KeeperTile tile = keeperTileAt(0);
  EXPECT_DOUBLE_EQ(tile.left, 0);
  EXPECT_DOUBLE_EQ(tile.bottom, 100);
  EXPECT_DOUBLE_EQ(tile.radius, 0);
  EXPECT_EQ(keeperBinAt(0).fade, 0);
}

TEST(KeeperScene, At700AllNineCardsStandFullSizeUndimmedWithoutBin) {
  for (const KeeperCard& c : keeperCardsAt(700)) {
    EXPECT_DOUBLE_EQ(c.opacity, 1) << c.index;
    EXPECT_DOUBLE_EQ(c.scale, 1) << c.index;
    EXPECT_DOUBLE_EQ(c.rotation, 0) << c.index;
  }
  // Flaws are on from the start: card 0 is tilted, card 2 blurred.
  EXPECT_DOUBLE_EQ(card(keeperCardsAt(700), 0).tilt, 7);
  // The flaws have fields of their own, so card 0 can be tilted by 7 while its rotation is 0.
  EXPECT_DOUBLE_EQ(card(keeperCardsAt(700), 2).blur, 0.95);
  EXPECT_EQ(keeperBinAt(700).fade, 0);
}

TEST(KeeperScene, BinFadesInFrom1150) {
  EXPECT_EQ(keeperBinAt(1150).fade, 0);
  // The fade takes 80 ms, from 1,150 to 1,230; 1,190 is 40 ms in, so exactly half.
  EXPECT_DOUBLE_EQ(keeperBinAt(1190).fade, 0.5);
  EXPECT_DOUBLE_EQ(keeperBinAt(1230).fade, 1);
  EXPECT_DOUBLE_EQ(keeperBinAt(1600).lid, 1);
}

TEST(KeeperScene, At1770TheFirstThrownCardHasGoneAndOthersAreDimmed) {
  const auto cards = keeperCardsAt(1770);
  EXPECT_DOUBLE_EQ(card(cards, 6).opacity, 0);
  EXPECT_NEAR(card(cards, 6).x, 29, 1e-9);
  EXPECT_NEAR(card(cards, 6).y, 78, 1e-9);
  EXPECT_NEAR(card(cards, 6).rotation, -40, 1e-9);
  // Card 7 (thrown second) is still in flight, card 8 has only just started.
  EXPECT_GT(card(cards, 7).opacity, 0);
  EXPECT_NEAR(card(cards, 2).opacity, 0.78, 1e-9);
  EXPECT_DOUBLE_EQ(card(cards, 4).opacity, 1) << "the keeper is never dimmed";
  EXPECT_DOUBLE_EQ(card(cards, 4).sun, 0);
}

TEST(KeeperScene, TileFillsTheSquareUntil2550AndEndsAsTheIcon) {
  const KeeperTile before = keeperTileAt(2550);
  EXPECT_DOUBLE_EQ(before.left, 0);
  EXPECT_DOUBLE_EQ(before.top, 0);
  EXPECT_DOUBLE_EQ(before.radius, 0);
  const KeeperTile end = keeperTileAt(3700);
  // The end tile is a square of 46 units: 73 - 27 across and 64.8422 - 18.8422 down. Hence the
  // factor 0.46 wherever a test turns a position inside the tile into a scene position.
  EXPECT_NEAR(end.left, 27, 1e-9);
  EXPECT_NEAR(end.top, 18.8422, 1e-9);
  EXPECT_NEAR(end.right, 73, 1e-9);
  EXPECT_NEAR(end.bottom, 64.8422, 1e-9);
  EXPECT_NEAR(end.radius, 10.35, 1e-9);
}

TEST(KeeperScene, At3700TheKeeperAndTheStackHoldTheIconsShapes) {
  const auto cards = keeperCardsAt(3700);
  const KeeperCard& keeper = card(cards, 4);
  EXPECT_NEAR(keeper.x, 68, 1e-9);
  EXPECT_NEAR(keeper.y, 40, 1e-9);
  EXPECT_NEAR(keeper.width, 44, 1e-9);
  EXPECT_NEAR(keeper.height, 60, 1e-9);
  EXPECT_EQ(keeper.color, QColor(0x0E, 0x2E, 0x3C));
  EXPECT_DOUBLE_EQ(keeper.glow, 0);
  EXPECT_DOUBLE_EQ(keeper.morph, 1);

  struct Target {
    int index;
    double x, y, width, rotation;
    QRgb color;
  };
  const Target targets[] = {
      {1, 28, 19, 17, -4, 0xFF16616A}, {0, 28, 41, 15, -12, 0xFF56969A}, {3, 29, 59, 12, -22, 0xFF8DC5C5}};
  for (const Target& target : targets) {
    const KeeperCard& c = card(cards, target.index);
    EXPECT_NEAR(c.x, target.x, 1e-9) << target.index;
    EXPECT_NEAR(c.y, target.y, 1e-9) << target.index;
    EXPECT_NEAR(c.width, target.width, 1e-9) << target.index;
    EXPECT_NEAR(c.rotation, target.rotation, 1e-9) << target.index;
    EXPECT_EQ(c.color.rgba(), target.color) << target.index;
    EXPECT_DOUBLE_EQ(c.opacity, 1) << target.index;
    EXPECT_DOUBLE_EQ(c.tilt, 0) << "the flaws are gone";
    EXPECT_DOUBLE_EQ(c.blur, 0);
  }
  // The keeper, the three stack cards above and these five thrown cards together account for all
  // nine.
  for (int thrown : {2, 5, 6, 7, 8}) EXPECT_DOUBLE_EQ(card(cards, thrown).opacity, 0) << thrown;
}

TEST(KeeperScene, StackCardsShedTheirBlurHalfWay) {
  // Card 3 starts at 1,950; its veil fades with the move.
  EXPECT_NEAR(card(keeperCardsAt(1950), 3).shade, 0.42, 1e-9);
  // Only a drop is asked for here, so the curve of the move can change without breaking the test.
  EXPECT_LT(card(keeperCardsAt(2400), 3).shade, 0.42);
}

// Takes scene units and scales by device pixels, so it works at any image size: on 200 px, (46,
// 57) is pixel (92, 114). Keep both values below 100, since 100 would land one past the last
// pixel.
QRgb pixelAt(const QImage& image, double x, double y) {
  return image.pixel(qRound(x * image.width() / 100.0), qRound(y * image.height() / 100.0));
}

TEST(KeeperScene, PaintsEachKeyFrame) {
  // The tile's corners: filled in the square, empty once it is the icon.
  const QImage start = render(0);
  EXPECT_EQ(qAlpha(start.pixel(1, 1)), 255);
  EXPECT_EQ(qAlpha(start.pixel(198, 198)), 255);

  const QImage grid = render(700);
  // The centre card's big mountain is orange.
  const QRgb mountain = pixelAt(grid, 46, 57);
  EXPECT_GT(qRed(mountain), 200);
  EXPECT_GT(qGreen(mountain), 130);
  EXPECT_LT(qBlue(mountain), 120);

  render(1190);
  render(1770);
  render(2550);

  const QImage icon = render(3700);
  EXPECT_EQ(qAlpha(icon.pixel(5, 5)), 0);
  EXPECT_EQ(qAlpha(icon.pixel(100, 190)), 0);
  // Inside the icon: the dark keeper card.
  const QRgb keeper = pixelAt(icon, 27 + 0.46 * 68 + 0.46 * 10, 18.8422 + 0.46 * 40 - 0.46 * 20);
  // The point is card position (78, 20), to the right of and above the keeper's centre at (68,
  // 40), clear of the orange mountains. On the 200 px image it is pixel (126, 56).
  EXPECT_LT(qRed(keeper), 40);
  EXPECT_EQ(qAlpha(keeper), 255);
}

TEST(KeeperScene, StaysSquareAndCentredInAWideSize) {
  const QImage wide = render(0, {300, 100});
  // The square is 100 px wide and centred, so it covers x from 100 to 200; 50 and 250 fall in the
  // empty sides.
  EXPECT_EQ(qAlpha(wide.pixel(50, 50)), 0);
  EXPECT_EQ(qAlpha(wide.pixel(150, 50)), 255);
  EXPECT_EQ(qAlpha(wide.pixel(250, 50)), 0);
}

TEST(KeeperScene, SmallScenesKeepThePicturesInsideTheirCards) {
  // 150 px at one device pixel: near the end a card has under one pixel per
  // unit. The keeper's big mountain sits left of its middle; the right part
  // of the card above the mountains is dark.
  const QImage small = render(3330, {150, 150});
  // Maps tile units to pixels: times 0.46 into the scene, then times 1.5 because 150 px show 100
  // units. It uses the tile's end position, so it fits only moments when the tile has arrived
  // there. The mountain at (63.6, 58) becomes pixel (84, 68).
  const auto at = [&small](double x, double y) {
    return small.pixelColor(qRound((27 + x * 0.46) * 1.5), qRound((18.8422 + y * 0.46) * 1.5));
  };
  const QColor mountain = at(68 - 44 * 0.1, 40 + 60 * 0.3);
  EXPECT_GT(mountain.red(), 180) << mountain.name().toStdString();
  const QColor sky = at(68 + 44 * 0.35, 40 + 60 * 0.35);
  EXPECT_LT(sky.red(), 60) << sky.name().toStdString();
}

TEST(KeeperScene, PaintsAtTwiceTheDevicePixelRatio) {
  const QImage sharp = render(3700, {100, 100}, 2);
  EXPECT_EQ(sharp.width(), 200);
  // pixel() counts device pixels, so (100, 80) is the point (50, 40) of the 100 px scene.
  EXPECT_EQ(qAlpha(sharp.pixel(100, 80)), 255);
  EXPECT_EQ(qAlpha(sharp.pixel(4, 4)), 0);
}

}  // namespace
}  // namespace zandel
