#include "widgets/elided_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

#include "zandel_ui_kit/accessible_role.h"

namespace zandel {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QFrame(parent), text_(text) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // Read as the label it looks like, with the whole text however it is cut.
  setAccessibleRole(this, QAccessible::StaticText);
  setAccessibleName(text_);
  updateToolTip();
}

void ElidedLabel::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  setAccessibleName(text_);
  updateGeometry();
  updateToolTip();
  update();
}

QString ElidedLabel::shownText() const { return fontMetrics().elidedText(text_, elideMode_, contentsRect().width()); }

void ElidedLabel::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode) {
  elideMode_ = mode;
  updateToolTip();
  update();
}

QSize ElidedLabel::sizeHint() const {
  const QMargins m = contentsMargins();
  // The text's width rounded up: rounded to the nearest pixel it may be a
  // fraction short, and then its last letters are cut.
  const int width = qCeil(QFontMetricsF(font()).horizontalAdvance(text_));
  return QSize(width + m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom());
}

QSize ElidedLabel::minimumSizeHint() const {
  const QMargins m = contentsMargins();
  return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")) + m.left() + m.right(),
               fontMetrics().height() + m.top() + m.bottom());
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
  painter.drawText(contentsRect(), int(alignment_) | Qt::TextSingleLine, shownText());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  updateToolTip();
}

void ElidedLabel::updateToolTip() { setToolTip(isElided() ? text_ : QString()); }

}  // namespace zandel
