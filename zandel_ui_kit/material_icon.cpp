/*
 * Draws icons from embedded SVG files as pixmaps of any size and colour. The direct drawing
 * functions and the QIcon engine all end in pixmapOfPixels(), which looks in the application-wide
 * QPixmapCache and on a miss rasterises through renderIcon() and rendererFor(). Sizes must be in
 * device pixels by then; the device pixel ratio is set afterwards on the caller's copy. The engine
 * holds either a colour role or a fixed colour and resolves it at each request, which is how a
 * role icon follows the scheme in force.
 */
#include "zandel_ui_kit/material_icon.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <cmath>
#include <memory>
#include <variant>

#include "zandel_ui_kit/zandel_theme.h"

namespace zandel {
namespace {

// Ties iconName() to isMaterialIcon(): the engine puts this before the file name and the check
// looks for it, so both must use the same constant.
const QString kNamePrefix = QStringLiteral("material:");

// Disabled content is drawn at 38 %, as Material draws it.
constexpr qreal kDisabledOpacity = 0.38;

// Loads each SVG on first use and keeps the renderer in a static map, which goes on owning it;
// callers must not delete the pointer they get.
QSvgRenderer* rendererFor(MaterialIcon icon) {
  static QHash<int, std::shared_ptr<QSvgRenderer>> renderers;
  auto found = renderers.find(static_cast<int>(icon));
  if (found == renderers.end()) {
    const QString path = QStringLiteral(":/zandel_ui_kit/icons/%1.svg").arg(materialIconName(icon));
    auto renderer = std::make_shared<QSvgRenderer>(path);
    // A file that fails to load is stored as null, so it is not tried again and later calls return
    // nullptr straight from the map.
    found = renderers.insert(static_cast<int>(icon), renderer->isValid() ? renderer : nullptr);
  }
  return found->get();
}

// The icon's shape filled with `color`, `pixels` device pixels square.
QImage renderIcon(MaterialIcon icon, const QSize& pixels, const QColor& color) {
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised memory, and the shape is blended over it, so it has to be
  // cleared first.
  image.fill(Qt::transparent);
  QSvgRenderer* renderer = rendererFor(icon);
  if (!renderer || pixels.isEmpty()) return image;
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Square, centred in the asked box.
  const qreal side = std::min(pixels.width(), pixels.height());
  // A 40x24 image gives a side of 24 and an offset of (8, 0), so the icon is never stretched.
  renderer->render(&painter, QRectF((pixels.width() - side) / 2.0, (pixels.height() - side) / 2.0, side, side));
  // SourceIn keeps the alpha already drawn and takes the colour from the fill, so the colours in
  // the SVG do not matter. An edge pixel covered by half becomes `color` at half its alpha. This
  // has to come after render(), as the fill shows only where the shape is.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(image.rect(), color);
  return image;
}

// Rendered once per icon, pixel size and colour.
QPixmap pixmapOfPixels(MaterialIcon icon, const QSize& pixels, const QColor& color) {
  // Tested before the cache, so a missing file or an empty size gives a null pixmap and not a
  // cached transparent one.
  if (pixels.isEmpty() || !rendererFor(icon)) return {};
  // The colour goes in with its alpha, so enabled and disabled versions get separate entries. Icon
  // 0 at 24x24 in opaque red has the key "material:0:24x24:ffff0000". The ratio is left out: 24
  // logical pixels at ratio 2 and 48 at ratio 1 share one entry.
  const QString key = QStringLiteral("material:%1:%2x%3:%4")
                          .arg(static_cast<int>(icon))
                          .arg(pixels.width())
                          .arg(pixels.height())
                          .arg(color.rgba(), 8, 16);
  QPixmap pixmap;
  // The cache may drop entries at any time, so a miss is normal and just renders again; the pixmap
  // is returned whether or not the insert succeeds.
  if (!QPixmapCache::find(key, &pixmap)) {
    pixmap = QPixmap::fromImage(renderIcon(icon, pixels, color));
    QPixmapCache::insert(key, pixmap);
  }
  return pixmap;
}

// The engine behind the QIcons made here. It answers each request by drawing for the asked size
// and mode and ignores the on/off state, so a checked button shows the same icon.
class MaterialIconEngine : public QIconEngine {
 public:
  MaterialIconEngine(MaterialIcon icon, std::variant<ColorRole, QColor> color, qreal opacity)
      : icon_(icon), color_(std::move(color)), opacity_(opacity) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    paintMaterialIcon(*painter, icon_, rect, colorFor(mode));
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    // Ratio 1.0 makes `size` count as device pixels; a request for another ratio goes through
    // scaledPixmap().
    return materialIconPixmap(icon_, size, colorFor(mode), 1.0);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
    // `size` is in device pixels already.
    QPixmap pixmap = pixmapOfPixels(icon_, size, colorFor(mode));
    // Sets the ratio on this copy only, as QPixmap detaches from the cached data. A 48x48 pixmap
    // at scale 2 then covers 24x24 logical pixels; a scale of zero or less counts as 1.
    if (!pixmap.isNull()) pixmap.setDevicePixelRatio(scale > 0 ? scale : 1.0);
    return pixmap;
  }
  // Vector shapes can be drawn at any size, so the asked size is always met.
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
  // The caller owns the copy. A new field has to be passed on here too, or copied icons would lose
  // it.
  QIconEngine* clone() const override { return new MaterialIconEngine(icon_, color_, opacity_); }
  QString key() const override { return QStringLiteral("material"); }
  QString iconName() override { return kNamePrefix + materialIconName(icon_); }
  bool isNull() override { return rendererFor(icon_) == nullptr; }

