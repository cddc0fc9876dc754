/*
 * Builds two bars that turn button clicks into signals, one for pending deletions and one for a
 * selection. The pending bar's setters store a value and call refresh, which rebuilds texts,
 * tooltips, button style and enabled state from the stored fields. The batch bar stores only the
 * narrow flag; its count and its enabled state go straight to the widgets, and its refresh leaves
 * both alone. Both bars paint their own background through one shared helper.
 */
#include "screens/review/review_bars.h"

#include <QHBoxLayout>
#include <QPainter>

#include "l10n/app_localizations_ext.h"
#include "widgets/widget_colors.h"
#include "zandel_ui_kit/material_icon.h"

namespace zandel {
namespace {

// QColor::lighter multiplies the brightness, so a dark colour needs the larger factor to stand
// out: a value of 40 becomes 50 at 125 but only 41 at 103. The line along the top edge is drawn
// last, or the fill would cover it.
void paintRaisedBar(QWidget* bar) {
  QPainter p(bar);
  const QPalette& pal = bar->palette();
  p.fillRect(bar->rect(),
             pal.color(QPalette::Window).lighter(bar->palette().color(QPalette::Window).lightness() > 128 ? 103 : 125));
  p.setPen(pal.color(QPalette::Mid));
  p.drawLine(0, 0, bar->width(), 0);
}

void styleFilled(QToolButton* b) {
  b->setAutoRaise(false);
  // As high as both radii of an end, or the sheet draws square corners.
  b->setMinimumHeight(36);
  setThemedStyleSheet(b, [](const ColorScheme& scheme) {
    // The first rule matches the button in every state, so without the disabled rule a disabled
    // button would keep its full colours.
    return QStringLiteral(
               "QToolButton { background: %1; color: %2; border: none; border-radius: 18px; padding: 6px 14px; }"
               "QToolButton:disabled { background: %3; color: %4; }")
        .arg(cssColor(scheme.primary), cssColor(scheme.onPrimary), cssColor(scheme.onSurface, 0.12),
             cssColor(scheme.onSurface, 0.38));
  });
}

}  // namespace

PendingCommitBar::PendingCommitBar(QWidget* parent)
    : QWidget(parent), summary_(new QLabel(this)), clear_(new QToolButton(this)), commit_(new QToolButton(this)) {
  setObjectName(QStringLiteral("review.pendingCommitBar"));
  summary_->setObjectName(QStringLiteral("review.pendingSummary"));
  clear_->setObjectName(QStringLiteral("review.clearPending"));
  commit_->setObjectName(QStringLiteral("review.reviewAndCommit"));
  // With Ignored, the text's length does not count towards the label's minimum width. Otherwise
  // the bar could not shrink below the text now shown, and refresh would have no reason to elide
  // it.
  summary_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  QFont f = summary_->font();
  f.setPointSizeF(f.pointSizeF() * 1.1);
  f.setWeight(QFont::DemiBold);
  summary_->setFont(f);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 8, 12, 8);
  row->addWidget(summary_, 1);
  row->addWidget(clear_);
  row->addWidget(commit_);
  styleFilled(commit_);
  clear_->setAutoRaise(true);
  clear_->setIcon(materialIcon(MaterialIcon::clearAll, &ColorScheme::primary));
  commit_->setIcon(materialIcon(MaterialIcon::checklist, &ColorScheme::onPrimary));
  connect(clear_, &QToolButton::clicked, this, &PendingCommitBar::clearAll);
  connect(commit_, &QToolButton::clicked, this, &PendingCommitBar::reviewAndCommit);
  setMinimumHeight(60);
  // Runs last because it touches all three widgets. The label has not been laid out yet, so this
  // elision is provisional and resizeEvent repeats it.
  refresh();
}

void PendingCommitBar::setCount(int count) {
  count_ = count;
  refresh();
}

void PendingCommitBar::setActionsAllowed(bool allowed) {
  allowed_ = allowed;
  refresh();
}

void PendingCommitBar::setNarrow(bool narrow) {
  narrow_ = narrow;
  refresh();
}

