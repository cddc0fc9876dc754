/*
 * Builds the review page: a title row, a strip of tabs with a grid for each, and a bottom bar that
 * follows the selection. ReviewState holds the data and decisions; clicks go to it, and its
 * signals come back to refresh the tabs, the chrome or the bottom bar. Tab buttons, grids and
 * headers are torn down and rebuilt together when the tab set changes. Dialogs, the swipe review,
 * the commit screen and the settings run as detached coroutines, which may outlive the screen and
 * therefore check guarded pointers before touching it after a wait.
 */
#include "screens/review/review_screen.h"

#include <QCoro/QCoroSignal>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "l10n/app_localizations_ext.h"
#include "screens/review/review_bars.h"
#include "screens/review/review_dialogs.h"
#include "screens/review/review_grid_view.h"
#include "screens/review/review_headers.h"
#include "screens/review/review_sort.h"
#include "screens/trash/trash_screen.h"
#include "services/core/async.h"
#include "services/core/signal_wait.h"
#include "services/diagnostics/session_breadcrumb.h"
#include "shell/app_navigator.h"
#include "shell/dialogs.h"
#include "shell/message_area.h"
#include "usage_counters/src/usage.h"
#include "widgets/accessible_text.h"
#include "widgets/coach_marks/coach_mark_anchor.h"
#include "widgets/trash_icon_button.h"
#include "widgets/widget_colors.h"
#include "zandel_ui_kit/accessible_role.h"
#include "zandel_ui_kit/focus_ring.h"
#include "zandel_ui_kit/material_icon.h"

namespace zandel {
namespace {

// The switch has no default, so a compiler that checks enum switches can point out a new kind; the
// return after it only serves values outside the enum.
UsageCounter tabCounter(SwipeTabKind kind) {
  switch (kind) {
    case SwipeTabKind::exactDuplicates:
      return UsageCounter::tabExact;
    case SwipeTabKind::similar:
      return UsageCounter::tabSimilar;
    case SwipeTabKind::bursts:
      return UsageCounter::tabBursts;
    case SwipeTabKind::screenshots:
      return UsageCounter::tabScreenshots;
    case SwipeTabKind::lowQuality:
      return UsageCounter::tabQuality;
    case SwipeTabKind::everythingElse:
      return UsageCounter::tabOther;
  }
  return UsageCounter::tabExact;
}

// Takes the pointer away from the grids while a write runs; the scrim shows
// only when the write lasts, so a quick decision does not flash the screen.
class BusyCover : public QWidget {
 public:
  // Starts without the scrim: while the cover is visible it already takes the clicks, but paints
  // nothing until setScrim(true).
  explicit BusyCover(QWidget* parent) : QWidget(parent), spinner_(new QProgressBar(this)) {
    setObjectName(QStringLiteral("review.busy"));
    // Equal minimum and maximum make QProgressBar show a moving bar instead of a percentage.
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setFixedSize(120, 6);
    spinner_->hide();
  }
  void setScrim(bool on) {
    scrim_ = on;
    spinner_->setVisible(on);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!scrim_) return;
    QPainter p(this);
    // The scrim colour is laid on at 90/255, about 35 percent, so the photos stay visible beneath
    // it.
    p.fillRect(rect(), schemeColor(colorSchemeOf(this).scrim, 90 / 255.0));
  }
  // The numbers repeat the spinner's fixed size of 120 by 6 and must change with it. In a cover of
  // 800 by 600 it sits at (340, 297).
  void resizeEvent(QResizeEvent*) override { spinner_->move((width() - 120) / 2, (height() - 6) / 2); }

 private:
  QProgressBar* spinner_;
  bool scrim_ = false;
};

// The parameters are taken by value because the coroutine's frame must own them while the dialog
// is open; a reference could dangle by then.
QCoro::Task<std::optional<AcceptAllScope>> askScope(QPointer<QWidget> parent, AcceptAllCounts counts) {
  auto* dialog = new AcceptAllSuggestionsDialog(counts, parent);
  auto run = showDialog(dialog);
  const int result = co_await std::move(run);
  co_return AcceptAllSuggestionsDialog::scopeOf(result);
}

// Closing the dialog in any way other than accepting gives false. The optional in the return type
// is never left empty here.
QCoro::Task<std::optional<bool>> askClear(QPointer<QWidget> parent, int count) {
  auto* dialog = new ClearPendingDeletesDialog(count, parent);
  auto run = showDialog(dialog);
  const int result = co_await std::move(run);
  co_return result == QDialog::Accepted;
}

// The area is held by a guarded pointer and checked before use, and the setup is moved into the
// frame, so the caller's message need not live on.
QCoro::Task<> showOn(QPointer<MessageArea> area, MessageSetup setup) {
  if (!area) co_return;
  auto shown = area->show(std::move(setup));
  co_await std::move(shown);
}

}  // namespace