 private:
  // Reads the active scheme on each call instead of storing the result, and applies the opacities
  // last. A disabled icon made with opacity 0.5 gets 0.5 * 0.38 = 0.19 of the colour's alpha;
  // other modes such as Active and Selected use `opacity_` alone.
  QColor colorFor(QIcon::Mode mode) const {
    QColor color = std::holds_alternative<QColor>(color_)
                       ? std::get<QColor>(color_)
                       : QColor::fromRgba(activeColorScheme().*std::get<ColorRole>(color_));
    qreal opacity = opacity_;
    if (mode == QIcon::Disabled) opacity *= kDisabledOpacity;
    if (opacity != 1.0) color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
  }

  MaterialIcon icon_;
  std::variant<ColorRole, QColor> color_;
  qreal opacity_;
};

}  // namespace

// The result must match the name of an embedded SVG, since rendererFor() builds the path from it.
// Not every name follows its enumerator: expandMore is "keyboard_arrow_down" and autoFix is
// "wand_stars". There is no default case, so compilers that check enum switches can report an
// enumerator without a name.
QString materialIconName(MaterialIcon icon) {
  switch (icon) {
    case MaterialIcon::add:
      return QStringLiteral("add");
    case MaterialIcon::arrowBack:
      return QStringLiteral("arrow_back");
    case MaterialIcon::arrowDownward:
      return QStringLiteral("arrow_downward");
    case MaterialIcon::arrowForward:
      return QStringLiteral("arrow_forward");
    case MaterialIcon::arrowUpward:
      return QStringLiteral("arrow_upward");
    case MaterialIcon::blurOn:
      return QStringLiteral("blur_on");
    case MaterialIcon::brightnessAuto:
      return QStringLiteral("brightness_auto");
    case MaterialIcon::brokenImage:
      return QStringLiteral("broken_image");
    case MaterialIcon::burstMode:
      return QStringLiteral("burst_mode");
    case MaterialIcon::check:
      return QStringLiteral("check");
    case MaterialIcon::checkCircle:
      return QStringLiteral("check_circle");
    case MaterialIcon::checkCircleFilled:
      return QStringLiteral("check_circle-fill");
    case MaterialIcon::checklist:
      return QStringLiteral("checklist");
    case MaterialIcon::chevronLeft:
      return QStringLiteral("chevron_left");
    case MaterialIcon::chevronRight:
      return QStringLiteral("chevron_right");
    case MaterialIcon::clearAll:
      return QStringLiteral("clear_all");
    case MaterialIcon::close:
      return QStringLiteral("close");
    case MaterialIcon::cloud:
      return QStringLiteral("cloud");
    case MaterialIcon::cloudOff:
      return QStringLiteral("cloud_off");
    case MaterialIcon::copyAll:
      return QStringLiteral("copy_all");
    case MaterialIcon::createNewFolder:
      return QStringLiteral("create_new_folder");
    case MaterialIcon::darkMode:
      return QStringLiteral("dark_mode");
    case MaterialIcon::deleteOutline:
      return QStringLiteral("delete");
    case MaterialIcon::deleteFilled:
      return QStringLiteral("delete-fill");
    case MaterialIcon::deleteForever:
      return QStringLiteral("delete_forever");
    case MaterialIcon::description:
      return QStringLiteral("description");
    case MaterialIcon::doneAll:
      return QStringLiteral("done_all");
    case MaterialIcon::error:
      return QStringLiteral("error");
    case MaterialIcon::extension:
      return QStringLiteral("extension");
    case MaterialIcon::favorite:
      return QStringLiteral("favorite");
    case MaterialIcon::folder:
      return QStringLiteral("folder");
    case MaterialIcon::folderOpen:
      return QStringLiteral("folder_open");
    case MaterialIcon::hardDrive:
      return QStringLiteral("hard_drive");
    case MaterialIcon::history:
      return QStringLiteral("history");
    case MaterialIcon::home:
      return QStringLiteral("home");
    case MaterialIcon::info:
      return QStringLiteral("info");
    case MaterialIcon::expandMore:
      return QStringLiteral("keyboard_arrow_down");
    case MaterialIcon::language:
      return QStringLiteral("language");
    case MaterialIcon::lightMode:
      return QStringLiteral("light_mode");
    case MaterialIcon::lightbulb:
      return QStringLiteral("lightbulb");
    case MaterialIcon::openInNew:
      return QStringLiteral("open_in_new");
    case MaterialIcon::palette:
      return QStringLiteral("palette");
    case MaterialIcon::photo:
      return QStringLiteral("photo");
    case MaterialIcon::privacyTip:
      return QStringLiteral("privacy_tip");
    case MaterialIcon::rateReview:
      return QStringLiteral("rate_review");
    case MaterialIcon::remove:
      return QStringLiteral("remove");
    case MaterialIcon::restartAlt:
      return QStringLiteral("restart_alt");
    case MaterialIcon::restoreFromTrash:
      return QStringLiteral("restore_from_trash");
    case MaterialIcon::screenshotMonitor:
      return QStringLiteral("screenshot_monitor");
    case MaterialIcon::settings:
      return QStringLiteral("settings");
    case MaterialIcon::sort:
      return QStringLiteral("sort");
    case MaterialIcon::starFilled:
      return QStringLiteral("star-fill");
    case MaterialIcon::sync:
      return QStringLiteral("sync");
    case MaterialIcon::systemUpdate:
      return QStringLiteral("system_update_alt");
    case MaterialIcon::tableRows:
      return QStringLiteral("table_rows");
    case MaterialIcon::troubleshoot:
      return QStringLiteral("troubleshoot");
    case MaterialIcon::tune:
      return QStringLiteral("tune");
    case MaterialIcon::undo:
      return QStringLiteral("undo");
    case MaterialIcon::viewCarousel:
      return QStringLiteral("view_carousel");
    case MaterialIcon::viewList:
      return QStringLiteral("view_list");
    case MaterialIcon::autoFix:
      return QStringLiteral("wand_stars");
    case MaterialIcon::warning:
      return QStringLiteral("warning");
  }
  // Reached only by a value outside the enumeration.
  return {};
}

