#include "screens/summary/summary_style.h"

#include <QPalette>
#include <QWidget>

#include "zandel_ui_kit/zandel_theme.h"

namespace zandel {

QFont summaryFont(const QWidget* widget, SummaryText style) {
  QFont font = widget ? widget->font() : QFont();
  struct Spec {
    int px;
    QFont::Weight weight;
  };
  Spec spec{14, QFont::Normal};
  switch (style) {
    case SummaryText::titleLarge:
      spec = {22, QFont::Normal};
      break;
    case SummaryText::titleMedium:
      spec = {16, QFont::Medium};
      break;
    case SummaryText::titleSmall:
      spec = {14, QFont::Medium};
      break;
    case SummaryText::labelLarge:
      spec = {14, QFont::Medium};
      break;
    case SummaryText::bodyMedium:
      spec = {14, QFont::Normal};
      break;
    case SummaryText::bodySmall:
      spec = {12, QFont::Normal};
      break;
    case SummaryText::body:
      spec = {14, QFont::Normal};
      break;
  }
  font.setPixelSize(spec.px);
  font.setWeight(spec.weight);
  return font;
}

}  // namespace zandel
