// Colours and text styles of the summary's views, read from the theme in
// force (dark or light, as the widget's palette says).
#pragma once

#include <QColor>
#include <QFont>

#include "widgets/widget_colors.h"
#include "zandel_ui_kit/color_scheme.h"

class QWidget;

namespace zandel {

enum class SummaryText { titleLarge, titleMedium, titleSmall, labelLarge, bodyMedium, bodySmall, body };

QFont summaryFont(const QWidget* widget, SummaryText style);

}  // namespace zandel