QList<MaterialIcon> allMaterialIcons() {
  QList<MaterialIcon> icons;
  // Relies on the enumerators having no explicit values, so that they run from 0 without gaps.
  for (int i = 0; i <= static_cast<int>(MaterialIcon::warning); ++i) icons << static_cast<MaterialIcon>(i);
  return icons;
}

QPixmap materialIconPixmap(MaterialIcon icon, const QSize& size, const QColor& color, qreal devicePixelRatio) {
  const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
  QPixmap pixmap = pixmapOfPixels(
      icon,
      QSize(static_cast<int>(std::ceil(size.width() * ratio)), static_cast<int>(std::ceil(size.height() * ratio))),
      color);
  pixmap.setDevicePixelRatio(ratio);
  return pixmap;
}

void paintMaterialIcon(QPainter& painter, MaterialIcon icon, const QRectF& box, const QColor& color) {
  // The ratio comes from the device being painted on, so a 24x24 box at ratio 1.5 is rendered at
  // 36x36 pixels.
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
  QPixmap pixmap = pixmapOfPixels(icon, QSize(qRound(box.width() * ratio), qRound(box.height() * ratio)), color);
  // An icon without its file, or an empty box, paints nothing.
  if (pixmap.isNull()) return;
  pixmap.setDevicePixelRatio(ratio);
  painter.drawPixmap(box.topLeft(), pixmap);
}

QIcon materialIcon(MaterialIcon icon, ColorRole role, qreal opacity) {
  // The QIcon takes ownership of the engine.
  return QIcon(new MaterialIconEngine(icon, role, opacity));
}

QIcon materialIcon(MaterialIcon icon, const QColor& color) { return QIcon(new MaterialIconEngine(icon, color, 1.0)); }

// QIcon::name() asks the engine's iconName(). An icon of this set whose SVG did not load counts as
// null, so the answer for it is false.
bool isMaterialIcon(const QIcon& icon) { return !icon.isNull() && icon.name().startsWith(kNamePrefix); }

}  // namespace zandel
