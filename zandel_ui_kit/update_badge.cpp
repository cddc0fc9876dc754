#include "zandel_ui_kit/update_badge.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include "zandel_ui_kit/update_checker.h"

namespace zandel {

UpdateBadge::UpdateBadge(UpdateChecker* checker, std::function<void()> onPressed, const QString& tooltip,
                         QWidget* parent)
    : QToolButton(parent), checker_(checker), onPressed_(std::move(onPressed)) {
  setToolTip(tooltip);
  setAccessibleName(tooltip);
  setAutoRaise(true);
  setCursor(Qt::PointingHandCursor);
  connect(this, &QToolButton::clicked, this, [this] {
    if (onPressed_) onPressed_();
  });
  if (checker_) connect(checker_, &UpdateChecker::changed, this, &UpdateBadge::follow);
  follow();
}

UpdateBadge::~UpdateBadge() = default;

void UpdateBadge::follow() { setVisible(checker_ && checker_->status() == UpdateCheckStatus::updateAvailable); }

QSize UpdateBadge::sizeHint() const { return {40, 40}; }

void UpdateBadge::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionToolButton option;
  initStyleOption(&option);
  option.icon = QIcon();
  option.text.clear();
  painter.drawComplexControl(QStyle::CC_ToolButton, option);

  painter.setRenderHint(QPainter::Antialiasing);
  const QColor ink = palette().color(QPalette::ButtonText);
  const QRectF box = QRectF(rect()).adjusted(10, 10, -10, -10);
  const QPointF centre = box.center();

  // System-update glyph: an arrow into a tray.
  QPen pen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.drawLine(QPointF(centre.x(), box.top()), QPointF(centre.x(), box.bottom() - box.height() * 0.3));
  QPainterPath head;
  head.moveTo(centre.x() - box.width() * 0.25, box.bottom() - box.height() * 0.55);
  head.lineTo(centre.x(), box.bottom() - box.height() * 0.3);
  head.lineTo(centre.x() + box.width() * 0.25, box.bottom() - box.height() * 0.55);
  painter.drawPath(head);
  QPainterPath tray;
  tray.moveTo(box.left(), box.bottom() - box.height() * 0.25);
  tray.lineTo(box.left(), box.bottom());
  tray.lineTo(box.right(), box.bottom());
  tray.lineTo(box.right(), box.bottom() - box.height() * 0.25);
  painter.drawPath(tray);

  // The small dot badge.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xD3, 0x2F, 0x2F));
  painter.drawEllipse(QPointF(box.right() + 2, box.top() - 1), 4, 4);
}

}  // namespace zandel