// Members are initialised in the order the class declares them, whatever the order written here.
// Since the pieces are parented to one another, appBar_ must be declared before titleRow_,
// titleRow_ before title_ and its neighbours, and body_ before stack_ and busyCover_.
ReviewScreen::ReviewScreen(ReviewScreenArgs args, ReviewScreenParts parts, QWidget* parent)
    : QWidget(parent),
      parts_(std::move(parts)),
      state_(new ReviewState(std::move(args), this, parts_.services, this)),
      appBar_(new QWidget(this)),
      titleRow_(new QWidget(appBar_)),
      title_(new QLabel(titleRow_)),
      acceptAll_(new QToolButton(titleRow_)),
      trashSlot_(new QWidget(titleRow_)),
      settings_(new QToolButton(titleRow_)),
      tabScroll_(new QScrollArea(appBar_)),
      tabBar_(new QWidget),
      tabButtons_(new QButtonGroup(this)),
      body_(new QWidget(this)),
      stack_(new QStackedWidget(body_)),
      busyCover_(new BusyCover(body_)),
      pendingBar_(new PendingCommitBar(this)),
      batchBar_(new BatchActionBar(this)) {
  setObjectName(QStringLiteral("review.screen"));
  spawnDetached(SessionBreadcrumb::instance().setPhase(SessionPhase::reviewing, QStringLiteral("review_opened")),
                QStringLiteral("review_breadcrumb"));
  Usage::count(UsageCounter::reviewOpened);

  // The two questions below are stored in the state and asked later, so they carry a guarded
  // pointer to the screen rather than a bare this.
  const QPointer<QWidget> self(this);
  state_->askAcceptAllScope = [self](AcceptAllCounts counts) { return askScope(self, counts); };
  state_->confirmClearAll = [self](int count) { return askClear(self, count); };

  // App bar: title and actions, then the tabs.
  appBar_->setObjectName(QStringLiteral("review.appBar"));
  appBar_->setAutoFillBackground(true);
  title_->setObjectName(QStringLiteral("review.title"));
  QFont titleFont = title_->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
  title_->setFont(titleFont);
  // With the Ignored policy the title's text sets no minimum width, so a long title gives way to
  // the buttons instead of forcing the window wider.
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  acceptAll_->setObjectName(QStringLiteral("review.acceptAll"));
  new CoachMarkAnchor(CoachMarkId::acceptAllSuggestions, acceptAll_);
  acceptAll_->setAutoRaise(true);
  acceptAll_->setIcon(materialIcon(MaterialIcon::autoFix, &ColorScheme::primary));
  setThemedColor(acceptAll_, QPalette::ButtonText, &ColorScheme::onSurfaceVariant);
  settings_->setObjectName(QStringLiteral("nav.settings"));
  settings_->setAutoRaise(true);
  // The app bars' one gear: on-surface, 24 pixels.
  settings_->setIconSize(QSize(24, 24));
  settings_->setFixedSize(40, 40);
  settings_->setIcon(materialIcon(MaterialIcon::settings, &ColorScheme::onSurface));
  trashSlot_->setLayout(new QHBoxLayout);
  trashSlot_->layout()->setContentsMargins(0, 0, 0, 0);
  auto* titleLayout = new QHBoxLayout(titleRow_);
  titleLayout->setContentsMargins(8, 0, 8, 0);
  // Back to the summary.
  back_ = new QToolButton(titleRow_);
  back_->setObjectName(QStringLiteral("nav.back"));
  back_->setAutoRaise(true);
  back_->setIconSize(QSize(22, 22));
  back_->setIcon(materialIcon(MaterialIcon::arrowBack, &ColorScheme::onSurface));
  // The navigator is looked up at the click, and without one the button does nothing.
  connect(back_, &QToolButton::clicked, this, [this] {
    if (AppNavigator* navigator = AppNavigator::of(this)) navigator->popPage(this);
  });
  titleLayout->addWidget(back_);
  titleLayout->addWidget(title_, 1);
  titleLayout->addWidget(acceptAll_);
  titleLayout->addWidget(trashSlot_);
  titleLayout->addWidget(settings_);
  titleRow_->setFixedHeight(kToolbarHeight);
  tabScroll_->setObjectName(QStringLiteral("review.tabBar"));
  // The scroll area takes ownership of tabBar_, which was created without a parent for this
  // reason.
  tabScroll_->setWidget(tabBar_);
  // Lets the strip grow to the full width of the scroll area when the tabs need less than that.
  tabScroll_->setWidgetResizable(true);
  tabScroll_->setFrameShape(QFrame::NoFrame);
  tabScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tabScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tabScroll_->setFixedHeight(44);
  // The tabs take the focus, not the strip that holds them.
  tabScroll_->setFocusPolicy(Qt::NoFocus);
  setAccessibleRole(tabBar_, QAccessible::PageTabList);
  tabBar_->setLayout(new QHBoxLayout);
  tabBar_->layout()->setContentsMargins(8, 0, 8, 0);
  tabBar_->layout()->setSpacing(0);
  tabButtons_->setExclusive(true);
  auto* appBarLayout = new QVBoxLayout(appBar_);
  appBarLayout->setContentsMargins(0, 0, 0, 0);
  appBarLayout->setSpacing(0);
  appBarLayout->addWidget(titleRow_);
  appBarLayout->addWidget(tabScroll_);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  root->addWidget(appBar_);
  // The body alone has a stretch factor, so it takes whatever height the app bar and the bottom
  // bar leave.
  root->addWidget(body_, 1);
  root->addWidget(pendingBar_);
  root->addWidget(batchBar_);
  batchBar_->hide();

  // The stack and the busy cover lie on top of each other and are in no layout; eventFilter sizes
  // both whenever body_ is resized.
  body_->installEventFilter(this);
  busyCover_->hide();
  busyScrimDelay_.setSingleShot(true);
  // The cover blocks clicks at once, but the scrim waits 150 ms. A write of 100 ms therefore shows
  // nothing, and one of 400 ms shows the scrim for about the last 250.
  busyScrimDelay_.setInterval(150);
  // Asks for the busy state again when the timer fires instead of trusting the state at its start.
  connect(&busyScrimDelay_, &QTimer::timeout, this,
          [this] { static_cast<BusyCover*>(busyCover_)->setScrim(state_->decisions().busy()); });

  connect(acceptAll_, &QToolButton::clicked, this,
          [this] { spawnDetached(state_->acceptAllSuggestions(), QStringLiteral("review_accept_all")); });
  connect(settings_, &QToolButton::clicked, this,
          [this] { spawnDetached(openSettings(), QStringLiteral("review_settings")); });
  connect(pendingBar_, &PendingCommitBar::reviewAndCommit, this,
          [this] { spawnDetached(openCommitScreen(), QStringLiteral("review_commit")); });
  connect(pendingBar_, &PendingCommitBar::clearAll, this,
          [this] { spawnDetached(state_->clearAllPendingDeletes(), QStringLiteral("review_clear_all")); });
  connect(batchBar_, &BatchActionBar::keep, this,
          [this] { spawnDetached(state_->applyToSelection(PhotoAction::keep), QStringLiteral("review_batch")); });
  connect(batchBar_, &BatchActionBar::remove, this,
          [this] { spawnDetached(state_->applyToSelection(PhotoAction::remove), QStringLiteral("review_batch")); });
  connect(batchBar_, &BatchActionBar::clear, this, [this] { state_->decisions().clearSelection(); });

  // The refreshes nest: refreshTabs ends in refreshChrome, which ends in refreshBottomBar. Each
  // signal is tied to the smallest one that covers what it changes, and only a new tab set
  // rebuilds the widgets.
  connect(state_, &ReviewState::contentChanged, this, &ReviewScreen::refreshTabs);
  connect(state_, &ReviewState::settingsChanged, this, &ReviewScreen::refreshChrome);
  connect(state_, &ReviewState::reclusteringChanged, this, &ReviewScreen::refreshChrome);
  connect(state_, &ReviewState::busyChanged, this, &ReviewScreen::refreshBottomBar);
  connect(state_, &ReviewState::tabSetChanged, this, &ReviewScreen::buildTabs);
  // The cover is touched only when the busy flag is part of the change; the bottom bar is
  // refreshed on every change, since counts and selection may have moved too.
  connect(&state_->decisions(), &ReviewDecisions::changed, this, [this](const ReviewChange& change) {
    if (change.busy) {
      const bool busy = state_->decisions().busy();
      busyCover_->setVisible(busy);
      busyCover_->raise();
      if (busy) {
        busyScrimDelay_.start();
      } else {
        // Without the stop, a timer started by a short write could still fire after the cover is
        // hidden.
        busyScrimDelay_.stop();
        static_cast<BusyCover*>(busyCover_)->setScrim(false);
      }
    }
    refreshBottomBar();
  });

  setTrashButton(new TrashIconButton(&TrashScreen::openOver));
  buildTabs();
  refreshChrome();
}

