/*
 * Builds and paints the small pills and key caps of the swipe review. The two badges fill their
 * own rounded shape and then let QLabel draw the text over it, with colours taken by role from the
 * colour scheme. They let mouse input through, while the details chip takes it and sends both
 * clicks and keys to one callback.
 */
#include "screens/swipe/swipe_widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "l10n/app_localizations_ext.h"
#include "widgets/widget_colors.h"
#include "zandel_ui_kit/accessible_role.h"
#include "zandel_ui_kit/focus_ring.h"
#include "zandel_ui_kit/icon_view.h"
#include "zandel_ui_kit/material_icon.h"

namespace zandel {

Keycap::Keycap(const QString& label, QWidget* parent) : QLabel(label, parent) {
  setObjectName(QStringLiteral("swipe.keycap"));
  setAlignment(Qt::AlignCenter);
  QFont f = font();
  // Scales the inherited size, so 10 pt becomes 8 pt. This relies on a font set in points; Qt
  // reports -1 for one set in pixels.
  f.setPointSizeF(f.pointSizeF() * 0.8);
  f.setWeight(QFont::DemiBold);
  setFont(f);
  // Keeps a cap with a narrow letter such as "I" from shrinking to a sliver.
  setMinimumWidth(22);
  setContentsMargins(5, 1, 5, 1);
  setThemedStyleSheet(this, [](const ColorScheme& c) {
    return QStringLiteral("QLabel { border: 1px solid %1; border-radius: 4px; background: %2; color: %3; }")
        .arg(cssColor(c.outline), cssColor(c.surface), cssColor(c.onSurface));
  });
}

ProgressBadge::ProgressBadge(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setAlignment(Qt::AlignCenter);
  setContentsMargins(10, 4, 10, 4);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setThemedColor(this, QPalette::WindowText, &ColorScheme::onPhoto);
}

// The fill goes first, so that the text lands on top of it. The painter has to end before the base
// class runs, since QLabel opens its own painter on the same widget.
void ProgressBadge::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(schemeColor(colorSchemeOf(this).scrim, 140 / 255.0));
  painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
  painter.end();
  QLabel::paintEvent(event);
}

namespace {
// The left margin and the painted star both build on this side: the star spans 10 to 26 px and the
// text starts at 30. The 10 is written in both places and must change in both.
constexpr int kBadgeStar = 16;
}  // namespace

KeeperBadge::KeeperBadge(const QString& label, QWidget* parent) : QLabel(label, parent) {
  setAlignment(Qt::AlignCenter);
  // Room for the star in front of the label.
  setContentsMargins(10 + kBadgeStar + 4, 4, 12, 4);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setThemedColor(this, QPalette::WindowText, &ColorScheme::suggestedInk);
  QFont f = font();
  f.setWeight(QFont::DemiBold);
  setFont(f);
}

void KeeperBadge::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const ColorScheme& scheme = colorSchemeOf(this);
  painter.setBrush(schemeColor(scheme.onPhoto));
  painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
  paintMaterialIcon(painter, MaterialIcon::starFilled,
                    QRectF(10, (height() - kBadgeStar) / 2.0, kBadgeStar, kBadgeStar),
                    schemeColor(scheme.suggestedInk));
  painter.end();
  QLabel::paintEvent(event);
}

DetailsChip::DetailsChip(std::optional<QString> label, std::function<void()> onTap, QWidget* parent)
    : QFrame(parent), onTap_(std::move(onTap)) {
  setObjectName(QStringLiteral("swipe.photoDetails"));
  // A button for the keyboard and screen readers too.
  setAccessibleRole(this, QAccessible::Button);
  setToolTip(AppLocalizationsX::l10n().coachMarkPhotoDetailsTitle());
  setAccessibleName(toolTip());
  // Tab reaches the chip, but a click leaves the keyboard focus where it was.
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
  // The ring's radius below is half this height; change the two together.
  setFixedHeight(28);
  // A pill: the ring goes round its ends.
  FocusRing::setCornerRadius(this, 14);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 0, 6, 0);
  row->setSpacing(6);
  setThemedColor(this, QPalette::WindowText, &ColorScheme::onPhoto);
  row->addWidget(new IconView(MaterialIcon::info, &ColorScheme::onPhoto, 16, this));
  if (label) {
    auto* text = new QLabel(*label, this);
    QFont f = text->font();
    f.setPixelSize(12);
    text->setFont(f);
    row->addWidget(text);
  }
  row->addWidget(new Keycap(QStringLiteral("I"), this));
}

// Acts on release, and only inside the chip, so a press can be taken back by sliding off.
void DetailsChip::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

void DetailsChip::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Repeats of a held key go to the base class, so holding Space opens the details once.
  if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat()) {
    if (onTap_) onTap_();
    return;
  }
  QFrame::keyPressEvent(event);
}

void DetailsChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& scheme = colorSchemeOf(this);
  painter.setPen(QPen(schemeColor(scheme.onPhoto, 60 / 255.0), 1));
  painter.setBrush(schemeColor(scheme.scrim, 140 / 255.0));
  // The 1 px pen is centred on the outline; the half-pixel inset keeps the whole stroke inside the
  // widget.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
}

}  // namespace zandel
