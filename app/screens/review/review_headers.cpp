/*
 * Builds the widgets that head the review's list and its groups, plus the message shown when there
 * is nothing to list. The controls hold no review data: they report clicks through signals and
 * show what their setters are given, so the owner has to answer a signal with a setter call before
 * the display changes. The list header stacks or pairs the sort and grouping controls by width,
 * and it, like the group header, places its children by hand in its resize handler. The empty
 * state leaves a gap in its layout and paints an icon into it.
 */
#include "screens/review/review_headers.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include "l10n/app_localizations_ext.h"
#include "widgets/coach_marks/coach_mark_anchor.h"
#include "widgets/widget_colors.h"
#include "zandel_ui_kit/focus_ring.h"
#include "zandel_ui_kit/material_icon.h"

namespace zandel {
namespace {

QString modeLabel(ReviewSortMode mode) {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  switch (mode) {
    case ReviewSortMode::date:
      return l10n.reviewScreenSortDate();
    case ReviewSortMode::potentialSpaceSavings:
      return l10n.reviewScreenSortSpaceSavings();
    case ReviewSortMode::groupSize:
      return l10n.reviewScreenSortGroupSize();
    case ReviewSortMode::similarity:
      return l10n.reviewScreenSortSimilarity();
  }
  // Reached only by a value outside the enumerators; with no default case, compilers can warn when
  // a new mode lacks a label.
  return {};
}

}  // namespace

SortModeHeader::SortModeHeader(bool allowSimilarity, QWidget* parent)
    : QWidget(parent),
      allowSimilarity_(allowSimilarity),
      sort_(new QToolButton(this)),
      direction_(new QToolButton(this)) {
  sort_->setObjectName(QStringLiteral("review.sort"));
  direction_->setObjectName(QStringLiteral("review.sortDirection"));
  direction_->setProperty("key", QStringLiteral("reviewSortDirectionToggle"));
  sort_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // A click opens the menu at once, so the choice arrives through the menu's actions and not
  // through the button's own click.
  sort_->setPopupMode(QToolButton::InstantPopup);
  sort_->setAutoRaise(true);
  // As high as both radii of an end, or its hover wash has square corners.
  sort_->setMinimumHeight(36);
  // A style sheet keeps the colours it was given: this one names them and is
  // made again when the theme switches.
  setThemedStyleSheet(sort_, [](const ColorScheme& c) {
    return QStringLiteral(
               "QToolButton { color: %1; border: none; padding: 6px 8px; border-radius: 18px; }"
               "QToolButton:hover { background: %2; }"
               "QToolButton::menu-indicator { image: none; width: 0px; }")
        .arg(cssColor(c.primary), cssColor(c.primary, 0.08));
  });
  direction_->setAutoRaise(true);
  auto* menu = new QMenu(sort_);
  sort_->setMenu(menu);
  // The entries are made afresh at each opening, so labels follow the current language and the
  // check mark follows mode_. Clearing first deletes the old actions, which the menu owns, and
  // their connections go with them.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    menu->clear();
    std::vector<ReviewSortMode> modes{ReviewSortMode::date, ReviewSortMode::potentialSpaceSavings,
                                      ReviewSortMode::groupSize};
    if (allowSimilarity_) modes.push_back(ReviewSortMode::similarity);
    for (ReviewSortMode m : modes) {
      QAction* action = menu->addAction(modeLabel(m));
      action->setObjectName(QStringLiteral("review.sort.") + enumName(m));
      action->setCheckable(true);
      action->setChecked(m == mode_);
      // Only asks for the mode: mode_ and the button text stay as they are until setMode is
      // called. Picking the entry already checked emits too.
      connect(action, &QAction::triggered, this, [this, m] { emit modeChanged(m); });
    }
  });
  connect(direction_, &QToolButton::clicked, this, &SortModeHeader::directionToggled);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  row->addWidget(sort_);
  row->addWidget(direction_);
  // Needs both buttons to exist, and gives them their first text and icons, with the arrow
  // pointing down.
  setMode(mode_, false);
}

