#include "widgets/page_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "shell/app_navigator.h"
#include "zandel_ui_kit/material_icon.h"

namespace zandel {

PageHeader::PageHeader(const QString& title, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("page.header"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 8, 16, 8);
  layout->setSpacing(8);

  auto* back = new QToolButton(this);
  back->setObjectName(QStringLiteral("nav.back"));
  back->setAccessibleName(QStringLiteral("nav.back"));
  back->setAutoRaise(true);
  back->setIconSize(QSize(22, 22));
  back->setIcon(materialIcon(MaterialIcon::arrowBack, &ColorScheme::onSurface));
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

}  // namespace zandel
