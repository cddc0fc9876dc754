/*
 * Draws the welcome animation as a function of time in milliseconds, in a scene 100 units square.
 * keeperCardsAt(), keeperTileAt() and keeperBinAt() work out the pose for a moment; paint() fits
 * the scene to the widget and draws cards, bin, keeper and light sweep in that order. One card
 * grows into the keeper, five are thrown into the bin and three slide into a stack. No pose
 * depends on the frame before, so any time can be painted in any order; what lasts between frames
 * is the cache of card images in cardBody().
 */
#include "screens/scan/welcome/keeper_scene.h"

#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <vector>

#include "widgets/paint_layer.h"

namespace zandel {

namespace {

constexpr QRgb kOutline = 0xFF2E9FA1;
constexpr QRgb kInk = 0xFF0E2E3C;
constexpr QRgb kBigMountain = 0xFFF4A73B;
// The big mountain's colour at alpha 0xBF, about 75 percent opaque.
constexpr QRgb kSmallMountain = 0xBFF4A73B;
constexpr QRgb kTileTop = 0xFF5EC4C1;
constexpr QRgb kTileBottom = 0xFF2E9FA1;

// Small differences between the cards: sunOffset is a fraction of the card's width, peakOffset a
// fraction of its height.
struct CardSeed {
  QRgb shade;
  double sunOffset;
  double peakOffset;
};
constexpr std::array<CardSeed, 9> kSeeds{{
    {0xFF16616A, 0.0, 0.0},
    {0xFF185F69, 0.04, 0.03},
    {0xFF15646C, -0.03, -0.02},
    {0xFF176269, 0.02, 0.04},
    {0xFF16616A, 0.0, 0.0},
    {0xFF145E67, -0.04, 0.02},
    {0xFF18636B, 0.05, -0.03},
    {0xFF155F68, -0.02, 0.05},
    {0xFF17646D, 0.03, 0.01},
}};

// What is wrong with a card's picture. tilt is in degrees, sunDx and shift are fractions of width
// and height, sunDy is a fraction of height, blur is in scene units and shade is the opacity of a
// black veil.
struct Flaw {
  double tilt, sunDx, sunDy, blur, shade, shift;
};
// Card 4, the keeper, has none.
constexpr std::array<Flaw, 9> kFlaws{{
    {7, 0, 0, 0, 0, 0},
    {0, 0.3, -0.2, 0, 0, 0},
    {0, 0, 0, 0.95, 0, 0},
    {0, 0, 0, 0, 0.42, 0},
    {0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0.45, 0.15, 0},
    {-6, 0, 0, 0, 0.12, 0},
    {0, 0, 0, 0.95, 0, 0},
    {0, 0, 0, 0, 0, 0.16},
}};

// Where a kept card ends up, in scene units and degrees. Each row keeps the same proportions: for
// width 17 the height is 17 * 1.3 = 22.1 and the radius 17 * 0.16 = 2.72.
struct StackTarget {
  int card;
  double x, y, width, height, radius, rotation;
  QRgb color;
};
constexpr std::array<StackTarget, 3> kStack{{
    {1, 28, 19, 17, 22.1, 2.72, -4, 0xFF16616A},
    {0, 28, 41, 15, 19.5, 2.4, -12, 0xFF56969A},
    {3, 29, 59, 12, 15.6, 1.92, -22, 0xFF8DC5C5},
}};

// The position in this list sets when a card is thrown. With the three cards in kStack and card 4
// it covers 0 to 8 once each, and cardAt() depends on that.
constexpr std::array<int, 5> kThrowOrder{6, 7, 8, 5, 2};
// Card 4 comes last, so the keeper is entry 8 of keeperCardsAt(), where paint() expects it.
constexpr std::array<int, 9> kDrawOrder{0, 1, 2, 3, 5, 6, 7, 8, 4};

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
// How far t is through a span, held to 0..1. window(1510, 1250, 520) = 260 / 520 = 0.5. The length
// must not be 0.
double window(double t, double start, double length) { return clamp01((t - start) / length); }
// Fast at first, then slowing: 0.5 gives 0.875.
double eOut(double x) {
  x = clamp01(x);
  return 1 - std::pow(1 - x, 3);
}
// Slow at both ends: 0.25 gives 0.0625, 0.5 gives 0.5 and 0.75 gives 0.9375.
double eIO(double x) {
  x = clamp01(x);
  return x < 0.5 ? 4 * x * x * x : 1 - std::pow(2 - 2 * x, 3) / 2;
}
// Overshoots before settling at 1: 0.5 gives about 1.088. The early return makes the start exactly
// 0, free of rounding residue.
double eBack(double x) {
  x = clamp01(x);
  if (x <= 0) return 0;
  return 1 + 2.70158 * std::pow(x - 1, 3) + 1.70158 * std::pow(x - 1, 2);
}
double lerp(double a, double b, double x) { return a + (b - a) * x; }
QColor blend(QRgb from, QRgb to, double x) {
  const auto mix = [x](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * x)); };
  return QColor(mix(qRed(from), qRed(to)), mix(qGreen(from), qGreen(to)), mix(qBlue(from), qBlue(to)),
                mix(qAlpha(from), qAlpha(to)));
}

