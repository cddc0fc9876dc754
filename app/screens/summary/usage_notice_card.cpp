/*
 * Builds a notice card with a title, a wrapped text and two buttons, and paints its rounded
 * background. The card takes no action on an answer: it forwards each button's click as its own
 * signal, and whoever listens decides what follows, including removing the card. Texts and fonts
 * are set once in the constructor, whereas the background colour is read at each paint.
 */
#include "screens/summary/usage_notice_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/app_localizations_ext.h"
#include "services/app_info/package_info.h"
#include "widgets/text_styles.h"
#include "widgets/widget_colors.h"
#include "zandel_ui_kit/icon_view.h"

namespace zandel {

namespace {}

UsageNoticeCard::UsageNoticeCard(QWidget* parent) : QWidget(parent) {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  setObjectName(QStringLiteral("summary.usageNotice"));
  setAccessibleName(l10n.usageNoticeTitle());

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 14, 12, 8);
  column->setSpacing(6);
  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  // The icon is given a colour role of the scheme, not a fixed colour.
  header->addWidget(new IconView(MaterialIcon::info, &ColorScheme::primary, 20, this));
  auto* title = new QLabel(l10n.usageNoticeTitle(), this);
  title->setFont(textStyleFont(TextStyle::titleSmall, font()));
  header->addWidget(title, 1);
  column->addLayout(header);
  auto* body = new QLabel(l10n.usageNoticeBody(kAppName), this);
  body->setObjectName(QStringLiteral("summary.usageNoticeBody"));
  body->setFont(textStyleFont(TextStyle::bodySmall, font()));
  // Without wrapping, the long text would force the card to the width of a single line.
  body->setWordWrap(true);
  column->addWidget(body);
  auto* buttons = new QHBoxLayout;
  // The stretch in front pushes both buttons to the right edge.
  buttons->addStretch();
  auto* turnOff = new QPushButton(l10n.usageNoticeTurnOff(), this);
  turnOff->setObjectName(QStringLiteral("summary.usageNoticeTurnOff"));
  turnOff->setFlat(true);
  auto* ok = new QPushButton(l10n.commonOk(), this);
  ok->setObjectName(QStringLiteral("summary.usageNoticeOk"));
  ok->setFlat(true);
  buttons->addWidget(turnOff);
  buttons->addWidget(ok);
  column->addLayout(buttons);
  connect(turnOff, &QPushButton::clicked, this, &UsageNoticeCard::turnOffClicked);
  connect(ok, &QPushButton::clicked, this, &UsageNoticeCard::okClicked);
}

void UsageNoticeCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Looked up on each paint, so a repaint after a theme change uses the new surface colour.
  const ColorScheme& scheme = colorSchemeOf(this);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(scheme.surfaceContainerLow));
  painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

}  // namespace zandel