// state_ is a child object, deleted only later by the base class destructor, so its opening time
// can still be read here. Setting disposing_ first makes isShown answer false from now on.
ReviewScreen::~ReviewScreen() {
  disposing_ = true;
  Usage::duration(UsageBucket::reviewDuration,
                  std::chrono::milliseconds(state_->openedAt().msecsTo(QDateTime::currentDateTime())));
}

// The slot becomes the button's parent and so owns it.
void ReviewScreen::setTrashButton(QWidget* button) {
  trashSlot_->layout()->addWidget(button);
  button->setParent(trashSlot_);
}

// Replaces all tabs and grids rather than patching them, so that button ids, grids and the indexes
// captured in the click handlers agree with the state's tab set. Pointers to the old widgets must
// not be kept across a call.
void ReviewScreen::buildTabs() {
  for (QToolButton* tab : tabs_) {
    // deleteLater leaves the old button alive for a while, so it has to leave the group now;
    // otherwise its id would clash with that of the new button at the same index.
    tabButtons_->removeButton(tab);
    tab->deleteLater();
  }
  tabs_.clear();
  for (auto& [kind, grid] : grids_) {
    stack_->removeWidget(grid);
    grid->deleteLater();
  }
  grids_.clear();
  // Not every tab set has all of these tabs, so the pointers are cleared first and stay null for
  // kinds that are not built again. refreshChrome checks each one before use.
  exactSort_ = similarSort_ = burstSort_ = nullptr;
  grouping_ = nullptr;

  const ReviewTabs& tabs = state_->tabs();
  for (int i = 0; i < tabs.tabCount(); ++i) {
    const SwipeTabKind kind = *tabs.kindAt(i);
    auto* tab = new QToolButton(tabBar_);
    tab->setObjectName(tabObjectName(kind));
    tab->setCheckable(true);
    tab->setAutoRaise(true);
    FocusRing::setCornerRadius(tab, 8);
    setAccessibleRole(tab, QAccessible::PageTab);
    setThemedStyleSheet(tab, [](const ColorScheme& scheme) {
      return QStringLiteral(
                 "QToolButton { padding: 8px 14px; border: none; border-bottom: 3px solid transparent; color: %1; }"
                 "QToolButton:checked { border-bottom: 3px solid %2; color: %2; }")
          .arg(cssColor(scheme.onSurfaceVariant), cssColor(scheme.primary));
    });
    static_cast<QHBoxLayout*>(tabBar_->layout())->addWidget(tab);
    // The button's id is its tab index, which is how selectTab finds it again.
    tabButtons_->addButton(tab, i);
    tabs_.push_back(tab);
    // Only a click passes true and is counted as use of the tab; switches made by the code pass
    // false.
    connect(tab, &QToolButton::clicked, this, [this, i] { selectTab(i, true); });

    const auto sortHeader = [this](bool allowSimilarity) {
      auto* sort = new SortModeHeader(allowSimilarity);
      connect(sort, &SortModeHeader::modeChanged, state_, &ReviewState::onSortModeChanged);
      connect(sort, &SortModeHeader::directionToggled, state_, &ReviewState::onSortDirectionToggled);
      return sort;
    };
    ListHeader* header = nullptr;
    if (kind == SwipeTabKind::exactDuplicates) {
      exactSort_ = sortHeader(false);
      header = new ListHeader(exactSort_, nullptr);
    } else if (kind == SwipeTabKind::similar) {
      similarSort_ = sortHeader(true);
      grouping_ = new GroupingButton;
      header = new ListHeader(similarSort_, grouping_);
      connect(grouping_, &GroupingButton::pressed, this,
              [this] { spawnDetached(openGroupingSheet(), QStringLiteral("review_grouping")); });
    } else if (kind == SwipeTabKind::bursts) {
      burstSort_ = sortHeader(true);
      header = new ListHeader(burstSort_, nullptr);
    }
    auto* grid = new ReviewGridView(kind, state_, parts_.photoCards, header);
    // A new grid gets the last measured height right away, since a rebuild need not be followed by
    // a resize.
    grid->setTabHeight(tabHeight_);
    connect(grid, &ReviewGridView::openRequested, this, [this, kind](const PhotoDto& photo) {
      spawnDetached(openSwipeReview(photo.id, kind), QStringLiteral("review_swipe"));
    });
    connect(grid, &ReviewGridView::scrolledBy, this, [this](int dy) {
      // The compact app bar floats: it leaves as the content moves up and
      // comes back as soon as the person scrolls back.
      if (!compact_) return;
      const bool atTop = currentGrid() && currentGrid()->verticalScrollBar()->value() == 0;
      // Away from the top, a dy of 12 hides the title row and a dy of -3 brings it back; at the
      // top it shows whatever the direction.
      titleRow_->setVisible(atTop || dy < 0);
    });
    stack_->addWidget(grid);
    grids_[kind] = grid;
  }
  static_cast<QHBoxLayout*>(tabBar_->layout())->addStretch(1);
  selectTab(state_->currentTab(), false);
  refreshTabs();  // and the chrome
}