// Works out card i at time t: first the grid place and entrance shared by all nine, then one of
// three paths for the keeper, a thrown card or a stacked one. dim is the opacity the cards other
// than the keeper sink to while it is being picked.
KeeperCard cardAt(int i, double t, double dim) {
  const int row = i / 3;
  const int column = i % 3;
  KeeperCard card;
  card.index = i;
  // Card centres stand at x = 24, 50, 76 and y = 18.5, 50, 81.5.
  card.x = 24 + 26 * column;
  card.y = 18.5 + 31.5 * row;
  card.color = QColor::fromRgba(kSeeds[i].shade);
  card.sunOffset = kSeeds[i].sunOffset;
  card.peakOffset = kSeeds[i].peakOffset;

  // Cards pop in along diagonals: card 0 starts at 0 ms, cards 1 and 3 at 80, card 8 at 320.
  const double d0 = 80.0 * (row + column);
  card.scale = 0.82 + 0.18 * eBack(window(t, d0, 340));
  card.opacity = window(t, d0, 220);

  // The share of the card's flaw that still shows, from 0 to 1; each path below sets it.
  double m = 0;
  if (i == 4) {
    // Half a sine wave: the card swells by 7 percent at 1150 ms and is back to size at 1350.
    card.scale *= 1 + 0.07 * std::sin(M_PI * window(t, 950, 400));
    card.glow = window(t, 950, 150) * (1 - window(t, 2350, 400));
    // The sun shrinks away from 1000 to 1180 ms while the sparkles grow from 1080, so one replaces
    // the other. Halfway, at 1090, the cube leaves the sun 0.125 of its radius.
    card.sun = std::pow(1 - window(t, 1000, 180), 3);
    card.spark = eBack(window(t, 1080, 280));
    // From 1700 to 2750 ms one value drives place, size, border, shape and colour together, so
    // they arrive at the same time.
    const double q = eIO(window(t, 1700, 1050));
    card.x = lerp(50, 68, q);
    card.y = lerp(50, 40, q);
    card.width = 22 + 22 * q;
    card.height = 27.5 + 32.5 * q;
    card.radius = 2.6 + 3.12 * q;
    card.borderWidth = 1.2 + 1.3 * q;
    card.morph = q;
    card.color = blend(kSeeds[i].shade, kInk, q);
    // The seed offsets fade out so the picture ends on the exact target shape.
    card.peakOffset *= 1 - q;
    card.sunOffset *= 1 - q;
  } else if (const auto thrown = std::find(kThrowOrder.begin(), kThrowOrder.end(), i); thrown != kThrowOrder.end()) {
    const int n = static_cast<int>(thrown - kThrowOrder.begin());
    card.opacity *= dim;
    // Throws start 110 ms apart: card 6 at 1250, card 2, the fifth, at 1690, landing at 2210.
    const double u = window(t, 1250 + 110.0 * n, 520);
    if (u > 0) {
      const double e = eIO(u);
      const double v = 1 - e;
      // The start point is saved because card.x is overwritten before the y line is worked out,
      // and both belong to one curve.
      const double x0 = card.x;
      const double y0 = card.y;
      // A quadratic curve to the bin at (29, 78). Its control point lies halfway across and 22
      // units above the higher end: card 6, from (24, 81.5), is pulled toward (26.5, 56), which
      // makes the arc.
      card.x = v * v * x0 + 2 * v * e * (x0 + 29) / 2 + e * e * 29;
      card.y = v * v * y0 + 2 * v * e * (std::min(y0, 78.0) - 22) + e * e * 78;
      card.scale *= 1 - 0.68 * e;
      // Spin alternates in direction and grows with each throw: -40, 54, -68, 82 and -96 degrees.
      card.rotation = (n % 2 == 1 ? 1 : -1) * (40 + 14.0 * n) * e;
      // Fades over the last 28 percent of the flight time: at u = 0.86 half the opacity is left.
      if (u >= 0.72) card.opacity *= 1 - (u - 0.72) / 0.28;
    }
    // A thrown card keeps its full flaw, so its picture doesn't change in flight and one cached
    // image serves it.
    m = 1;
  } else {
    int p = 0;
    while (kStack[p].card != i) ++p;
    const StackTarget& target = kStack[p];
    // The last row moves first: card 3 at 1950 ms, card 0 at 2080, card 1 at 2210, done by 2960.
    const double u = eIO(window(t, 1950 + 130.0 * (2 - p), 750));
    // Undoes the dimming on the way, from 0.78 back to 1.
    card.opacity *= dim + (1 - dim) * u;
    const double v = 1 - u;
    const double x0 = card.x;
    const double y0 = card.y;
    card.x = v * v * x0 + 2 * v * u * ((x0 + target.x) / 2 + 5) + u * u * target.x;
    card.y = v * v * y0 + 2 * v * u * (std::min(y0, target.y) - 8) + u * u * target.y;
    card.width = lerp(22, target.width, u);
    card.height = lerp(27.5, target.height, u);
    card.radius = lerp(2.6, target.radius, u);
    card.rotation = target.rotation * u;
    card.color = blend(kSeeds[i].shade, target.color, u);
    card.peakOffset *= 1 - u;
    card.sunOffset *= 1 - u;
    // The flaw wears off as the card reaches the stack, leaving a faultless picture.
    m = 1 - u;
  }
  if (i != 4) {
    const Flaw& flaw = kFlaws[i];
    card.tilt = flaw.tilt * m;
    card.shade = flaw.shade * m;
    card.shift = flaw.shift * m;
    card.sunDx = flaw.sunDx * m;
    card.sunDy = flaw.sunDy * m;
    // Blur is full or absent, not scaled. The cards that have it, 2, 5 and 7, are thrown ones with
    // m at 1.
    card.blur = m > 0.5 ? flaw.blur : 0;
  }
  return card;
}