// Emits nothing, so it can be called from a handler of modeChanged without a loop. The direction
// is not stored, only shown, so each call must pass it.
void SortModeHeader::setMode(ReviewSortMode mode, bool ascending) {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  mode_ = mode;
  sort_->setText(modeLabel(mode) + QStringLiteral("  ▾"));
  sort_->setIcon(materialIcon(MaterialIcon::sort, &ColorScheme::primary));
  sort_->setToolTip(l10n.reviewScreenSortTooltip());
  sort_->setAccessibleName(modeLabel(mode));
  direction_->setIcon(
      materialIcon(ascending ? MaterialIcon::arrowUpward : MaterialIcon::arrowDownward, &ColorScheme::primary));
  direction_->setToolTip(ascending ? l10n.reviewScreenSortAscendingTooltip()
                                   : l10n.reviewScreenSortDescendingTooltip());
  direction_->setAccessibleName(direction_->toolTip());
}

GroupingButton::GroupingButton(QWidget* parent)
    : QWidget(parent), button_(new QPushButton(this)), strip_(new QProgressBar(this)) {
  button_->setObjectName(QStringLiteral("review.grouping"));
  strip_->setObjectName(QStringLiteral("review.groupingProgress"));
  // An equal minimum and maximum put the bar in its busy look, without a percentage.
  strip_->setRange(0, 0);
  strip_->setTextVisible(false);
  strip_->setFixedHeight(3);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(button_);
  column->addWidget(strip_);
  button_->setCursor(Qt::PointingHandCursor);
  // Same radius as the border in the style sheet below, so the ring follows the button's corners;
  // change both together.
  FocusRing::setCornerRadius(button_, 12);
  button_->setIcon(materialIcon(MaterialIcon::tune, &ColorScheme::primary));
  setThemedStyleSheet(button_, [](const ColorScheme& c) {
    return QStringLiteral(
               "QPushButton { text-align: left; padding: 6px 12px; color: %1; background: %2;"
               " border: 1px solid %3; border-radius: 12px; }"
               "QPushButton:hover { background: %4; }")
        .arg(cssColor(c.onSurface), cssColor(c.surfaceContainerLow), cssColor(c.outlineVariant),
             cssColor(stateLayer(c.surfaceContainerLow, c.onSurface, 0.08)));
  });
  connect(button_, &QPushButton::clicked, this, &GroupingButton::pressed);
  new CoachMarkAnchor(CoachMarkId::sensitivitySlider, this);
}

void GroupingButton::setState(const QString& label, int groupCount, bool busy) {
  button_->setText(AppLocalizationsX::l10n().reviewScreenGroupingButton(label, groupCount) + QStringLiteral("  ›"));
  // Hidden but kept in the layout, so the header does not jump.
  QSizePolicy keep = strip_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  strip_->setSizePolicy(keep);
  strip_->setVisible(busy);
}

// Takes both controls over as children. The grouping control may be null, and then the sort
// control has the header to itself.
ListHeader::ListHeader(SortModeHeader* sort, GroupingButton* grouping, QWidget* parent)
    : QWidget(parent), sort_(sort), grouping_(grouping) {
  setObjectName(QStringLiteral("review.listHeader"));
  sort_->setParent(this);
  if (grouping_) grouping_->setParent(this);
}

// Must agree with the geometry in resizeEvent, as each height is the lowest child's bottom edge
// plus a margin of 4: 4 + 36 + 4 = 44 for sort alone, 4 + 44 + 4 = 52 side by side, 56 + 40 + 4 =
// 100 stacked.
int ListHeader::heightAt(int width) const {
  if (!grouping_) return 44;
  return width >= kWideFrom ? 52 : 100;
}

void ListHeader::resizeEvent(QResizeEvent*) {
  const int w = width();
  if (!grouping_) {
    sort_->setGeometry(0, 4, w, 36);
    return;
  }
  if (w >= kWideFrom) {
    grouping_->setGeometry(0, 4, w / 2, 44);
    // Taking the rest instead of a second half keeps an odd width filled: 901 splits into 450 and
    // 451.
    sort_->setGeometry(w / 2, 4, w - w / 2, 40);
  } else {
    grouping_->setGeometry(0, 4, w, 44);
    sort_->setGeometry(0, 56, w, 40);
  }
}

