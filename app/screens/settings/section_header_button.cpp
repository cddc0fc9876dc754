/*
 * Paints the header by hand and turns its chevron. open_ is the state asked for and turn_ the
 * position drawn: setOpen() changes the first at once and lets an animation carry the second after
 * it, with a repaint at each step. paintEvent() only reads turn_, hovered_ and the pressed state.
 * A click does not change open_ here; whoever listens to clicked has to call setOpen().
 */
#include "screens/settings/section_header_button.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "shell/reduced_motion.h"
#include "widgets/widget_colors.h"
#include "zandel_ui_kit/focus_ring.h"

namespace zandel {
namespace {

constexpr int kHeight = 44;
constexpr int kIconSize = 20;
constexpr int kChevronSize = 24;
constexpr int kPadding = 8;
constexpr int kGap = 10;

}  // namespace

SectionHeaderButton::SectionHeaderButton(MaterialIcon icon, const QString& title, bool open, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), open_(open), turn_(open ? 1.0 : 0.0) {
  setText(title);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  FocusRing::setCornerRadius(this, 8);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_Hover);
}

void SectionHeaderButton::setOpen(bool open, bool animate) {
  open_ = open;
  // A turn under way is dropped first, so that two animations do not both write turn_. The next
  // one starts where the chevron stands: closed again at 0.4, it runs from 0.4 to 0.
  if (turning_) {
    turning_->stop();
    turning_->deleteLater();
    turning_ = nullptr;
  }
  const double target = open ? 1.0 : 0.0;
  if (!animate || reducedMotion().value() || turn_ == target) {
    turn_ = target;
    update();
    return;
  }
  turning_ = new QVariantAnimation(this);
  turning_->setDuration(kTurnMs);
  turning_->setStartValue(turn_);
  turning_->setEndValue(target);
  turning_->setEasingCurve(QEasingCurve::InOutCubic);
  connect(turning_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    turn_ = value.toDouble();
    update();
  });
  turning_->start();
}

QFont SectionHeaderButton::titleFont() const {
  // As the titles of the other cards.
  QFont font = this->font();
  font.setPointSizeF(font.pointSizeF() * 1.15);
  font.setWeight(QFont::DemiBold);
  return font;
}

// The fixed parts add up to 80 (8 + 20 + 10 + 10 + 24 + 8), and the title's width comes on top. As
// the minimum hint is the same, eliding sets in only when the header is forced narrower.
QSize SectionHeaderButton::sizeHint() const {
  const int textWidth = QFontMetrics(titleFont()).horizontalAdvance(text());
  return QSize(kPadding + kIconSize + kGap + textWidth + kGap + kChevronSize + kPadding, kHeight);
}

void SectionHeaderButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& scheme = colorSchemeOf(this);
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  // Material's state layers: on-surface at 8 % on hover, 12 % pressed.
  const double wash = isDown() ? 0.12 : hovered_ ? 0.08 : 0.0;
  if (wash > 0 && isEnabled()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(schemeColor(scheme.onSurface, wash));
    painter.drawRoundedRect(box, 8, 8);
  }
  const double middle = height() / 2.0;
  paintMaterialIcon(painter, icon_, QRectF(kPadding, middle - kIconSize / 2.0, kIconSize, kIconSize),
                    schemeColor(scheme.primary));
  painter.setFont(titleFont());
  painter.setPen(schemeColor(scheme.onSurface));
  const int textLeft = kPadding + kIconSize + kGap;
  // At a width of 300 the title starts at 38 and gets 300 - 38 - 24 - 8 - 10 = 220.
  const QRect textBox(textLeft, 0, width() - textLeft - kChevronSize - kPadding - kGap, height());
  painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(painter.font()).elidedText(text(), Qt::ElideRight, textBox.width()));
  // The origin moves to the chevron's centre so that it turns in place. This comes last, because
  // whatever is painted afterwards is moved and turned too.
  painter.translate(width() - kPadding - kChevronSize / 2.0, middle);
  painter.rotate(180.0 * turn_);
  paintMaterialIcon(painter, MaterialIcon::expandMore,
                    QRectF(-kChevronSize / 2.0, -kChevronSize / 2.0, kChevronSize, kChevronSize),
                    schemeColor(scheme.onSurfaceVariant));
}

void SectionHeaderButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void SectionHeaderButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

// A held key clicks once; its repeats go to the base class.
void SectionHeaderButton::keyPressEvent(QKeyEvent* event) {
  // Enter as well as Space, as a list row would.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

}  // namespace zandel