// Device pixels per unit of the painter's current coordinates, at least 1:
// QPainter misplaces what it draws on an image whose pixel ratio is below 1,
// and small shapes drawn at one pixel per unit, then scaled down, look the
// same.
double deviceDensity(const QPainter& p) {
  // The determinant is the area scale, so its root is the length scale whatever the rotation: a
  // scale of 3 gives 9, then 3.
  return std::max(1.0, std::sqrt(std::abs(p.combinedTransform().determinant())));
}

QPainterPath roundedRect(const QRectF& rect, double radius) {
  QPainterPath path;
  if (radius <= 0)
    path.addRect(rect);
  else
    path.addRoundedRect(rect, radius, radius);
  return path;
}

// Fills a triangle whose corners are fractions of the frame, blended from one shape to the other
// by morph. Corner 1 is the peak, the one corner that peakOffset moves.
void mountain(QPainter& p, QPointF from[3], QPointF to[3], double morph, double peakOffset, const QRectF& frame,
              const QColor& color) {
  QPainterPath path;
  for (int k = 0; k < 3; ++k) {
    QPointF point(lerp(from[k].x(), to[k].x(), morph), lerp(from[k].y(), to[k].y(), morph));
    if (k == 1) point.ry() += peakOffset;
    const QPointF mapped(frame.left() + point.x() * frame.width(), frame.top() + point.y() * frame.height());
    if (k == 0)
      path.moveTo(mapped);
    else
      path.lineTo(mapped);
  }
  path.closeSubpath();
  p.fillPath(path, color);
}