// An index for which the state has no tab is ignored, and the tab shown before stays. Otherwise
// the state, the checked button and the stack are moved together, so change tabs through here and
// not through any one of them.
void ReviewScreen::selectTab(int index, bool count) {
  const std::optional<SwipeTabKind> kind = state_->tabs().kindAt(index);
  if (!kind) return;
  if (count) Usage::count(tabCounter(*kind));
  state_->setCurrentTab(index);
  // Must come before the loop below, which reads isChecked. The group is exclusive, so checking
  // this button unchecks the one before.
  if (QAbstractButton* button = tabButtons_->button(index)) button->setChecked(true);
  // The strip is one stop of Tab (Qt gives it to the tab that last had the
  // focus); it is the shown tab's, however it was chosen.
  for (QToolButton* tab : tabs_) {
    // Only the Tab bit is changed; whatever else the policy allows, such as focus on a click, is
    // kept.
    const Qt::FocusPolicy policy = tab->focusPolicy();
    tab->setFocusPolicy(tab->isChecked() ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                         : Qt::FocusPolicy(policy & ~Qt::TabFocus));
  }
  // Relies on buildTabs having made a grid for each kind in the tab set.
  stack_->setCurrentWidget(grids_[*kind]);
  // The previous tab may have been scrolled with the title row hidden; the newly shown tab starts
  // with it visible.
  if (compact_) titleRow_->setVisible(true);
}

