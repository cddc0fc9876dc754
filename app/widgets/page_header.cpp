#include "widgets/page_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

#include "shell/app_navigator.h"

namespace zandel {

PageHeader::PageHeader(const QString& title, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("page.header"));
  layout_ = new QHBoxLayout(this);
  layout_->setContentsMargins(8, 8, 16, 8);
  layout_->setSpacing(8);

  auto* back = new QToolButton(this);
  back->setObjectName(QStringLiteral("nav.back"));
  back->setAccessibleName(QStringLiteral("nav.back"));
  back->setAutoRaise(true);
  back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  back->setIconSize(QSize(22, 22));
  connect(back, &QToolButton::clicked, this, [this] {
    if (AppNavigator* navigator = AppNavigator::of(this)) navigator->pop();
  });
  layout_->addWidget(back);

  title_ = new QLabel(title, this);
  title_->setObjectName(QStringLiteral("page.title"));
  QFont font = title_->font();
  font.setPointSizeF(font.pointSizeF() * 1.5);
  title_->setFont(font);
  layout_->addWidget(title_, 1);
  setFixedHeight(56);
}

void PageHeader::setTitle(const QString& title) { title_->setText(title); }

void PageHeader::addTrailing(QWidget* widget) { layout_->addWidget(widget); }

}  // namespace zandel