// A four-pointed star: the curves' control points sit near the centre, which pulls the sides
// inward.
void sparkle(QPainter& p, double cx, double cy, double r) {
  QPainterPath path;
  path.moveTo(cx, cy - r);
  path.quadTo(cx + 0.2 * r, cy - 0.2 * r, cx + r, cy);
  path.quadTo(cx + 0.2 * r, cy + 0.2 * r, cx, cy + r);
  path.quadTo(cx - 0.2 * r, cy + 0.2 * r, cx - r, cy);
  path.quadTo(cx - 0.2 * r, cy - 0.2 * r, cx, cy - r);
  path.closeSubpath();
  p.fillPath(path, Qt::white);
}

// The picture's drawn parts that blur: sun, mountains, sparkles.
void pictureContent(QPainter& p, const KeeperCard& card) {
  const double w = card.width;
  const double h = card.height;
  const QRectF frame(-w / 2, -h / 2, w, h);
  p.setPen(Qt::NoPen);
  const double sunRadius = 0.072 * w * card.sun;
  if (sunRadius > 0) {
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF((card.sunOffset + 0.658 + card.sunDx) * w - w / 2, (card.sunDy + 0.468) * h - h / 2),
                  sunRadius, sunRadius);
  }
  QPointF bigFrom[3] = {{0.14, 0.86}, {0.399, 0.535}, {0.63, 0.86}};
  QPointF bigTo[3] = {{0.14, 0.86}, {0.4136, 0.5128}, {0.615, 0.86}};
  mountain(p, bigFrom, bigTo, card.morph, card.peakOffset, frame, QColor::fromRgba(kBigMountain));
  QPointF smallFrom[3] = {{0.428, 0.86}, {0.644, 0.636}, {0.86, 0.86}};
  QPointF smallTo[3] = {{0.4424, 0.86}, {0.644, 0.608}, {0.86, 0.86}};
  mountain(p, smallFrom, smallTo, card.morph, 0.6 * card.peakOffset, frame, QColor::fromRgba(kSmallMountain));
  if (card.spark > 0.001) {
    sparkle(p, 0.687 * w - w / 2, 0.412 * h - h / 2, 0.15 * w * card.spark);
    sparkle(p, 0.845 * w - w / 2, 0.293 * h - h / 2, 0.059 * w * card.spark);
  }
}