void ReviewScreen::refreshTabs() {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  const ReviewTabs& tabs = state_->tabs();
  // Bounded by the buttons as well as by the state's tabs, because the state can hold a new tab
  // set before buildTabs has caught up with it.
  for (int i = 0; i < static_cast<int>(tabs_.size()) && i < tabs.tabCount(); ++i) {
    const SwipeTabKind kind = *tabs.kindAt(i);
    tabs_[static_cast<std::size_t>(i)]->setText(tabLabel(kind, tabs.labelCount(kind), l10n));
    // The tab's list is read under the tab's name.
    if (auto grid = grids_.find(kind); grid != grids_.end())
      grid->second->setAccessibleName(tabs_[static_cast<std::size_t>(i)]->text());
  }
  refreshChrome();
}

// Writes everything anew from the state, the localised texts and the width, and keeps nothing of
// its own, so it can be called at any time after buildTabs.
void ReviewScreen::refreshChrome() {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  const bool narrow = width() < kNarrowBelowWidth;
  title_->setText(l10n.reviewScreenTitle(state_->titleSuffix()));
  acceptAll_->setText(l10n.reviewScreenAcceptAllLabel());
  // Below the narrow width the button loses its text, so the tooltip takes over; the accessible
  // name is the same in both forms.
  acceptAll_->setToolButtonStyle(narrow ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
  acceptAll_->setToolTip(narrow ? l10n.reviewScreenAcceptAllSuggestionsText() : QString());
  acceptAll_->setAccessibleName(l10n.reviewScreenAcceptAllLabel());
  setToolTipAndName(back_, l10n.commonBack());
  settings_->setToolTip(l10n.commonSettings());
  settings_->setAccessibleName(l10n.commonSettings());
  const AppSettings& settings = state_->settings();
  // One stored sort mode serves all three headers. The exact-duplicates tab offers no similarity
  // sort, so its header shows the mode as exactSortMode maps it, while the others show it as
  // stored.
  if (exactSort_) exactSort_->setMode(exactSortMode(settings.reviewSortMode), settings.reviewSortAscending);
  if (similarSort_) similarSort_->setMode(settings.reviewSortMode, settings.reviewSortAscending);
  if (burstSort_) burstSort_->setMode(settings.reviewSortMode, settings.reviewSortAscending);
  if (grouping_) {
    grouping_->setState(state_->groupingLevelLabel(), state_->tabs().visibleGroupCount(SwipeTabKind::similar),
                        state_->reclustering());
  }
  refreshBottomBar();
}

// Exactly one of the two bars is left visible: the batch bar while photos are selected, the
// pending bar otherwise. Both are still kept up to date, so a switch shows current counts.
void ReviewScreen::refreshBottomBar() {
  const ReviewDecisions& decisions = state_->decisions();
  const bool selecting = !decisions.selected().empty();
  const bool narrow = width() < kNarrowBelowWidth;
  // While a bulk write or a commit runs, neither bar starts another one.
  const bool allowed = !state_->bulkBusy();
  // Stricter than the bars: a single running write also disables accept-all, while the bars'
  // actions wait only for bulk work.
  acceptAll_->setEnabled(!decisions.busy() && allowed);
  pendingBar_->setVisible(!selecting);
  batchBar_->setVisible(selecting);
  pendingBar_->setNarrow(narrow);
  batchBar_->setNarrow(narrow);
  pendingBar_->setCount(decisions.pendingDeleteCount());
  pendingBar_->setActionsAllowed(allowed);
  batchBar_->setCount(decisions.selected().size());
  batchBar_->setActionsAllowed(allowed);
}

// Null when the current tab set has no tab of this kind.
ReviewGridView* ReviewScreen::gridFor(SwipeTabKind kind) const {
  const auto found = grids_.find(kind);
  return found == grids_.end() ? nullptr : found->second;
}

// Null while the stack is empty, so callers have to check it.
ReviewGridView* ReviewScreen::currentGrid() const { return qobject_cast<ReviewGridView*>(stack_->currentWidget()); }

// On a screen of normal height the grids get the body's height. On a compact one the height is
// worked out from the whole screen, so it stays the same while the title row hides and returns.
// With a height of 400, and supposing a toolbar of 56 and a bar of 60, the 44 of the strip leaves
// 240; the lower bound of 0 catches screens smaller than their chrome.
void ReviewScreen::updateLayoutMode() {
  compact_ = isCompactHeight(height());
  // The row may have been hidden by scrolling while the screen was compact, and scrolling no
  // longer brings it back once it is not.
  if (!compact_) titleRow_->setVisible(true);
  const double bodyHeight = body_->height();
  tabHeight_ = compact_ ? std::max(0.0, height() - static_cast<double>(kToolbarHeight) - tabScroll_->height() -
                                            pendingBar_->sizeHint().height())
                        : bodyHeight;
  for (auto& [kind, grid] : grids_) grid->setTabHeight(tabHeight_);
}

void ReviewScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateLayoutMode();
  // The chrome depends on the width alone, through the narrow check; changes in height are dealt
  // with by updateLayoutMode.
  if (event->oldSize().width() != event->size().width()) refreshChrome();
}

