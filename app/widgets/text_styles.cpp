/*
 * Derives fonts from a given base and sets them on widgets. The base's family and other attributes
 * carry over, while a text style overwrites both size and weight, so applying one style after
 * another leaves no trace of the first.
 */
#include "widgets/text_styles.h"

#include <QWidget>

namespace zandel {

QFont textStyleFont(TextStyle style, const QFont& base) {
  QFont font = base;
  int px = 14;
  QFont::Weight weight = QFont::Normal;
  switch (style) {
    case TextStyle::bodySmall:
      px = 12;
      break;
    case TextStyle::bodyMedium:
      px = 14;
      break;
    case TextStyle::bodyLarge:
      px = 16;
      break;
    case TextStyle::labelLarge:
      px = 14;
      weight = QFont::Medium;
      break;
    case TextStyle::titleSmall:
      px = 14;
      weight = QFont::Medium;
      break;
    case TextStyle::titleMedium:
      px = 16;
      weight = QFont::Medium;
      break;
    case TextStyle::titleLarge:
      px = 22;
      break;
    case TextStyle::headlineSmall:
      px = 24;
      break;
  }
  font.setPixelSize(px);
  font.setWeight(weight);
  return font;
}

void applyTextStyle(QWidget* widget, TextStyle style) { widget->setFont(textStyleFont(style, widget->font())); }

QFont namesAndPathsFont(QFont base) {
  // Adds the flag to the strategy already set; passing it alone would drop the base's other
  // strategy flags.
  base.setStyleStrategy(QFont::StyleStrategy(base.styleStrategy() | QFont::PreferNoShaping));
  return base;
}

void showNamesAndPaths(QWidget* widget) { widget->setFont(namesAndPathsFont(widget->font())); }

}  // namespace zandel