// `density` is the device pixels per unit of `p`.
void drawCardBody(QPainter& p, const KeeperCard& card, double density) {
  const double w = card.width;
  const double h = card.height;
  const QRectF frame(-w / 2, -h / 2, w, h);
  p.setPen(Qt::NoPen);
  p.setBrush(card.color);
  p.drawRoundedRect(frame, card.radius, card.radius);

  // The picture, clipped with smooth edges to the frame's inside. The layer
  // covers the frame, its origin at the frame's top-left corner.
  const double inset = card.borderWidth / 2;
  const QRectF inner = frame.adjusted(inset, inset, -inset, -inset);
  {
    PaintLayer picture(QSizeF(w, h), density);
    QPainter& lp = picture.painter();
    lp.translate(w / 2, h / 2);
    lp.rotate(card.tilt);
    // A tilted picture is enlarged a little: 7 degrees gives 1 + 7 / 60, about 1.117.
    const double zoom = 1 + std::abs(card.tilt) / 60;
    lp.scale(zoom, zoom);
    lp.translate(0, card.shift * h);
    if (card.blur > 0) {
      // A layer of its own so the veil stays sharp; only the frame and the
      // blur's reach, since what lies further out is clipped. A wide blur
      // keeps no fine detail, so it is worked at half the density.
      const double reach = 3 * card.blur + 1;
      // Blur 0.95 at density 4 is 3.8 pixels, so the layer works at 2; blur 0.45 is 1.8 pixels and
      // keeps density 4.
      const double blurDensity = card.blur * density >= 2 ? density / 2 : density;
      PaintLayer blurred(QSizeF(w + 2 * reach, h + 2 * reach), blurDensity);
      QPainter& bp = blurred.painter();
      bp.translate(w / 2 + reach, h / 2 + reach);
      pictureContent(bp, card);
      blurred.blur(card.blur);
      blurred.drawOnto(lp, QPointF(-w / 2 - reach, -h / 2 - reach));
    } else {
      pictureContent(lp, card);
    }
    // The veil is twice the frame's size so that tilt and shift can't bare a corner.
    if (card.shade > 0) lp.fillRect(QRectF(-w, -h, 2 * w, 2 * h), QColor(0, 0, 0, qRound(card.shade * 255)));
    // The inner corner is tighter by half the border: radius 2.6 with border 1.2 gives 2.0. The
    // outline drawn afterwards covers this edge.
    picture.maskWith(roundedRect(inner.translated(w / 2, h / 2), std::max(card.radius - inset, 0.0)));
    picture.drawOnto(p, frame.topLeft());
  }

  QPen outline(QColor::fromRgba(kOutline), card.borderWidth);
  p.setPen(outline);
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(frame, card.radius, card.radius);

  if (card.glow > 0.001) {
    QColor ring(Qt::white);
    ring.setAlphaF(static_cast<float>(clamp01(card.glow)));
    p.setPen(QPen(ring, 1.1));
    p.drawRoundedRect(frame.adjusted(-2.2, -2.2, 2.2, 2.2), card.radius + 2, card.radius + 2);
  }
}

// A card's body depends only on its look, not on where it flies: thrown
// cards keep one look for their whole flight. Bodies are kept as images per
// look and pixel density, so most frames only place images.
QByteArray bodyKey(const KeeperCard& c, double pixelScale) {
  QByteArray key;
  key.reserve(160);
  for (double v : {c.width, c.height, c.radius, c.borderWidth, c.sun, c.spark, c.glow, c.morph, c.peakOffset,
                   c.sunOffset, c.tilt, c.shade, c.shift, c.sunDx, c.sunDy, c.blur, pixelScale})
    key.append(QByteArray::number(v, 'f', 4)).append(',');
  key.append(QByteArray::number(c.color.rgba()));
  return key;
}

// The reference points into the cache, and a later call may insert or remove entries, so use it
// before calling again.
const QImage& cardBody(const KeeperCard& card, double pixelScale) {
  struct Entry {
    QImage image;
    quint64 lastUse = 0;
  };
  static QHash<QByteArray, Entry> cache;
  static quint64 uses = 0;
  ++uses;
  const QByteArray key = bodyKey(card, pixelScale);
  if (auto found = cache.find(key); found != cache.end()) {
    found->lastUse = uses;
    return found->image;
  }
  // Looks that change every frame (the keeper growing) pass through; the
  // least recently used half goes when the cache is full.
  if (cache.size() >= 64) {
    std::vector<quint64> stamps;
    for (const Entry& entry : cache) stamps.push_back(entry.lastUse);
    // Each stamp is unique, so with 64 entries the cut is the 33rd oldest, and the 32 older ones
    // go.
    std::nth_element(stamps.begin(), stamps.begin() + stamps.size() / 2, stamps.end());
    const quint64 cut = stamps[stamps.size() / 2];
    cache.removeIf([cut](const QHash<QByteArray, Entry>::iterator& it) { return it->lastUse < cut; });
  }
  // Leaves 6 units on each side. The glow ring needs the most, 2.2 plus half its 1.1 pen, 2.75 in
  // all.
  const QSizeF units(card.width + 12, card.height + 12);
  QImage image(QSize(qCeil(units.width() * pixelScale), qCeil(units.height() * pixelScale)),
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixelScale, pixelScale);
    painter.translate(units.width() / 2, units.height() / 2);
    drawCardBody(painter, card, pixelScale);
  }
  return cache.insert(key, Entry{image, uses})->image;
}