// The body can change size while the screen does not, for example when the title row hides, so the
// layout mode is updated here as well as in resizeEvent. The event is only watched and still
// reaches body_.
bool ReviewScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == body_ && event->type() == QEvent::Resize) {
    stack_->setGeometry(body_->rect());
    busyCover_->setGeometry(body_->rect());
    updateLayoutMode();
  }
  return QWidget::eventFilter(watched, event);
}

// --- Messages -------------------------------------------------------------------

void ReviewScreen::showMessage(const ReviewMessage& message) {
  // Recorded before the area is looked up, so the list also holds messages that had no area to
  // appear in.
  shownMessages_.push_back(message);
  MessageArea* area = MessageArea::of(this);
  if (area == nullptr) return;
  spawnDetached(showOn(area, MessageSetup{message.text, message.actionLabel, message.onAction, message.durationMs,
                                          message.objectName}),
                QStringLiteral("review_message"));
}

void ReviewScreen::clearMessages() {
  if (MessageArea* area = MessageArea::of(this)) area->clearAll();
}

// False once destruction has begun. A screen that stands in no navigator counts as shown; within
// one, the navigator decides.
bool ReviewScreen::isShown() const {
  if (disposing_) return false;
  const AppNavigator* nav = AppNavigator::of(this);
  return nav == nullptr || nav->holds(this);
}

