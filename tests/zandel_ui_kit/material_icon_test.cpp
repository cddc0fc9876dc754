/*
 * Draws icons into images and judges them by counting pixels, so the cases hold for what is seen
 * and not for how it is made. They cover the embedded icon set, sharpness at different pixel
 * ratios, and colours that are looked up in the current colour scheme at drawing time. The scheme
 * follows from the application's palette, which is shared by the whole process, so a case that
 * changes it saves it first and puts it back at the end.
 */
#include "zandel_ui_kit/material_icon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <cstdlib>

#include "zandel_ui_kit/icon_view.h"
#include "zandel_ui_kit/theme_follower.h"
#include "zandel_ui_kit/zandel_theme.h"

namespace zandel {
namespace {

// Pixels the icon covers (at least half opaque), its antialiased edge, and
// how many covered pixels are of `color`.
struct Coverage {
  int opaque = 0;
  int partly = 0;
  int ofColor = 0;
};

// A pixel with alpha 128 or more is opaque, one from 1 to 127 is partly covered, and 0 is not
// counted. Only opaque pixels are compared with the colour, so ofColor can't exceed opaque.
Coverage coverage(const QImage& source, const QColor& color) {
  // In this format the colour channels are not multiplied by alpha, so a half transparent pixel
  // still shows its full colour.
  const QImage image = source.convertToFormat(QImage::Format_ARGB32);
  // Going from premultiplied colour back to plain colour rounds, so a channel may be off by up to
  // 3.
  const auto near = [](int a, int b) { return std::abs(a - b) <= 3; };
  Coverage c;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb px = line[x];
      const int alpha = qAlpha(px);
      if (alpha >= 128) ++c.opaque;
      if (alpha > 0 && alpha < 128) ++c.partly;
      if (alpha >= 128 && near(qRed(px), color.red()) && near(qGreen(px), color.green()) &&
          near(qBlue(px), color.blue())) {
        ++c.ofColor;
      }
    }
  }
  return c;
}

TEST(MaterialIconTest, EveryIconOfTheSetIsEmbeddedAndDrawsInItsColour) {
  const QColor ink(0x12, 0x34, 0x56);
  for (MaterialIcon icon : allMaterialIcons()) {
    SCOPED_TRACE(materialIconName(icon).toStdString());
    const QIcon shown = materialIcon(icon, ink);
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(isMaterialIcon(shown));
    const Coverage c = coverage(shown.pixmap(QSize(24, 24), 1.0).toImage(), ink);
    EXPECT_GT(c.opaque, 10);
    // No covered pixel may have another colour; the check above keeps this from passing on an
    // empty picture.
    EXPECT_EQ(c.ofColor, c.opaque);
  }
}

TEST(MaterialIconTest, TheBuildEmbedsOnlyTheIconsTheProgramNames) {
  QStringList named;
  // Both lists are sorted and compared whole, so a named icon without a file fails just as a file
  // that no icon names.
  for (MaterialIcon icon : allMaterialIcons()) named << materialIconName(icon) + QStringLiteral(".svg");
  named.sort();
  const QStringList embedded = QDir(QStringLiteral(":/zandel_ui_kit/icons")).entryList(QDir::Files, QDir::Name);
  EXPECT_EQ(embedded.join(u' ').toStdString(), named.join(u' ').toStdString());
}

TEST(MaterialIconTest, RendersAtTheDevicePixelRatioItIsShownAt) {
  const QIcon icon = materialIcon(MaterialIcon::settings, Qt::black);
  const QPixmap one = icon.pixmap(QSize(20, 20), 1.0);
  const QPixmap two = icon.pixmap(QSize(20, 20), 2.0);
  EXPECT_EQ(one.size(), QSize(20, 20));
  EXPECT_EQ(one.devicePixelRatio(), 1.0);
  EXPECT_EQ(two.size(), QSize(40, 40));
  EXPECT_EQ(two.devicePixelRatio(), 2.0);
  EXPECT_EQ(two.deviceIndependentSize(), QSizeF(20, 20));
  // Drawn from the vector at 2×, not the 1× picture blown up: four times the
  // covered pixels, and an edge as thin in device pixels as at 1×.
  const Coverage at1 = coverage(one.toImage(), Qt::black);
  const Coverage at2 = coverage(two.toImage(), Qt::black);
  // Twice the width and twice the height make four times the area; 0.6 allows for rounding at the
  // edges.
  EXPECT_NEAR(double(at2.opaque) / at1.opaque, 4.0, 0.6);
  // The outline doubles in length, so an edge of the same thickness has about twice the pixels. In
  // an enlarged picture the edge would also be twice as thick, about four times the pixels; 2.8
  // lies between.
  EXPECT_LT(double(at2.partly) / at1.partly, 2.8);

  // Painting on a 2× device takes the same road.
  QImage canvas(QSize(48, 48), QImage::Format_ARGB32_Premultiplied);
  // 48 pixels at ratio 2 are 24 units, so the 20 unit icon below covers 40 by 40 pixels, like
  // `two`.
  canvas.setDevicePixelRatio(2.0);
  canvas.fill(Qt::transparent);
  {
    // The inner block ends the painter before the canvas is read.
    QPainter painter(&canvas);
    paintMaterialIcon(painter, MaterialIcon::settings, QRectF(2, 2, 20, 20), Qt::black);
  }
  EXPECT_EQ(coverage(canvas, Qt::black).opaque, at2.opaque);
}

