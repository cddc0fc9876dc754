// The type scale the screens draw with: each style is the application font at
// a fixed pixel size and weight, so texts keep their proportions whatever the
// platform's default point size is.
#pragma once

#include <QFont>

class QWidget;

namespace zandel {

enum class TextStyle {
  bodySmall,
  bodyMedium,
  bodyLarge,
  labelLarge,
  titleSmall,
  titleMedium,
  titleLarge,
  headlineSmall
};

QFont textStyleFont(TextStyle style, const QFont& base);
// Sets the widget's font to the style, keeping its family.
void applyTextStyle(QWidget* widget, TextStyle style);

// The font for file names and paths: `base` drawn without shaping, so the
// font's ligatures and contextual alternates never show characters a name
// does not hold ("3840x2160" keeps its "x"). Scripts that cannot be written
// without shaping are still shaped.
QFont namesAndPathsFont(QFont base);
// Sets the widget's font to the names-and-paths form of its font.
void showNamesAndPaths(QWidget* widget);

}  // namespace zandel