// --- Pages above ---------------------------------------------------------------

QCoro::Task<> ReviewScreen::openSwipeReview(qint64 photoId, SwipeTabKind kind) {
  // The swipe review writes through the same mutators; not while a bulk
  // write or a commit is on its way.
  if (state_->bulkBusy()) co_return;
  std::vector<TabDescriptor> descriptors = state_->tabDescriptors();
  const auto tab =
      std::find_if(descriptors.begin(), descriptors.end(), [kind](const TabDescriptor& d) { return d.kind == kind; });
  if (tab == descriptors.end()) co_return;
  // Worked out before the swipe review opens, because the request carries the next tab's name and
  // index.
  const std::optional<TabDescriptor> next = state_->nextTabWithUndecided(descriptors, tab->tabIndex);
  Usage::count(UsageCounter::swipeReviewOpened);
  // The request's callbacks are handed to another page, so they hold the state by a guarded
  // pointer and turn into no-ops or empty answers once it is gone.
  QPointer<ReviewState> state(state_);
  SwipeReviewInput request;
  request.tabName = tab->name;
  if (tab->groups) request.groups = QList<GroupDto>(tab->groups->begin(), tab->groups->end());
  if (tab->flatPhotos) request.flatPhotos = QList<PhotoDto>(tab->flatPhotos->begin(), tab->flatPhotos->end());
  request.initialPhotoId = photoId;
  // The same live map, read as it is at each look.
  request.decisionOf = [state](const PhotoDto& photo) -> std::optional<PhotoAction> {
    return state ? state->decisions().decisionOf(photo.id) : std::nullopt;
  };
  // A lambda coroutine finds its captures in the closure, not in its own frame. state is therefore
  // read only before the co_await; code added after it could not count on the closure still being
  // there.
  request.onDecide = [state](PhotoDto photo, PhotoAction action) -> QCoro::Task<> {
    if (!state) co_return;
    auto write = state->decisions().performAction(std::move(photo), action, DecisionSource::swipe);
    co_await std::move(write);
  };
  // Answers 0 when the state is gone, otherwise the number applyGroupKeeper gives.
  request.onKeepOnlyThis = [state](GroupDto group, PhotoDto photo) -> QCoro::Task<int> {
    if (!state) co_return 0;
    auto apply = state->applyGroupKeeper(std::move(group), std::move(photo), DecisionSource::swipe);
    const int left = co_await std::move(apply);
    co_return left;
  };
  // Takes the snapshot that restoreDecisions later accepts back; it is an empty one if the state
  // is gone.
  request.captureDecisions = [state](QList<PhotoDto> photos) {
    return state ? state->decisions().capture(photos) : DecisionsSnapshot{};
  };
  request.restoreDecisions = [state](DecisionsSnapshot snapshot) -> QCoro::Task<> {
    if (!state) co_return;
    auto restore = state->decisions().restore(std::move(snapshot));
    co_await std::move(restore);
  };
  if (next) {
    request.nextTabName = next->name;
    request.nextTabIndex = next->tabIndex;
  }
  request.isBursts = kind == SwipeTabKind::bursts;
  QPointer<ReviewScreen> self(this);
  auto open = parts_.swipeReview(this, std::move(request));
  const std::optional<SwipeReviewResult> result = co_await std::move(open);
  // self has to be tested first, since isShown is itself a call on the screen, which may have been
  // destroyed during the wait.
  if (!self || !isShown()) co_return;
  state_->decisions().touch();
  if (!result || !result->nextTabIndex) co_return;
  Usage::count(UsageCounter::swipeChainedToNextTab);
  // Decisions made in the swipe review may have changed the tabs, so they are fetched again. This
  // also ends the life of the tab iterator above, which must not be used from here on.
  descriptors = state_->tabDescriptors();
  const auto chained = std::find_if(descriptors.begin(), descriptors.end(),
                                    [&](const TabDescriptor& d) { return d.tabIndex == *result->nextTabIndex; });
  if (chained == descriptors.end()) co_return;
  // Passes false, as this move has its own counter and is not a click on the tab.
  selectTab(chained->tabIndex, false);
  const std::optional<PhotoDto> first = state_->firstUndecided(*chained);
  if (!first) co_return;
  // Each chained tab runs inside the call before it, so going through three tabs nests three
  // calls. The chain ends when the result names no next tab, that tab has no undecided photo, or
  // bulk work is running.
  auto again = openSwipeReview(first->id, chained->kind);
  co_await std::move(again);
}