// Reads count_, allowed_ and narrow_ together, so the setters can be called in any order and as
// often as needed.
void PendingCommitBar::refresh() {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  const QString summary = l10n.reviewScreenPendingDeleteSummary(count_);
  // The floor of 40 pixels leaves room for some text when the label is almost without width. What
  // gets cut stays readable in the tooltip, which holds the full summary.
  summary_->setText(summary_->fontMetrics().elidedText(summary, Qt::ElideRight, std::max(40, summary_->width())));
  summary_->setToolTip(summary);
  clear_->setText(l10n.commonClear());
  // A button reads "&" as a mnemonic marker.
  commit_->setText(QString(l10n.reviewScreenReviewAndCommitButton()).replace(u'&', QStringLiteral("&&")));
  // The texts are set in both layouts, but the narrow style hides them, so only there does the
  // tooltip have to name the button.
  clear_->setToolTip(narrow_ ? l10n.commonClear() : QString());
  commit_->setToolTip(narrow_ ? l10n.reviewScreenReviewAndCommitButton() : QString());
  clear_->setAccessibleName(l10n.commonClear());
  // Takes the text with its single "&"; the doubling above is for the button's label alone.
  commit_->setAccessibleName(l10n.reviewScreenReviewAndCommitButton());
  const Qt::ToolButtonStyle style = narrow_ ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon;
  clear_->setToolButtonStyle(style);
  commit_->setToolButtonStyle(style);
  // Both buttons need something pending and permission to act: a count of 3 with allowed_ false
  // still shows the summary, but neither button can be clicked.
  const bool enabled = count_ != 0 && allowed_;
  clear_->setEnabled(enabled);
  commit_->setEnabled(enabled);
}

void PendingCommitBar::paintEvent(QPaintEvent*) { paintRaisedBar(this); }

void PendingCommitBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The elision depends on the label's width, so it is made again from the full summary; eliding
  // the text already shown could never bring back cut words when the bar grows.
  refresh();
}

BatchActionBar::BatchActionBar(QWidget* parent)
    : QWidget(parent),
      count_(new QLabel(this)),
      keep_(new QToolButton(this)),
      delete_(new QToolButton(this)),
      clear_(new QToolButton(this)) {
  setObjectName(QStringLiteral("review.batchBar"));
  count_->setObjectName(QStringLiteral("review.selectedCount"));
  keep_->setObjectName(QStringLiteral("review.selectionKeep"));
  delete_->setObjectName(QStringLiteral("review.selectionDelete"));
  clear_->setObjectName(QStringLiteral("review.selectionClear"));
  // The count takes whatever width the buttons leave and never forces the bar wider.
  count_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  QFont f = count_->font();
  f.setPointSizeF(f.pointSizeF() * 1.1);
  f.setWeight(QFont::DemiBold);
  count_->setFont(f);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 8, 12, 8);
  row->addWidget(count_, 1);
  row->addWidget(keep_);
  row->addWidget(delete_);
  row->addWidget(clear_);
  for (QToolButton* b : {keep_, delete_, clear_}) b->setAutoRaise(true);
  setThemedColor(delete_, QPalette::ButtonText, &ColorScheme::deleteAccent);
  keep_->setIcon(materialIcon(MaterialIcon::checkCircle, &ColorScheme::keepFrame));
  delete_->setIcon(materialIcon(MaterialIcon::deleteOutline, &ColorScheme::deleteAccent));
  clear_->setIcon(materialIcon(MaterialIcon::close, &ColorScheme::primary));
  connect(keep_, &QToolButton::clicked, this, &BatchActionBar::keep);
  connect(delete_, &QToolButton::clicked, this, &BatchActionBar::remove);
  connect(clear_, &QToolButton::clicked, this, &BatchActionBar::clear);
  setMinimumHeight(60);
  // Sets no count and no enabled state: the label stays empty until setCount, and the buttons stay
  // enabled, as Qt creates them, until setActionsAllowed(false).
  refresh();
}

void BatchActionBar::setCount(int count) {
  count_->setText(AppLocalizationsX::l10n().reviewScreenSelectedCount(count));
}

// The clear button is left out, so a selection can still be dropped while keep and delete are
// blocked.
void BatchActionBar::setActionsAllowed(bool allowed) {
  keep_->setEnabled(allowed);
  delete_->setEnabled(allowed);
}

void BatchActionBar::setNarrow(bool narrow) {
  narrow_ = narrow;
  refresh();
}

// The clear button never gets a text, only its icon, so its tooltip is set in the wide layout too
// and its style is not switched.
void BatchActionBar::refresh() {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  keep_->setText(l10n.photoCardKeep());
  delete_->setText(l10n.photoCardDeleteTooltipMark());
  keep_->setToolTip(narrow_ ? l10n.photoCardKeep() : QString());
  delete_->setToolTip(narrow_ ? l10n.photoCardDeleteTooltipMark() : QString());
  keep_->setAccessibleName(l10n.photoCardKeep());
  delete_->setAccessibleName(l10n.photoCardDeleteTooltipMark());
  clear_->setToolTip(l10n.reviewScreenClearSelectionTooltip());
  clear_->setAccessibleName(l10n.reviewScreenClearSelectionTooltip());
  const Qt::ToolButtonStyle style = narrow_ ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon;
  keep_->setToolButtonStyle(style);
  delete_->setToolButtonStyle(style);
}

void BatchActionBar::paintEvent(QPaintEvent*) { paintRaisedBar(this); }

}  // namespace zandel