void drawCard(QPainter& p, const KeeperCard& card) {
  if (card.opacity <= 0.001) return;
  p.save();
  p.translate(card.x, card.y);
  p.rotate(card.rotation);
  // Pixels per unit where the card stands at full size, in steps of a
  // quarter so nearby frames share images.
  const double pixelScale = std::ceil(deviceDensity(p) * 4) / 4;
  p.scale(card.scale, card.scale);
  const QImage& body = cardBody(card, pixelScale);
  // Drawn whole at the card's opacity: the opacity of the group.
  p.setOpacity(p.opacity() * std::min(card.opacity, 1.0));
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QSizeF units(card.width + 12, card.height + 12);
  p.drawImage(QRectF(QPointF(-units.width() / 2, -units.height() / 2), units), body);
  p.restore();
}

void drawBinShape(QPainter& p, double lid) {
  p.setPen(Qt::NoPen);
  const QColor ink = QColor::fromRgba(kInk);
  QPainterPath body;
  body.moveTo(16, 73);
  body.lineTo(42, 73);
  body.lineTo(40, 87);
  body.quadTo(39.5, 91, 35.5, 91);
  body.lineTo(22.5, 91);
  body.quadTo(18.5, 91, 18, 87);
  body.closeSubpath();
  p.fillPath(body, ink);

  QPen rib(QColor::fromRgba(kOutline), 2.6, Qt::SolidLine, Qt::RoundCap);
  p.setPen(rib);
  for (double x : {23.96, 29.0, 34.04}) p.drawLine(QPointF(x, 77.5), QPointF(x, 86.5));

  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawRoundedRect(QRectF(QPointF(14, 71.5), QPointF(44, 74.5)), 1.5, 1.5);

  p.save();
  // Turns lid and handle about the hinge at (12, 70); the negative angle lifts the right end, up
  // to 74 degrees when lid is 1.
  p.translate(12, 70);
  p.rotate(-74 * lid);
  p.translate(-12, -70);
  p.drawRoundedRect(QRectF(QPointF(12, 66.5), QPointF(46, 71.5)), 2.5, 2.5);
  QPainterPath handle;
  handle.moveTo(23.5, 67);
  handle.lineTo(23.5, 63.5);
  handle.quadTo(23.5, 62, 25, 62);
  handle.lineTo(33, 62);
  handle.quadTo(34.5, 62, 34.5, 63.5);
  handle.lineTo(34.5, 67);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(ink, 2.6, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
  p.drawPath(handle);
  p.restore();
}

void drawBin(QPainter& p, double t) {
  const KeeperBin bin = keeperBinAt(t);
  if (bin.fade <= 0) return;
  p.save();
  // The bin starts 46 units low and slides up as rise goes from 0 to 1.
  p.translate(0, 46 * (1 - bin.rise));
  // Body, rim and lid overlap, so fading them one by one would show the overlaps darker; the layer
  // fades them as one.
  if (bin.fade < 1) {
    // The layer covers (0, 40)-(60, 100).
    PaintLayer layer(QSizeF(60, 60), deviceDensity(p));
    QPainter& lp = layer.painter();
    lp.translate(0, -40);
    drawBinShape(lp, bin.lid);
    layer.drawOnto(p, QPointF(0, 40), bin.fade);
  } else {
    drawBinShape(p, bin.lid);
  }
  p.restore();
}

void drawSweep(QPainter& p, double t) {
  const double progress = window(t, 520, 480);
  if (progress <= 0 || progress >= 1) return;
  // The band's left edge runs from -40 to 130, so it enters and leaves outside the scene.
  const double bx = 170 * eIO(progress) - 40;
  p.save();
  p.translate(bx + 7, 50);
  p.rotate(18);
  p.translate(-(bx + 7), -50);
  QColor band(Qt::white);
  band.setAlphaF(static_cast<float>(0.26 * std::sin(M_PI * progress)));
  // Longer than the scene is tall, so the ends stay out of view at a tilt of 18 degrees.
  p.fillRect(QRectF(QPointF(bx, -30), QPointF(bx + 14, 130)), band);
  p.restore();
}

}  // namespace

