/*
 * A flat tool button whose visibility follows the update checker: each changed() signal runs
 * follow(), which reads the status again. Painting lets the style draw the button itself, then
 * puts the icon and the dot on top.
 */
#include "zandel_ui_kit/update_badge.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include "zandel_ui_kit/material_icon.h"
#include "zandel_ui_kit/update_checker.h"
#include "zandel_ui_kit/zandel_theme.h"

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
  // Sets the first visibility, as the checker may have found an update before this connection;
  // without a checker the badge is hidden.
  follow();
}

UpdateBadge::~UpdateBadge() = default;

void UpdateBadge::follow() { setVisible(checker_ && checker_->status() == UpdateCheckStatus::updateAvailable); }

QSize UpdateBadge::sizeHint() const { return {40, 40}; }

void UpdateBadge::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionToolButton option;
  initStyleOption(&option);
  // Emptied so the style draws only the button's background and states, with no icon or text under
  // the custom painting.
  option.icon = QIcon();
  option.text.clear();
  painter.drawComplexControl(QStyle::CC_ToolButton, option);

  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& scheme = activeColorScheme();
  const QRectF box = QRectF(rect()).adjusted(8, 8, -8, -8);
  paintMaterialIcon(painter, MaterialIcon::systemUpdate, box, QColor::fromRgba(scheme.primary));

  // The small dot badge.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(scheme.error));
  // At 40x40 the icon box runs from 8 to 32, so the dot is centred at (34, 7) and stays inside the
  // widget.
  painter.drawEllipse(QPointF(box.right() + 2, box.top() - 1), 4, 4);
}

}  // namespace zandel
