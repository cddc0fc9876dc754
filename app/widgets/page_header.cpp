/*
 * Lays out a 56-pixel-high bar in which a back button sits left of a title that takes the
 * remaining width. The button's text comes from the localisations and is read again on a language
 * change, while the title belongs to the caller, who replaces it through setTitle().
 */
#include "widgets/page_header.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "l10n/app_localizations_ext.h"
#include "shell/app_navigator.h"
#include "widgets/accessible_text.h"
#include "zandel_ui_kit/material_icon.h"

namespace zandel {

PageHeader::PageHeader(const QString& title, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("page.header"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 8, 16, 8);
  layout->setSpacing(8);

  auto* back = new QToolButton(this);
  back->setObjectName(QStringLiteral("nav.back"));
  back->setAutoRaise(true);
  back->setIconSize(QSize(22, 22));
  back->setIcon(materialIcon(MaterialIcon::arrowBack, &ColorScheme::onSurface));
  setToolTipAndName(back, AppLocalizationsX::l10n().commonBack());
  back_ = back;
  // The navigator is looked up at the moment of the click, so the header can be built before it
  // sits in the page tree; if none is found, the click does nothing.
  connect(back, &QToolButton::clicked, this, [this] {
    if (AppNavigator* navigator = AppNavigator::of(this)) navigator->pop();
  });
  layout->addWidget(back);

  title_ = new QLabel(title, this);
  title_->setObjectName(QStringLiteral("page.title"));
  QFont font = title_->font();
  font.setPointSizeF(font.pointSizeF() * 1.5);
  title_->setFont(font);
  layout->addWidget(title_, 1);
  setFixedHeight(56);
}

void PageHeader::setTitle(const QString& title) { title_->setText(title); }

void PageHeader::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The title is left alone here because its text came from outside; the page has to pass a
  // translated one itself.
  if (event->type() == QEvent::LanguageChange) setToolTipAndName(back_, AppLocalizationsX::l10n().commonBack());
}

}  // namespace zandel
