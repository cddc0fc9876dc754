// The small line glyphs of the scan summary (category rows, notices, the
// info and expand buttons), drawn with the painter so they follow any colour
// and device pixel ratio.
#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace zandel {

enum class SummaryGlyph {
  copyAll,
  burstMode,
  screenshotMonitor,
  blurOn,
  photo,
  errorOutline,
  extension,
  checkCircleOutline,
  cloudOff,
  infoOutline,
  expandMore,
  rateReview,
  settings,
  warningAmber,
};

// Draws the glyph inside `box` (a square works best) in `color`.
void paintSummaryGlyph(QPainter& painter, SummaryGlyph glyph, const QRectF& box, const QColor& color);
// The glyph as an icon of `size` px for buttons.
QIcon summaryGlyphIcon(SummaryGlyph glyph, const QColor& color, int size = 24);

}  // namespace zandel
