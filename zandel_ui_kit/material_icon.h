// The program's one icon set: Material Symbols (outlined, weight 400),
// embedded as SVG files and drawn in any colour at the size and device pixel
// ratio they are shown at, so they are sharp on every screen and look the same
// on every desktop.
#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QString>

#include "zandel_ui_kit/color_scheme.h"

class QPainter;

namespace zandel {

enum class MaterialIcon {
  add,
  arrowBack,
  arrowDownward,
  arrowForward,
  arrowUpward,
  blurOn,
  brightnessAuto,
  brokenImage,
  burstMode,
  check,
  checkCircle,
  checkCircleFilled,
  checklist,
  chevronLeft,
  chevronRight,
  clearAll,
  close,
  cloud,
  cloudOff,
  copyAll,
  createNewFolder,
  darkMode,
  deleteOutline,
  deleteFilled,
  deleteForever,
  description,
  doneAll,
  error,
  extension,
  favorite,
  folder,
  folderOpen,
  hardDrive,
  history,
  home,
  info,
  expandMore,
  language,
  lightMode,
  lightbulb,
  openInNew,
  palette,
  photo,
  privacyTip,
  rateReview,
  remove,
  restartAlt,
  restoreFromTrash,
  screenshotMonitor,
  settings,
  sort,
  starFilled,
  sync,
  systemUpdate,
  tableRows,
  troubleshoot,
  tune,
  undo,
  viewCarousel,
  viewList,
  autoFix,
  warning,  // the last: allMaterialIcons() counts up to it
};

// Every icon of the set, in the order above.
QList<MaterialIcon> allMaterialIcons();

// A colour role of the theme: the member of `ColorScheme` an icon is drawn in.
using ColorRole = QRgb ColorScheme::*;

// The file name in the icon set ("arrow_back", "star-fill").
QString materialIconName(MaterialIcon icon);

// Paints the icon into `box` in `color`, rendered for the device the painter
// draws on.
void paintMaterialIcon(QPainter& painter, MaterialIcon icon, const QRectF& box, const QColor& color);

// The icon in `color`, `size` logical pixels, rendered for `devicePixelRatio`
// (the pixmap carries that ratio). Null when the icon set lacks the file.
QPixmap materialIconPixmap(MaterialIcon icon, const QSize& size, const QColor& color, qreal devicePixelRatio);

// An icon drawn in `role` of the scheme in force when it is drawn, so a
// button keeps its icon across a theme switch; disabled it is drawn at 38 %.
QIcon materialIcon(MaterialIcon icon, ColorRole role, qreal opacity = 1.0);
// The same in a colour that does not change with the theme.
QIcon materialIcon(MaterialIcon icon, const QColor& color);

// Whether `icon` comes from this set (tests check no other icon is shown).
bool isMaterialIcon(const QIcon& icon);

}  // namespace zandel