TEST(MaterialIconTest, AnIconInARoleTakesTheSchemeInForceWhenDrawn) {
  const QPalette before = QApplication::palette();
  // Made before either palette is set and used under both, so the icon can't have fixed its colour
  // on creation.
  const QIcon icon = materialIcon(MaterialIcon::check, &ColorScheme::primary);
  QApplication::setPalette(zandelTheme().palette());
  EXPECT_GT(coverage(icon.pixmap(QSize(24, 24), 1.0).toImage(), QColor::fromRgba(zandelColorScheme().primary)).ofColor,
            10);
  QApplication::setPalette(zandelDarkTheme().palette());
  EXPECT_GT(
      coverage(icon.pixmap(QSize(24, 24), 1.0).toImage(), QColor::fromRgba(zandelDarkColorScheme().primary)).ofColor,
      10);
  // Disabled, at 38 %.
  const QImage disabled = icon.pixmap(QSize(24, 24), 1.0, QIcon::Disabled).toImage();
  const Coverage faded = coverage(disabled, QColor::fromRgba(zandelDarkColorScheme().primary));
  // 38 % of 255 is about 97, below the threshold of 128, so the faded pixels count as partly
  // covered and none as opaque.
  EXPECT_EQ(faded.opaque, 0);
  EXPECT_GT(faded.partly, 10);  // drawn, only faded
  QApplication::setPalette(before);
}

TEST(ThemeSwitchSignalTest, TellsOnceWhenTheSchemeInForceChangesAndFollowersRestyle) {
  const QPalette before = QApplication::palette();
  QApplication::setPalette(zandelTheme().palette());
  QWidget context;
  QList<bool> applied;
  followTheme(&context, [&applied](const ColorScheme& scheme) { applied << scheme.dark; });
  // The follower is called at once on registration, with the scheme then in force.
  EXPECT_EQ(applied, QList<bool>{false});
  QApplication::setPalette(zandelDarkTheme().palette());
  // Setting the same palette again changes no scheme and must not add a call.
  QApplication::setPalette(zandelDarkTheme().palette());
  EXPECT_EQ(applied, (QList<bool>{false, true}));
  QApplication::setPalette(zandelTheme().palette());
  EXPECT_EQ(applied, (QList<bool>{false, true, false}));
  // Done while `applied` still exists, since restoring the palette may call the follower once
  // more.
  QApplication::setPalette(before);
}

TEST(IconViewTest, DrawsInItsRoleAtTheWidgetsSize) {
  const QPalette before = QApplication::palette();
  QApplication::setPalette(zandelTheme().palette());
  IconView view(MaterialIcon::folder, &ColorScheme::error, 20);
  EXPECT_EQ(view.sizeHint(), QSize(20, 20));
  EXPECT_EQ(view.color(), QColor::fromRgba(zandelColorScheme().error));
  QApplication::setPalette(zandelDarkTheme().palette());
  // The same view now reports the dark scheme's colour, so the role is resolved anew and not kept
  // from construction.
  EXPECT_EQ(view.color(), QColor::fromRgba(zandelDarkColorScheme().error));
  const QImage shown = view.grab().toImage();
  EXPECT_GT(coverage(shown, QColor::fromRgba(zandelDarkColorScheme().error)).opaque, 20);
  QApplication::setPalette(before);
}

}  // namespace
}  // namespace zandel