std::array<KeeperCard, 9> keeperCardsAt(double t) {
  // Opacity falls from 1 to 0.78 between 1000 and 1300 ms.
  const double dim = 1 - 0.22 * window(t, 1000, 300);
  std::array<KeeperCard, 9> cards;
  for (size_t k = 0; k < kDrawOrder.size(); ++k) cards[k] = cardAt(kDrawOrder[k], t, dim);
  return cards;
}

KeeperTile keeperTileAt(double t) {
  // From 2550 to 3350 ms the full square shrinks to 46 by 46 units, from (27, 18.8422) to (73,
  // 64.8422).
  const double c = eIO(window(t, 2550, 800));
  return {27 * c, 18.8422 * c, 100 - 27 * c, 100 - 35.1578 * c, 10.35 * c};
}

KeeperBin keeperBinAt(double t) {
  return {window(t, 1150, 80), eBack(window(t, 1150, 300)), eOut(window(t, 1330, 270))};
}

void KeeperScenePainter::paint(QPainter& painter, const QSizeF& size, double sceneTime) {
  // Times past the end hold the final picture.
  const double t = std::clamp(sceneTime, 0.0, kKeeperSceneEndMs);
  // The scene fits the shorter side and is centred: 300 by 200 gives a scale of 2 and a left
  // margin of 50.
  const double s = std::min(size.width(), size.height()) / 100;
  if (s <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate((size.width() - 100 * s) / 2, (size.height() - 100 * s) / 2);
  painter.scale(s, s);

  const KeeperTile tile = keeperTileAt(t);
  const QRectF tileRect(QPointF(tile.left, tile.top), QPointF(tile.right, tile.bottom));
  const auto drawTile = [&](QPainter& p) {
    QLinearGradient gradient(tileRect.topLeft(), tileRect.bottomLeft());
    gradient.setColorAt(0, QColor::fromRgba(kTileTop));
    gradient.setColorAt(1, QColor::fromRgba(kTileBottom));
    p.fillRect(tileRect, gradient);

    // Recovers the shrink progress from the tile, so the contents follow its edges: at 1 the scale
    // is 0.46, and scene x = 100 lands on 27 + 46 = 73.
    const double c = tile.left / 27;
    p.save();
    p.translate(27 * c, 18.8422 * c);
    p.scale(1 - 0.54 * c, 1 - 0.54 * c);
    const auto cards = keeperCardsAt(t);
    // The bin covers the cards falling into it, and the keeper passes in front of both.
    for (size_t k = 0; k < 8; ++k) drawCard(p, cards[k]);
    drawBin(p, t);
    drawCard(p, cards[8]);
    drawSweep(p, t);
    p.restore();
  };
  if (tile.radius <= 0) {
    // The whole square: a plain clip is exact here, no layer needed.
    painter.setClipRect(tileRect, Qt::IntersectClip);
    drawTile(painter);
  } else {
    PaintLayer layer(tileRect.size(), deviceDensity(painter));
    QPainter& lp = layer.painter();
    // Moves the tile's corner to the layer's origin, so drawTile can use scene coordinates in both
    // branches.
    lp.translate(-tileRect.topLeft());
    drawTile(lp);
    layer.maskWith(roundedRect(tileRect.translated(-tileRect.topLeft()), tile.radius));
    layer.drawOnto(painter, tileRect.topLeft());
  }
  painter.restore();
}

}  // namespace zandel
