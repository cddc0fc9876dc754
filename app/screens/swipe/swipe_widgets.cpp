#include "screens/swipe/swipe_widgets.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "l10n/app_localizations_ext.h"

namespace zandel {

Keycap::Keycap(const QString& label, QWidget* parent) : QLabel(label, parent) {
  setObjectName(QStringLiteral("swipe.keycap"));
  setAlignment(Qt::AlignCenter);
  QFont f = font();
  f.setPointSizeF(f.pointSizeF() * 0.8);
  f.setWeight(QFont::DemiBold);
  setFont(f);
  setMinimumWidth(22);
  setContentsMargins(5, 1, 5, 1);
  setStyleSheet(
      QStringLiteral("QLabel { border: 1px solid palette(mid); border-radius: 4px; "
                     "background: palette(base); color: palette(text); }"));
}

ProgressBadge::ProgressBadge(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setAlignment(Qt::AlignCenter);
  setContentsMargins(10, 4, 10, 4);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, Qt::white);
  setPalette(p);
}

void ProgressBadge::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 140));
  painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
  painter.end();
  QLabel::paintEvent(event);
}

KeeperBadge::KeeperBadge(const QString& label, QWidget* parent) : QLabel(QStringLiteral("★ ") + label, parent) {
  setAlignment(Qt::AlignCenter);
  setContentsMargins(10, 4, 12, 4);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, QColor(0xFFB26A00));
  setPalette(p);
  QFont f = font();
  f.setWeight(QFont::DemiBold);
  setFont(f);
}

void KeeperBadge::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
  painter.end();
  QLabel::paintEvent(event);
}

DetailsChip::DetailsChip(std::optional<QString> label, std::function<void()> onTap, QWidget* parent)
    : QFrame(parent), onTap_(std::move(onTap)) {
  setObjectName(QStringLiteral("swipe.photoDetails"));
  setToolTip(AppLocalizationsX::l10n().coachMarkPhotoDetailsTitle());
  setAccessibleName(toolTip());
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(28);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 0, 6, 0);
  row->setSpacing(6);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, Qt::white);
  setPalette(p);
  // The info-outline icon, drawn: not every font has the glyph.
  const int iconSize = 16;
  QPixmap glyph(iconSize * 2, iconSize * 2);
  glyph.setDevicePixelRatio(2);
  glyph.fill(Qt::transparent);
  {
    QPainter painter(&glyph);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawEllipse(QRectF(1.5, 1.5, iconSize - 3, iconSize - 3));
    painter.drawLine(QPointF(iconSize / 2.0, iconSize * 0.45), QPointF(iconSize / 2.0, iconSize * 0.72));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(iconSize / 2.0, iconSize * 0.3), 0.9, 0.9);
  }
  auto* icon = new QLabel(this);
  icon->setPixmap(glyph);
  row->addWidget(icon);
  if (label) {
    auto* text = new QLabel(*label, this);
    QFont f = text->font();
    f.setPixelSize(12);
    text->setFont(f);
    row->addWidget(text);
  }
  row->addWidget(new Keycap(QStringLiteral("I"), this));
}

void DetailsChip::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

void DetailsChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(255, 255, 255, 60), 1));
  painter.setBrush(QColor(0, 0, 0, 140));
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
}

}  // namespace zandel
