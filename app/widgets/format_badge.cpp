/*
 * Paints a label on a pill whose fixed size follows from the text. Measuring and painting share
 * `badgeFont`, so the text is drawn in the font it was measured with.
 */
#include "widgets/format_badge.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "widgets/widget_colors.h"

namespace zandel {

FormatBadge::FormatBadge(const QString& label, bool compact, QWidget* parent)
    : QWidget(parent), label_(label), compact_(compact) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TranslucentBackground);
  setAccessibleName(label);
}

QFont FormatBadge::badgeFont() const {
  QFont f = font();
  // Point sizes at 96 dpi: 0.75 pt per logical pixel keeps the half pixel.
  f.setPointSizeF(textSize() * 0.75);
  f.setBold(true);
  return f;
}

QSize FormatBadge::sizeHint() const {
  const QFontMetricsF m(badgeFont());
  const double padX = compact_ ? 6 : 8;
  const double padY = compact_ ? 2 : 3;
  // Rounded up so that a fraction of a pixel does not cut the text: an advance of 30.2 in compact
  // form gives 42.2, hence 43.
  return QSize(int(std::ceil(m.horizontalAdvance(label_) + 2 * padX)), int(std::ceil(m.height() + 2 * padY)));
}

void FormatBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = rect();
  p.setPen(Qt::NoPen);
  const ColorScheme& scheme = colorSchemeOf(this);
  p.setBrush(schemeColor(scheme.scrim, 0.6));
  // A radius of half the height makes both ends semicircles.
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  p.setPen(schemeColor(scheme.onPhoto));
  p.setFont(badgeFont());
  p.drawText(r, Qt::AlignCenter, label_);
}

}  // namespace zandel