GroupHeader::GroupHeader(QWidget* parent) : QWidget(parent), title_(new QLabel(this)), accept_(new QToolButton(this)) {
  setObjectName(QStringLiteral("review.groupHeader"));
  title_->setObjectName(QStringLiteral("review.groupTitle"));
  QFont f = title_->font();
  f.setPointSizeF(f.pointSizeF() * 1.1);
  f.setWeight(QFont::DemiBold);
  title_->setFont(f);
  accept_->setObjectName(QStringLiteral("review.acceptSuggestedKeeper"));
  new CoachMarkAnchor(CoachMarkId::acceptSuggestedKeeper, accept_);
  accept_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  accept_->setAutoRaise(true);
  accept_->setIcon(materialIcon(MaterialIcon::starFilled, &ColorScheme::suggested));
  connect(accept_, &QToolButton::clicked, this, &GroupHeader::acceptSuggestionRequested);
}

// Sets everything that differs between groups, so one header can be bound again and again. The
// button may take 60% of screenWidth: at 400 that is 240, of which 40 is held back for icon and
// padding, leaving 200 for the elided label. The text never gets less than 40, and the tooltip
// carries the full label.
void GroupHeader::bind(const QString& title, int suggestedCount, int screenWidth) {
  title_->setText(title);
  accept_->setVisible(suggestedCount > 0);
  maxAcceptWidth_ = static_cast<int>(screenWidth * 0.6);
  const QString label = AppLocalizationsX::l10n().reviewScreenAcceptSuggestedKeeper(suggestedCount);
  accept_->setText(accept_->fontMetrics().elidedText(label, Qt::ElideRight, std::max(40, maxAcceptWidth_ - 40)));
  accept_->setToolTip(label);
  // New text changes the size hints but not this widget's size, so Qt would send no resize event;
  // the handler ignores its argument, which makes null fine here.
  resizeEvent(nullptr);
}

void GroupHeader::resizeEvent(QResizeEvent*) {
  const int titleWidth = std::min(width(), title_->sizeHint().width());
  title_->setGeometry(0, 0, titleWidth, height());
  const int acceptWidth = std::min(maxAcceptWidth_, accept_->sizeHint().width());
  // The button follows the title by 12 but shifts left to stay inside the header. With width 400
  // and a button of 200, a title of 150 puts it at 162, while one of 250 would give 262 and is
  // held at 200. The inner max keeps x from going negative in a narrow header.
  accept_->setGeometry(std::min(titleWidth + 12, std::max(0, width() - acceptWidth)), (height() - 32) / 2, acceptWidth,
                       32);
}

EmptyReviewState::EmptyReviewState(QWidget* parent) : QWidget(parent), text_(new QLabel(this)) {
  setObjectName(QStringLiteral("review.empty"));
  text_->setAlignment(Qt::AlignCenter);
  text_->setWordWrap(true);
  QFont f = text_->font();
  f.setPointSizeF(f.pointSizeF() * 1.15);
  text_->setFont(f);
  auto* column = new QVBoxLayout(this);
  column->addStretch(1);
  // Room for the icon that paintEvent draws: 64 for the icon and 8 between it and the text. The
  // same 72 is subtracted there, so the two must change together.
  column->addSpacing(72);
  column->addWidget(text_);
  column->addStretch(1);
}

void EmptyReviewState::setText(const QString& text) { text_->setText(text); }

void EmptyReviewState::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Measured from the label's laid-out position, so the icon moves with the text when wrapping or
  // resizing shifts it.
  const double top = text_->y() - 72;
  paintMaterialIcon(p, MaterialIcon::checkCircleFilled, QRectF(width() / 2.0 - 32, top, 64, 64),
                    schemeColor(colorSchemeOf(this).keepFrame));
}

}  // namespace zandel