// Does nothing without pending deletes or while bulk work runs. The list is fixed when the screen
// opens; what happens to each photo afterwards comes back through the owner callbacks.
QCoro::Task<> ReviewScreen::openCommitScreen() {
  std::vector<PhotoDto> pending = state_->pendingDeletePhotos();
  if (pending.empty() || state_->bulkBusy()) co_return;
  QPointer<ReviewState> state(state_);
  QPointer<ReviewScreen> self(this);
  CommitScreenRequest request;
  request.pending = std::move(pending);
  request.categoryLabel = [state](const PhotoDto& photo) { return state ? state->categoryLabel(photo) : QString(); };
  // The only callback bound to the screen itself; the others need just the state, and each checks
  // its own guarded pointer.
  request.owner.mounted = [self] { return self && self->isShown(); };
  // The busy flag goes through the decisions, the same one that drives the cover and the
  // accept-all button.
  request.owner.setBusy = [state](bool busy) {
    if (state) state->decisions().setBusy(busy);
  };
  request.owner.committed = [state](std::int64_t id) {
    if (state) state->decisions().markCommitted(id);
  };
  request.owner.queuedAgain = [state](std::int64_t id) {
    if (state) state->decisions().markRestored(id);
  };
  request.owner.cleared = [state](std::int64_t id) {
    if (state) state->decisions().forget(id);
  };
  request.owner.showError = [state](std::exception_ptr failure) {
    if (state) state->decisions().showError(failure);
  };
  request.usageTabOf = [state](const PhotoDto& photo) { return state ? state->usageTabOf(photo) : UsageTab::other; };
  request.reviewOpenedAt = state_->openedAtSteady();
  auto open = parts_.commitScreen(this, std::move(request));
  // Nothing after the wait touches the screen, so no check is needed here; one would be if code
  // were added below.
  co_await std::move(open);
}

QCoro::Task<> ReviewScreen::openGroupingSheet() {
  auto* sheet = new GroupingSheet(state_, this);
  auto run = showDialog(sheet);
  co_await std::move(run);
}

QCoro::Task<> ReviewScreen::openSettings() {
  AppNavigator* nav = AppNavigator::of(this);
  if (nav == nullptr || !nav->pushNamed(QStringLiteral("/settings"))) co_return;
  // Read directly after the push, when the page on top is taken to be the settings page. Its
  // destruction is the sign that the person has left it.
  QPointer<QWidget> page(nav->currentWidget());
  QPointer<ReviewScreen> self(this);
  co_await waitUntilDestroyed(page.data());
  if (!self || !isShown()) co_return;
  try {
    auto load = parts_.services.loadSettings();
    const AppSettings settings = co_await std::move(load);
    // Loading is a second wait in which the screen can go, and state_ goes with it, so the check
    // is repeated before the settings are applied.
    if (!self || disposing_) co_return;
    state_->applySettings(settings);
  } catch (...) {
    // The review keeps the settings it had.
  }
}

// Parts and parent are left to the constructor's defaults, so the page is created without a parent
// and whoever calls the factory has to place or delete it.
ReviewScreenFactory reviewScreenFactory() {
  return [](ReviewScreenArgs args) -> QWidget* { return new ReviewScreen(std::move(args)); };
}

}  // namespace zandel
