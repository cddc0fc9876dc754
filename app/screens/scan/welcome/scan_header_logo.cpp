/*
 * Ties the icon to the shared controller: its `changed` signal leads to a repaint, and to a
 * restarted shrink animation when the landing count has moved. The animation writes `scale_`,
 * which painting reads on each tick. Mouse and keyboard input go the other way, asking the
 * controller to replay.
 */
#include "screens/scan/welcome/scan_header_logo.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "screens/scan/welcome/scan_welcome_controller.h"
#include "widgets/svg_pixmap_cache.h"
#include "zandel_ui_kit/accessible_role.h"

namespace zandel {

// `controller` must not be null here. Starting from its current count keeps a logo built after a
// landing from popping for it.
ScanHeaderLogo::ScanHeaderLogo(ScanWelcomeController* controller, const QString& tooltip, QWidget* parent)
    : QWidget(parent), controller_(controller), seenLandings_(controller->landings()) {
  setObjectName(QStringLiteral("scan.welcomeReplay"));
  // Read as the button it is: it plays the welcome scene again.
  setAccessibleRole(this, QAccessible::Button);
  setToolTip(tooltip);
  setAccessibleName(tooltip);
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
  pop_ = new QVariantAnimation(this);
  pop_->setDuration(kPopMs);
  pop_->setEasingCurve(QEasingCurve::OutCubic);
  pop_->setStartValue(1.25);
  pop_->setEndValue(1.0);
  connect(pop_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    scale_ = value.toDouble();
    update();
  });
  connect(controller_, &ScanWelcomeController::changed, this, &ScanHeaderLogo::onControllerChanged);
}

bool ScanHeaderLogo::logoShown() const { return !controller_ || !controller_->logoHidden(); }

QRect ScanHeaderLogo::iconRect() const { return QRect((width() - kEdge) / 2, (height() - kEdge) / 2, kEdge, kEdge); }

void ScanHeaderLogo::onControllerChanged() {
  if (!controller_) return;
  // Each new landing pops the logo once; the first build does not.
  if (controller_->landings() != seenLandings_) {
    seenLandings_ = controller_->landings();
    if (seenLandings_ > 0) {
      // start() does nothing on a running animation, so a pop still under way is stopped first and
      // begins again at full size.
      pop_->stop();
      scale_ = 1.25;
      pop_->start();
    }
  }
  update();
}

void ScanHeaderLogo::paintEvent(QPaintEvent*) {
  if (!logoShown()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF icon(iconRect());
  // Rendered at the scaled size, rounded up, so the enlarged icon stays sharp: 24 * 1.25 gives 30,
  // 24 * 1.1 = 26.4 gives 27.
  const QSize drawn(qCeil(kEdge * scale_), qCeil(kEdge * scale_));
  const QPixmap pixmap = svgPixmap(QStringLiteral(":/assets/branding/app_icon.svg"), drawn, devicePixelRatioF());
  // Grows about the icon's centre: in the 40 x 40 widget, scale 1.25 covers 5 to 35, so the pop is
  // not clipped.
  const QRectF target(icon.center().x() - kEdge * scale_ / 2, icon.center().y() - kEdge * scale_ / 2, kEdge * scale_,
                      kEdge * scale_);
  painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}

void ScanHeaderLogo::mouseReleaseEvent(QMouseEvent* event) {
  // Letting go outside the widget does not replay.
  if (controller_ && rect().contains(event->position().toPoint())) controller_->replay();
  event->accept();
}

void ScanHeaderLogo::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (controller_) controller_->replay();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace zandel
