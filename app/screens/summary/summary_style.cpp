/*
 * Derives a text style's font from a widget's current font, replacing just the pixel size and
 * weight so that family and other traits carry over. Without a widget it starts from the
 * application's default font.
 */
#include "screens/summary/summary_style.h"

#include <QPalette>
#include <QWidget>

#include "zandel_ui_kit/zandel_theme.h"

namespace zandel {

QFont summaryFont(const QWidget* widget, SummaryText style) {
  QFont font = widget ? widget->font() : QFont();
  struct Setup {
    int px;
    QFont::Weight weight;
  };
  // These values stand if the style matches none of the cases.
  Setup setup{14, QFont::Normal};
  switch (style) {
    case SummaryText::titleLarge:
      setup = {22, QFont::Normal};
      break;
    case SummaryText::titleMedium:
      setup = {16, QFont::Medium};
      break;
    case SummaryText::titleSmall:
      setup = {14, QFont::Medium};
      break;
    case SummaryText::labelLarge:
      setup = {14, QFont::Medium};
      break;
    case SummaryText::bodyMedium:
      setup = {14, QFont::Normal};
      break;
    case SummaryText::bodySmall:
      setup = {12, QFont::Normal};
      break;
    case SummaryText::body:
      setup = {14, QFont::Normal};
      break;
  }
  font.setPixelSize(setup.px);
  font.setWeight(setup.weight);
  return font;
}

}  // namespace zandel
