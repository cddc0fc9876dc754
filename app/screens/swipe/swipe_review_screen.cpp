/*
 * Shows the photos of one tab one at a time and records keep or delete for each, by card, button
 * or key. The state is a fixed reel, a position in it, a done flag, one undo snapshot and a
 * running reveal; methods change these first and then call showCurrent, which either refreshes the
 * existing chrome or rebuilds it when layout or width changed. Decisions themselves live with the
 * caller and are read through the input's callbacks each time. A decision is a coroutine: take a
 * snapshot, await the caller, check that the screen is still there, store the undo, show the
 * message, advance.
 */
#include "screens/swipe/swipe_review_screen.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "l10n/app_localizations_ext.h"
#include "screens/swipe/swipe_card.h"
#include "screens/swipe/swipe_widgets.h"
#include "services/core/async.h"
#include "services/core/signal_wait.h"
#include "services/phone_libraries/library_photo_bytes.h"
#include "services/photos/photo_action.h"
#include "shell/alive_guard.h"
#include "shell/animation_timer.h"
#include "shell/app_navigator.h"
#include "shell/message_area.h"
#include "shell/reduced_motion.h"
#include "usage_counters/src/usage.h"
#include "utils/friendly_error.h"
#include "widgets/button_styles.h"
#include "widgets/coach_marks/coach_mark_anchor.h"
#include "widgets/desktop_input_rules.h"
#include "widgets/photo_view/photo_details_sheet.h"
#include "widgets/photo_view/raw_aware_photo_image.h"
#include "widgets/reading_order.h"
#include "widgets/widget_colors.h"
#include "zandel_ui_kit/icon_view.h"
#include "zandel_ui_kit/material_icon.h"

namespace zandel {
namespace {

const AppLocalizations& texts() { return AppLocalizationsX::l10n(); }

// Takes the task by value, so this coroutine's own frame holds it until the message closes, and
// turns its result into nothing so that it can be spawned detached.
QCoro::Task<> discard(QCoro::Task<MessageClosed> message) { co_await message; }

// The details of a photo in a modal sheet at the bottom of the window.
void showDetailsSheet(const PhotoDto& photo, QWidget* parent) { showPhotoDetailsSheet(photo, parent); }

// A disabled button takes no clicks; the person's tap still deserves an answer.
class DisabledTapFilter : public QObject {
 public:
  // The button is the filter's parent, so the two go together and nobody has to keep the pointer.
  DisabledTapFilter(QWidget* button, std::function<void()> onTap) : QObject(button), onTap_(std::move(onTap)) {
    button->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = static_cast<QWidget*>(watched);
    // Only the release over a disabled widget is answered and swallowed. Everything else passes
    // through, so an enabled button still clicks as usual and the tap callback never runs beside a
    // real click.
    if (!widget->isEnabled() && event->type() == QEvent::MouseButtonRelease && onTap_) {
      onTap_();
      return true;
    }
    return false;
  }

 private:
  std::function<void()> onTap_;
};

// Builds one decision button in two shapes. Compact is a 56 by 56 circle with only the icon, its
// label moved to the tooltip; otherwise it is a pill with the label as text. In both the radius is
// half the height: 28 of 56, 26 of 52. The accessible name is set either way, since the compact
// button has no text to read out.
QPushButton* actionButton(const QString& identifier, const QString& label, bool check, ColorRole colour, bool filled,
                          bool compact, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(identifier);
  button->setAccessibleName(label);
  button->setCursor(Qt::PointingHandCursor);
  // White on the filled signal colour, else the signal colour itself.
  button->setIcon(
      materialIcon(check ? MaterialIcon::check : MaterialIcon::close, filled ? &ColorScheme::onPhoto : colour));
  button->setIconSize(QSize(20, 20));
  if (compact) {
    button->setToolTip(label);
    button->setFixedSize(56, 56);
  } else {
    button->setText(label);
    button->setMinimumHeight(52);
  }
  const QString radius = compact ? QStringLiteral("28px") : QStringLiteral("26px");
  // The lambda captures by value because the style can be asked for again on a theme switch, long
  // after this function has returned. The colour is a pointer to a member of ColorScheme, so it is
  // looked up in whichever scheme is passed in.
  setThemedStyleSheet(button, [colour, filled, radius](const ColorScheme& c) {
    return filled ? QStringLiteral(
                        "QPushButton { background: %1; color: %2; border: none; border-radius: %3; "
                        "font-weight: 600; padding: 0 22px; } QPushButton:disabled { background: %4; }")
                        .arg(cssColor(c.*colour), cssColor(c.onPhoto), radius, cssColor(c.onSurface, 0.38))
                  : QStringLiteral(
                        "QPushButton { background: transparent; color: %1; border: 2px solid %1; "
                        "border-radius: %2; font-weight: 600; padding: 0 22px; } "
                        "QPushButton:disabled { color: %3; border-color: %4; }")
                        .arg(cssColor(c.*colour), radius, cssColor(c.onSurface, 0.38), cssColor(c.onSurface, 0.12));
  });
  return button;
}

// Puts the button above the two keys that do the same, so the shortcuts are visible where the
// action is.
QWidget* actionColumn(QPushButton* button, const QString& arrowKey, const QString& letterKey, QWidget* parent) {
  auto* column = new QWidget(parent);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(button, 0, Qt::AlignHCenter);
  auto* caps = new QHBoxLayout();
  caps->setSpacing(4);
  caps->addStretch();
  caps->addWidget(new Keycap(arrowKey, column));
  caps->addWidget(new Keycap(letterKey, column));
  caps->addStretch();
  layout->addLayout(caps);
  return column;
}

}  // namespace

// The order matters here: the callbacks get their defaults first, then the reel is built, and
// index, revisiting and done are derived from it before the first rebuild reads them.
SwipeReviewScreen::SwipeReviewScreen(SwipeReviewInput input, QWidget* parent)
    : QWidget(parent), input_(std::move(input)) {
  setObjectName(QStringLiteral("swipe.screen"));
  setAccessibleName(input_.tabName);
  // It holds the keyboard while shown; Tab goes to its controls.
  setFocusPolicy(Qt::ClickFocus);
  setAutoFillBackground(true);
  // The details and precache callbacks may be left empty and get a default here. The decision
  // callbacks have none: decisionOf is already called below while the screen is being built, so
  // the caller must supply it.
  if (!input_.openDetails) input_.openDetails = showDetailsSheet;
  if (!input_.precache) {
    input_.precache = [this](const PhotoDto& photo, bool includeFull) {
      precachePhotoForDisplay(this, photo, includeFull);
    };
  }
  reel_ = swipe::buildReel(input_.groups, input_.flatPhotos);
  index_ = swipe::initialIndex(reel_, input_.initialPhotoId);
  // Taken once at opening: it tells whether the person came back to a reel that was already fully
  // decided. Decisions made later do not change it, and advanceAfterDecision relies on that to
  // walk such a reel photo by photo.
  revisiting_ = swipe::allDecided(reel_, input_.decisionOf);
  // initialIndex gives 0 both for the first photo and for an id it cannot find, so the reel is
  // searched again to tell the two apart. A fully decided reel opens on the done view unless the
  // person asked for a photo that is in it.
  bool holdsInitial = false;
  for (const SwipeReelEntry& entry : reel_) holdsInitial |= entry.photo.id == input_.initialPhotoId;
  done_ = revisiting_ && !holdsInitial;
  revealAnimation_ = new QVariantAnimation(this);
  revealAnimation_->setStartValue(0.0);
  revealAnimation_->setEndValue(1.0);
  connect(revealAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    // A value that arrives without a reveal has no progress to update and is dropped.
    if (!reveal_) return;
    reveal_->progress = value.toDouble();
    refreshFrames();
  });
  // Only a flat reel gets this long-lived filmstrip, and its entries never change. Grouped reels
  // use a strip or grid that is made anew with each rebuild and refilled for each group.
  if (!input_.groups) {
    filmstrip_ = new Filmstrip(this);
    filmstrip_->setEntries(reel_, [this](int i) { moveTo(i); });
  }
  prefetchAround(index_);
  rebuild();
}

// Normally hideEvent has already taken the key filter off; this covers a screen that is destroyed
// while the flag is still set.
SwipeReviewScreen::~SwipeReviewScreen() {
  if (keysFiltered_) qApp->removeEventFilter(this);
  dropOwnMessage();
}

void SwipeReviewScreen::dropOwnMessage() {
  // Its Undo acts on this screen: it does not stay behind over the next page.
  if (messages_ && messages_->currentBar() && messages_->currentBar()->objectName() == QLatin1String("swipe.message")) {
    messages_->hideCurrent();
  }
}

// Height of the bars below the card plus a gap of 12, so the message floats just above the
// decision buttons. The done and empty cases return first, because current() needs a photo to
// point at.
int SwipeReviewScreen::messageBottomMargin() const {
  // The done view has no bars at the bottom: its message sits at the window's
  // foot, below the view's buttons, rather than over them.
  if (done_ || reel_.isEmpty()) return MessageSetup().bottomMargin;
  const bool grouped = current().group.has_value();
  return swipe::bottomChromeHeight(grouped, grouped && swipe::useSidePanel(size())) + 12;
}

bool SwipeReviewScreen::sidePanelShown() const {
  return !done_ && !reel_.isEmpty() && current().group && swipe::useSidePanel(size());
}

// Ends the screen once; later calls do nothing. The flag is set before anything else runs, so a
// coroutine that resumes afterwards sees it and stops. A close handler takes precedence, and the
// navigator is asked only without one. No result means a plain return, while a result carries the
// next tab.
void SwipeReviewScreen::close(std::optional<SwipeReviewResult> result) {
  if (closed_) return;
  closed_ = true;
  dropOwnMessage();
  if (closeHandler_) {
    closeHandler_(result);
    return;
  }
  if (AppNavigator* navigator = AppNavigator::of(this)) {
    navigator->popPage(this, result ? std::optional<QVariant>(QVariant::fromValue(*result)) : std::nullopt);
  }
}

// Makes a new decision, shows the result and moves on. The photo is taken by value because the
// coroutine outlives the caller's reference across the await. A photo marked keep cannot be turned
// to delete directly; such a call ends here without a message, which is up to the caller.
QCoro::Task<> SwipeReviewScreen::decide(PhotoDto photo, PhotoAction action) {
  if (action == PhotoAction::remove && input_.decisionOf(photo) == PhotoAction::keep) co_return;
  // Taken before the call below changes anything, otherwise undo would restore the new decision
  // instead of the earlier one.
  DecisionsSnapshot snapshot = input_.captureDecisions({photo});
  AliveGuard guard(this);
  std::optional<QString> failure;
  try {
    auto call = input_.onDecide(photo, action);
    co_await call;
  } catch (...) {
    failure = friendlyError(std::current_exception(), QStringLiteral("swipe_decide"));
  }
  // The screen may be gone after the wait, so the guard is asked first and the member closed_ only
  // if it holds. The same check follows the other awaits in these coroutines.
  if (!guard.shown() || closed_) co_return;
  // Success is judged by reading the decision back, not just by the absence of an exception. A
  // call that returns normally without changing the decision therefore ends up here too, but then
  // without a message.
  if (failure || input_.decisionOf(photo) != action) {
    // The decision did not take: never report it as made, and leave undo alone.
    if (failure) showUndoMessage(*failure, false);
    advanceAfterDecision();
    co_return;
  }
  // Stored before the advance below: if that leads to the done view, the view is built at once and
  // shows its undo button only when a snapshot is present.
  undo_ = snapshot;
  showUndoMessage(action == PhotoAction::keep ? texts().reviewScreenKeepCount(1)
                                              : texts().reviewScreenPendingDeleteCount(1));
  advanceAfterDecision();
}

// Sends the action the photo already holds once more, which the caller's onDecide is expected to
// take as a toggle that removes it. Unlike decide it stays on the photo, so the person can choose
// again, and it is undoable in the same way.
QCoro::Task<> SwipeReviewScreen::clearDecision(PhotoDto photo, PhotoAction action) {
  DecisionsSnapshot snapshot = input_.captureDecisions({photo});
  AliveGuard guard(this);
  auto call = input_.onDecide(photo, action);
  co_await call;
  if (!guard.shown() || closed_) co_return;
  undo_ = snapshot;
  showCurrent();
  showUndoMessage(texts().swipeReviewDecisionCleared());
}

// The common path for buttons and keys. If the card on stage shows this photo, the card acts and
// comes back through the callbacks set in placeCard. Without such a card the three outcomes are
// chosen here: the same action again clears it, delete on a kept photo is refused with a message,
// anything else decides.
void SwipeReviewScreen::flingThenDecide(const PhotoDto& photo, PhotoAction action) {
  if (card_ && !done_ && current().photo == photo) {
    card_->act(action);
    return;
  }
  const std::optional<PhotoAction> decision = input_.decisionOf(photo);
  if (decision == action) {
    spawnDetached(clearDecision(photo, action), QStringLiteral("swipe_clear"));
  } else if (action == PhotoAction::remove && decision == PhotoAction::keep) {
    showKeepBlockedMessage();
  } else {
    spawnDetached(decide(photo, action), QStringLiteral("swipe_decide"));
  }
}

void SwipeReviewScreen::showKeepBlockedMessage() { showUndoMessage(texts().swipeReviewKeepBlocked(), false); }

// Replaces whatever message is showing with this one for three seconds. With undoable false it has
// no action, which suits failures and refusals where nothing new was recorded.
void SwipeReviewScreen::showUndoMessage(const QString& text, bool undoable) {
  if (!AliveGuard(this).shown() || closed_) return;
  MessageArea* area = MessageArea::of(this);
  // Remembered so that closing can take the message down and a rebuild can move it when the bars
  // below change.
  messages_ = area;
  area->clearAll();
  // The message belongs to the window and can outlive the screen, so its action holds a weak
  // pointer and does nothing once the screen is gone.
  QPointer<SwipeReviewScreen> self(this);
  MessageSetup setup;
  setup.text = text;
  if (undoable) {
    setup.actionLabel = texts().commonUndo();
    setup.onAction = [self] {
      if (self) spawnDetached(self->undoLast(), QStringLiteral("swipe_undo"));
    };
  }
  setup.durationMs = 3000;
  setup.objectName = QStringLiteral("swipe.message");
  setup.bottomMargin = messageBottomMargin();
  spawnDetached(discard(area->show(std::move(setup))), QStringLiteral("swipe_message"));
}

// Restores the last snapshot and returns to the photo it concerns. There is a single level of
// undo: each new decision overwrites the snapshot, and a successful undo empties it.
QCoro::Task<> SwipeReviewScreen::undoLast() {
  if (!undo_) co_return;
  Usage::count(UsageCounter::swipeUndo);
  // A copy, since undo_ can be replaced while the restore is being awaited and the search below
  // must use the snapshot that was restored.
  const DecisionsSnapshot snapshot = *undo_;
  AliveGuard guard(this);
  auto restoring = input_.restoreDecisions(snapshot);
  co_await restoring;
  if (!guard.shown() || closed_) co_return;
  // Emptied only after the restore came back, so a restore that throws leaves the undo available.
  undo_.reset();
  done_ = false;
  // Goes to the first reel position the snapshot knows. After a single decision that is the photo
  // itself; after keep-only-this the snapshot covers the group, so it may be an earlier photo than
  // the keeper.
  for (int i = 0; i < reel_.size(); ++i) {
    if (snapshot.contains(reel_[i].photo.id)) {
      setIndex(i);
      break;
    }
  }
  showCurrent();
}

// Keeps the shown photo and lets the caller mark the rest of its group, then plays the reveal and
// advances. Does nothing while a reveal runs, on the done view, or for an entry without group
// photos.
QCoro::Task<> SwipeReviewScreen::applyKeepOnlyThis() {
  if (reveal_ || done_ || reel_.isEmpty()) co_return;
  // Entry and group are copied: the person can move to another photo during the awaits, and the
  // action must stay with the one that was shown.
  const SwipeReelEntry entry = current();
  if (!entry.group || !entry.group->photos) co_return;
  const GroupDto group = *entry.group;
  const QList<PhotoDto> photos(group.photos->begin(), group.photos->end());
  DecisionsSnapshot snapshot = input_.captureDecisions(photos);
  // The decisions are collected before the call, because the photos kept earlier have to be told
  // apart from what the call is about to mark. Undecided photos are simply absent from the map.
  PhotoDecisions decisions;
  for (const PhotoDto& p : photos) {
    if (const auto d = input_.decisionOf(p)) decisions.insert(p.id, *d);
  }
  QList<qint64> keptOthers;
  for (const PhotoDto& p : keptOthersInGroup(group, entry.photo, decisions)) keptOthers.append(p.id);
  AliveGuard guard(this);
  auto call = input_.onKeepOnlyThis(group, entry.photo);
  const int leftKept = co_await call;
  if (!guard.shown() || closed_) co_return;
  undo_ = snapshot;
  showUndoMessage(leftKept != 0 ? texts().reviewScreenKeepOnlyThisLeftKept(leftKept)
                                : texts().reviewScreenGroupKeeperMarked(1));
  // The reveal gives time to load the photo that the next group would open on, so it is requested
  // now rather than after the advance.
  if (const auto landing = groupLanding(+1); landing && input_.precache) {
    input_.precache(reel_[*landing].photo, true);
  }
  auto reveal = playKeeperReveal(group, entry.photo, keptOthers);
  co_await reveal;
  if (!guard.shown() || closed_) co_return;
  advanceAfterDecision();
}

// Marks the group's frames one after another, keeper first, and returns after a short hold. Photos
// that stay kept are left out of the order. For a group A, B, C, D with keeper C and B kept
// earlier, the order is C 0, A 1, D 2 with three revealed; at 180 ms each and 80 ms apart that
// lasts 340 ms.
QCoro::Task<> SwipeReviewScreen::playKeeperReveal(GroupDto group, PhotoDto keeper, QList<qint64> keptOtherIds) {
  RevealView reveal;
  reveal.keeperId = keeper.id;
  reveal.order.insert(keeper.id, 0);
  int step = 0;
  int revealed = 0;
  for (const PhotoDto& photo : *group.photos) {
    if (keptOtherIds.contains(photo.id)) continue;
    ++revealed;
    if (photo.id != keeper.id) reveal.order.insert(photo.id, ++step);
  }
  reveal.timing = swipe::keeperRevealTiming(revealed);
  // Set before showCurrent, so the frames are drawn with the reveal at its start and the
  // keep-only-this button goes disabled.
  reveal_ = reveal;
  showCurrent();
  AliveGuard guard(this);
  // With reduced motion the frames jump to their final state; the hold below still applies, so the
  // result can be seen before the screen moves on.
  if (reducedMotion().value()) {
    reveal_->progress = 1;
    refreshFrames();
  } else {
    revealAnimation_->stop();
    revealAnimation_->setDuration(reveal.timing.durationMs);
    // The wait is set up before the start, so a finish that comes very early is not missed. The
    // hold below does the same, and needs it more, since that object deletes itself when it stops.
    auto finished = signalOrGone(revealAnimation_, &QAbstractAnimation::finished);
    revealAnimation_->start();
    co_await finished;
  }
  if (!guard.shown()) co_return;
  auto* hold = new AnimationDelay(swipe::kKeeperRevealHoldMs, this);
  auto held = signalOrGone(hold, &QAbstractAnimation::finished);
  hold->start(QAbstractAnimation::DeleteWhenStopped);
  co_await held;
  if (!guard.shown() || closed_) co_return;
  // Cleared before showCurrent, which then passes the frames no reveal and enables the button
  // again.
  reveal_.reset();
  showCurrent();
}

// Picks the next position after a decision. The search wraps: in a reel of five, at position 4
// with only position 1 open, it goes back to 1. With nothing open, a revisited reel steps on by
// one until its end, and a fresh one is done at once.
void SwipeReviewScreen::advanceAfterDecision() {
  const std::optional<int> next = swipe::nextUndecidedIndex(reel_, index_, input_.decisionOf);
  if (next) {
    setIndex(*next);
  } else if (revisiting_ && index_ < reel_.size() - 1) {
    setIndex(index_ + 1);
  } else {
    done_ = true;
  }
  showCurrent();
}

// Moves the position and drops the card but draws nothing; the caller must follow with
// showCurrent, where placeCard makes the new card.
void SwipeReviewScreen::setIndex(int index) {
  index_ = index;
  // A new card for every move: drag, zoom and pan start fresh. The old one
  // leaves the stage at once.
  if (card_) {
    card_->hide();
    if (card_->parentWidget() && card_->parentWidget()->layout()) card_->parentWidget()->layout()->removeWidget(card_);
    // Deleted later rather than now, because the card's own callback may be what led here and
    // would return into a destroyed object.
    card_->deleteLater();
  }
  card_ = nullptr;
  prefetchAround(index);
}

void SwipeReviewScreen::moveTo(int index) {
  setIndex(index);
  showCurrent();
}

// Looks two photos ahead, never back. The bytes of both are requested at once; the decoding for
// display waits for the next turn of the event loop, which also keeps it out of the constructor.
// The next photo is asked for in full, the one after it without the full image.
void SwipeReviewScreen::prefetchAround(int index) {
  for (int i : {index + 1, index + 2}) {
    if (i < reel_.size()) prefetchPhotoBytes(reel_[i].photo);
  }
  QPointer<SwipeReviewScreen> self(this);
  QTimer::singleShot(0, this, [self, index] {
    if (!self || !self->input_.precache) return;
    if (index + 1 < self->reel_.size()) self->input_.precache(self->reel_[index + 1].photo, true);
    if (index + 2 < self->reel_.size()) self->input_.precache(self->reel_[index + 2].photo, false);
  });
}

std::optional<int> SwipeReviewScreen::groupLanding(int delta) const {
  return swipe::neighborGroupLanding(reel_, input_.groups, index_, delta, input_.decisionOf);
}

void SwipeReviewScreen::goToGroup(int delta) {
  if (const auto landing = groupLanding(delta)) moveTo(*landing);
}

void SwipeReviewScreen::openPhotoDetails(const PhotoDto& photo) {
  Usage::count(UsageCounter::photoViewerOpened);
  if (input_.openDetails) input_.openDetails(photo, this);
}

// Returns whether the key was used; the event filter swallows exactly those. swipeKeyAction makes
// the choice from the state passed in, so the rules for each key stay free of the window.
bool SwipeReviewScreen::handleKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
  const bool grouped = !done_ && !reel_.isEmpty() && current().group.has_value();
  switch (swipe::swipeKeyAction(key, modifiers, autoRepeat, {done_, undo_.has_value(), grouped})) {
    case swipe::SwipeKeyAction::NotHandled:
      return false;
    case swipe::SwipeKeyAction::Close:
      close(std::nullopt);
      return true;
    case swipe::SwipeKeyAction::Undo:
      MessageArea::of(this)->hideCurrent();
      spawnDetached(undoLast(), QStringLiteral("swipe_undo"));
      return true;
    case swipe::SwipeKeyAction::PreviousGroup:
      goToGroup(-1);
      return true;
    case swipe::SwipeKeyAction::NextGroup:
      goToGroup(+1);
      return true;
    case swipe::SwipeKeyAction::Details:
      openPhotoDetails(current().photo);
      return true;
    case swipe::SwipeKeyAction::Keep:
      flingThenDecide(current().photo, PhotoAction::keep);
      return true;
    case swipe::SwipeKeyAction::Delete:
      flingThenDecide(current().photo, PhotoAction::remove);
      return true;
  }
  return false;
}

bool SwipeReviewScreen::keysActive() const {
  // A coach mark over the page keeps the keyboard to itself.
  if (closed_ || !isVisible() || DesktopInputRules::focusTrapOf(window())) return false;
  // Inside the navigator only the topmost page reacts. Without one, any open modal widget takes
  // the keys instead.
  if (const AppNavigator* navigator = AppNavigator::of(this)) return navigator->isOnTop(this);
  return QApplication::activeModalWidget() == nullptr;
}

bool SwipeReviewScreen::eventFilter(QObject* watched, QEvent* event) {
  // Keys of the whole window come here first, so a focused button cannot
  // swallow the arrows.
  if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == window() && keysActive()) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (handleKey(key->key(), key->modifiers(), key->isAutoRepeat())) return true;
  }
  return QWidget::eventFilter(watched, event);
}

void SwipeReviewScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The flag keeps the filter installed at most once and only while the screen is shown; hideEvent
  // undoes it.
  if (!keysFiltered_) {
    keysFiltered_ = true;
    qApp->installEventFilter(this);
  }
  setFocus();
}

void SwipeReviewScreen::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (keysFiltered_) {
    qApp->removeEventFilter(this);
    keysFiltered_ = false;
  }
}

void SwipeReviewScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The content sits in no layout of the screen, so its size has to be set by hand.
  if (content_) content_->setGeometry(rect());
  // The layout and the compact buttons depend on the width: one rebuild once
  // the resizing of this turn is over.
  scheduleShowCurrent();
}

void SwipeReviewScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The chrome's texts were made for the language it was built with; its
  // colours follow a theme switch by themselves.
  if (event->type() == QEvent::LanguageChange) {
    // Without a recorded shape showCurrent cannot take the cheap path, which would leave tooltips
    // and button labels in the old language.
    builtShape_.reset();
    scheduleShowCurrent();
  }
}

// Joins requests within one turn of the event loop: three resize events in a row lead to a single
// showCurrent. The flag is cleared before the call, so a request made during it is not lost.
void SwipeReviewScreen::scheduleShowCurrent() {
  if (rebuildPending_) return;
  rebuildPending_ = true;
  QTimer::singleShot(0, this, [this] {
    rebuildPending_ = false;
    showCurrent();
  });
}

// Passes position, decisions and reveal to whichever frame views exist. It runs on each animation
// tick, so it touches nothing else but the keep-only-this button. The grouped views need
// current(), hence the check for the done and empty states.
void SwipeReviewScreen::refreshFrames() {
  const RevealView* reveal = reveal_ ? &*reveal_ : nullptr;
  if (filmstrip_) filmstrip_->setState(index_, input_.decisionOf, reveal);
  const bool reviewing = !done_ && !reel_.isEmpty();
  if (groupStrip_ && reviewing) groupStrip_->setState(current().indexInGroup, input_.decisionOf, reveal);
  if (groupFrames_ && reviewing) groupFrames_->setState(current().indexInGroup, input_.decisionOf, reveal);
  if (keepOnlyButton_) keepOnlyButton_->setEnabled(!reveal_);
}

// Describes what the built chrome depends on. The width is part of it because the buttons' compact
// form is measured from it; a change in height alone matters only when it flips the side panel.
SwipeReviewScreen::ChromeShape SwipeReviewScreen::chromeShape() const {
  ChromeShape shape;
  shape.layout = done_ || reel_.isEmpty() ? ChromeLayout::done
                 : sidePanelShown()       ? ChromeLayout::sidePanel
                                          : ChromeLayout::bottom;
  shape.width = width();
  return shape;
}

// The one way to bring the window in line with the state. With an unchanged shape it only
// refreshes, which keeps the buttons and the card; otherwise it rebuilds all.
void SwipeReviewScreen::showCurrent() {
  if (closed_) return;
  // The done view is drawn from the decisions as they are when it shows.
  if (!builtShape_ || *builtShape_ != chromeShape() || builtShape_->layout == ChromeLayout::done) {
    rebuild();
    return;
  }
  refreshChrome();
}

void SwipeReviewScreen::rebuild() {
  if (closed_) return;
  if (content_) {
    // Kept views leave the old content before it goes.
    if (card_) card_->setParent(this);
    if (filmstrip_) filmstrip_->setParent(this);
    content_->hide();
    // Out of the tree at once (a button of it may be running its click).
    content_->setParent(nullptr);
    content_->deleteLater();
  }
  // These all point into the old content. They are cleared before the builders run, since each
  // layout sets only the ones it has and the refresh methods take null to mean absent.
  tabLabel_ = title_ = groupPosition_ = nullptr;
  stage_ = nullptr;
  deleteButton_ = previousGroup_ = nextGroup_ = nullptr;
  groupStrip_ = nullptr;
  groupFrames_ = nullptr;
  keepOnlyButton_ = nullptr;
  // No group starts at -1, so the next refresh is sure to fill the new strip or grid, even for the
  // same group as before.
  shownGroupStart_ = -1;
  content_ = new QWidget(this);
  content_->setGeometry(rect());
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Recorded before the branches below, which choose the layout from it.
  builtShape_ = chromeShape();
  column->addWidget(buildTopBar());
  if (builtShape_->layout == ChromeLayout::done) {
    if (card_) card_->hide();
    if (filmstrip_) filmstrip_->hide();
    column->addWidget(buildDoneView(), 1);
  } else if (builtShape_->layout == ChromeLayout::sidePanel) {
    auto* body = new QHBoxLayout();
    body->setSpacing(0);
    // The card's column is read before the panel beside it.
    auto* stageColumn = new QWidget(content_);
    setReadingBlock(stageColumn);
    auto* stageLayout = new QVBoxLayout(stageColumn);
    stageLayout->setContentsMargins(0, 0, 0, 0);
    stageLayout->addWidget(buildStage(), 1);
    // The row has only the width beside the panel, whose fixed width is 300: on a screen 1000 wide
    // it must fit into 700.
    stageLayout->addWidget(buildDecisionRow(width() - 300));
    stageLayout->addSpacing(12);
    body->addWidget(stageColumn, 1);
    body->addWidget(buildGroupPanel());
    column->addLayout(body, 1);
    if (filmstrip_) filmstrip_->hide();
  } else {
    column->addWidget(buildStage(), 1);
    column->addWidget(buildDecisionRow(width()));
    if (current().group) {
      column->addWidget(buildGroupBar());
    } else if (filmstrip_) {
      filmstrip_->setParent(content_);
      column->addWidget(filmstrip_);
      filmstrip_->show();
    }
  }
  content_->show();
  refreshChrome();
  // A message is shown before the screen advances, so its margin was worked out for the old
  // layout. If the advance led to the done view, it is moved here.
  if (messages_ && messages_->currentBar() && messages_->currentBar()->objectName() == QLatin1String("swipe.message")) {
    messages_->setCurrentBottomMargin(messageBottomMargin());
  }
}

// Fills the built chrome from the current entry: title, card, group frames and jump labels. The
// builders leave these empty, so a rebuild always ends with this call.
void SwipeReviewScreen::refreshChrome() {
  const SwipeReelEntry* entry = done_ || reel_.isEmpty() ? nullptr : &current();
  // On a flat reel the title already is the tab's name, so the small label above it would say it
  // twice.
  if (tabLabel_) tabLabel_->setVisible(entry && entry->group);
  if (title_) title_->setText(titleText(entry));
  if (entry) {
    placeCard(*entry);
    if (deleteButton_) deleteButton_->setEnabled(input_.decisionOf(entry->photo) != PhotoAction::keep);
    const int groupCount = input_.groups ? static_cast<int>(input_.groups->size()) : 1;
    if (groupPosition_) {
      groupPosition_->setText(texts().swipeReviewGroupPosition(entry->groupNumber, groupCount));
      // The frames' scroll area is heard by the group it shows.
      if (groupFrames_) groupFrames_->setAccessibleName(groupPosition_->text());
    }
    // The reel position of the group's first photo: at position 7 with index 2 in the group it is
    // 5, and a group of 4 covers 5 to 8. The entries are replaced only when this start changes,
    // not with each move inside the group.
    const int start = index_ - entry->indexInGroup;
    if (entry->group && start != shownGroupStart_) {
      shownGroupStart_ = start;
      const QList<SwipeReelEntry> slice = reel_.mid(start, entry->groupSize);
      // A frame picks a position within the group being shown.
      const auto select = [this](int i) {
        // Worked out at the click, not at the build: at position 7 with index 2, frame 3 leads to
        // 7 - 2 + 3 = 8.
        if (!done_ && !reel_.isEmpty()) moveTo(index_ - current().indexInGroup + i);
      };
      if (groupStrip_) groupStrip_->setEntries(slice, select);
      if (groupFrames_) groupFrames_->setEntries(slice, start, select);
    }
    // Only the side panel sets these two buttons; under the bottom bar both are null and skipped.
    // The label names the group the jump would land on.
    for (const auto& [button, delta] : {std::pair{previousGroup_, -1}, std::pair{nextGroup_, +1}}) {
      if (!button) continue;
      const std::optional<int> landing = groupLanding(delta);
      if (landing) button->setText(texts().swipeReviewGroupLabel(reel_[*landing].groupNumber));
    }
  }
  refreshFrames();
}

// Makes a card if setIndex dropped the last one, else reuses it, moving it into the new stage
// after a rebuild.
void SwipeReviewScreen::placeCard(const SwipeReelEntry& entry) {
  if (!stage_) return;
  if (!card_) {
    QPointer<SwipeReviewScreen> self(this);
    // The callbacks hold a copy of this card's photo instead of asking for the current one, so a
    // card that finishes late still decides its own photo.
    const PhotoDto photo = entry.photo;
    SwipeCardCallbacks callbacks;
    callbacks.onDecide = [self, photo](PhotoAction action) -> QCoro::Task<> {
      // The card expects a task in any case, so a vanished screen yields one that ends without
      // doing anything.
      if (!self) return []() -> QCoro::Task<> { co_return; }();
      return self->decide(photo, action);
    };
    callbacks.onClear = [self, photo](PhotoAction action) -> QCoro::Task<> {
      if (!self) return []() -> QCoro::Task<> { co_return; }();
      return self->clearDecision(photo, action);
    };
    callbacks.onKeepBlocked = [self] {
      if (self) self->showKeepBlockedMessage();
    };
    callbacks.onOpenDetails = [self, photo] {
      if (self) self->openPhotoDetails(photo);
    };
    card_ = new SwipeCard(entry.photo, entry.photo.suggestedKeep, input_.decisionOf(entry.photo), std::move(callbacks),
                          stage_);
    // Each card carries the hint: one shown over a card that goes is shown
    // again over the next.
    new CoachMarkAnchor(CoachMarkId::swipeToDecide, card_);
    stage_->layout()->addWidget(card_);
  } else {
    if (card_->parentWidget() != stage_) {
      card_->setParent(stage_);
      stage_->layout()->addWidget(card_);
    }
    card_->setDecision(input_.decisionOf(entry.photo));
  }
  card_->show();
  // Counted from one for display, within the group if there is one: index 2 in a group of 4 reads
  // as 3 of 4. On a flat reel it is the place in the whole reel.
  const int position = entry.group ? entry.indexInGroup + 1 : index_ + 1;
  const int total = entry.group ? entry.groupSize : static_cast<int>(reel_.size());
  card_->setProgressText(texts().swipeReviewProgress(position, total));
}

QString SwipeReviewScreen::titleText(const SwipeReelEntry* entry) const {
  if (!entry || !entry->group) return input_.tabName;
  return input_.isBursts ? texts().reviewBurstGroupHeader(entry->groupNumber, entry->groupSize)
                         : texts().reviewScreenGroupHeader(entry->groupNumber, entry->groupSize);
}

// Sets tabLabel_ and title_ on the way; the title's text is left to refreshChrome, since it
// changes with the photo.
QWidget* SwipeReviewScreen::buildTopBar() {
  auto* bar = new QWidget(content_);
  bar->setObjectName(QStringLiteral("swipe.topBar"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(12, 8, 12, 8);
  auto* closeCluster = new QWidget(bar);
  auto* clusterRow = new QHBoxLayout(closeCluster);
  clusterRow->setContentsMargins(0, 0, 0, 0);
  auto* closeButton = new QToolButton(closeCluster);
  closeButton->setObjectName(QStringLiteral("swipe.close"));
  closeButton->setToolTip(texts().swipeReviewCloseTooltip());
  closeButton->setAccessibleName(closeButton->toolTip());
  closeButton->setIcon(materialIcon(MaterialIcon::close, &ColorScheme::onSurface));
  closeButton->setIconSize(QSize(20, 20));
  closeButton->setAutoRaise(true);
  connect(closeButton, &QToolButton::clicked, this, [this] { close(std::nullopt); });
  clusterRow->addWidget(closeButton);
  clusterRow->addWidget(new Keycap(QStringLiteral("Esc"), closeCluster));
  row->addWidget(closeCluster);

  auto* titles = new QVBoxLayout();
  titles->setSpacing(0);
  auto* tab = new QLabel(input_.tabName, bar);
  tab->setAlignment(Qt::AlignCenter);
  QFont f = tab->font();
  f.setPointSizeF(f.pointSizeF() * 0.85);
  tab->setFont(f);
  titles->addWidget(tab);
  tabLabel_ = tab;
  auto* titleLabel = new QLabel(bar);
  titleLabel->setObjectName(QStringLiteral("swipe.title"));
  titleLabel->setAlignment(Qt::AlignCenter);
  QFont tf = titleLabel->font();
  tf.setPointSizeF(tf.pointSizeF() * 1.2);
  tf.setWeight(QFont::DemiBold);
  titleLabel->setFont(tf);
  titles->addWidget(titleLabel);
  title_ = titleLabel;
  row->addLayout(titles, 1);
  // As wide as the close cluster, so the title is centred on the bar.
  auto* placeholder = new QWidget(bar);
  placeholder->setFixedWidth(closeCluster->sizeHint().width());
  row->addWidget(placeholder);
  return bar;
}

// Only the empty frame. The card is added by placeCard, which finds the place through stage_ and
// its layout.
QWidget* SwipeReviewScreen::buildStage() {
  auto* stage = new QWidget(content_);
  stage->setObjectName(QStringLiteral("swipe.stage"));
  auto* layout = new QVBoxLayout(stage);
  layout->setContentsMargins(16, 8, 16, 8);
  stage_ = stage;
  return stage;
}

// Builds delete, keep and, in a group, keep-only-this between them. Needs a current photo, so it
// is not called for the done view. availableWidth is the width of the column it goes into, which
// is less than the screen's beside the side panel.
QWidget* SwipeReviewScreen::buildDecisionRow(int availableWidth) {
  auto* row = new QWidget(content_);
  row->setObjectName(QStringLiteral("swipe.decisionRow"));
  const bool grouped = current().group.has_value();
  const int gap = width() >= 600 ? 28 : 8;
  QFont large = font();
  large.setWeight(QFont::DemiBold);
  const QFontMetrics metrics(large);
  // Both labels plus a fixed allowance and the two gaps. With labels of 50 and 40 on a screen
  // under 600 wide that is 50 + 40 + 132 + 16 = 238, or 310 in a group; a grouped row with 300
  // available therefore turns compact.
  int needed = metrics.horizontalAdvance(texts().swipeReviewDeleteLabel()) +
               metrics.horizontalAdvance(texts().photoCardKeep()) + 132 + 2 * gap;
  if (grouped) needed += 72;
  const bool compact = availableWidth < needed;
  row->setProperty("compact", compact);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(16, 8, 16, 8);
  layout->setSpacing(gap);
  layout->addStretch();

  // The buttons act on the photo shown when they are pressed.
  auto* remove = actionButton(QStringLiteral("swipe.delete"), texts().swipeReviewDeleteLabel(), false,
                              &ColorScheme::deleteFrame, false, compact, row);
  connect(remove, &QPushButton::clicked, this, [this] {
    if (!done_ && !reel_.isEmpty()) flingThenDecide(current().photo, PhotoAction::remove);
  });
  // Disabled while the photo is kept; a tap then says why.
  new DisabledTapFilter(remove, [this] { showKeepBlockedMessage(); });
  deleteButton_ = remove;
  layout->addWidget(actionColumn(remove, QStringLiteral("←"), QStringLiteral("D"), row));

  if (grouped) {
    auto* keepOnly = new QPushButton(row);
    keepOnly->setObjectName(QStringLiteral("swipe.keepOnlyThis"));
    keepOnly->setToolTip(texts().photoCardKeepOnlyThisTooltip());
    // Also when the row leaves it only its icon.
    keepOnly->setAccessibleName(texts().swipeReviewKeepOnlyThis());
    keepOnly->setIcon(materialIcon(MaterialIcon::doneAll, &ColorScheme::onSecondaryContainer));
    keepOnly->setText(texts().swipeReviewKeepOnlyThis());
    styleTonalButton(keepOnly);
    keepOnly->setMinimumHeight(44);
    keepOnly->setEnabled(!reveal_);
    connect(keepOnly, &QPushButton::clicked, this,
            [this] { spawnDetached(applyKeepOnlyThis(), QStringLiteral("swipe_keep_only")); });
    keepOnlyButton_ = keepOnly;
    new CoachMarkAnchor(CoachMarkId::keepOnlyThis, keepOnly);
    auto* holder = new QWidget(row);
    auto* holderLayout = new QVBoxLayout(holder);
    // The other two buttons have their keycaps below them; the margin at the bottom lifts this one
    // towards their level.
    holderLayout->setContentsMargins(0, 0, 0, 22);
    holderLayout->addWidget(keepOnly);
    layout->addWidget(holder);
  } else {
    keepOnlyButton_ = nullptr;
  }

  auto* keep = actionButton(QStringLiteral("swipe.keep"), texts().photoCardKeep(), true, &ColorScheme::keepFrame, true,
                            compact, row);
  connect(keep, &QPushButton::clicked, this, [this] {
    if (!done_ && !reel_.isEmpty()) flingThenDecide(current().photo, PhotoAction::keep);
  });
  layout->addWidget(actionColumn(keep, QStringLiteral("→"), QStringLiteral("K"), row));
  layout->addStretch();
  // The keep-only-this button takes what the two columns leave: with its label
  // when that fits, else as an icon button, so the row never outgrows the page.
  if (keepOnlyButton_) {
    // The 32 is the row's left and right margin of 16 each. With buttons of 120 and 110 and gaps
    // of 28 the columns take 318; of 400 available that leaves 82, below the minimum of 96, so the
    // label goes. It also goes when the rest is above 96 but narrower than the labelled button.
    const int columns = remove->sizeHint().width() + keep->sizeHint().width() + 2 * gap + 32;
    if (availableWidth - columns < std::max(96, keepOnlyButton_->sizeHint().width())) {
      static_cast<QPushButton*>(keepOnlyButton_.data())->setText(QString());
    }
  }
  return row;
}

// The group controls under the card when there is no side panel. Strip and position label are
// created empty and filled by refreshChrome.
QWidget* SwipeReviewScreen::buildGroupBar() {
  auto* bar = new QWidget(content_);
  bar->setObjectName(QStringLiteral("swipe.groupBar"));
  auto* column = new QVBoxLayout(bar);
  column->setContentsMargins(8, 0, 8, 8);
  auto* row = new QHBoxLayout();
  auto arrow = [&](int delta) -> QWidget* {
    // Without a group to land on in this direction, an empty square holds the place at that end of
    // the strip.
    if (!groupLanding(delta)) {
      auto* space = new QWidget(bar);
      space->setFixedSize(40, 40);
      return space;
    }
    auto* button = new QToolButton(bar);
    button->setObjectName(delta < 0 ? QStringLiteral("swipe.previousGroup") : QStringLiteral("swipe.nextGroup"));
    button->setToolTip(delta < 0 ? texts().swipeReviewPreviousGroupTooltip() : texts().swipeReviewNextGroupTooltip());
    button->setAccessibleName(button->toolTip());
    button->setIcon(materialIcon(delta < 0 ? MaterialIcon::chevronLeft : MaterialIcon::chevronRight,
                                 &ColorScheme::onSecondaryContainer));
    styleTonalIconButton(button);
    connect(button, &QToolButton::clicked, this, [this, delta] { goToGroup(delta); });
    return button;
  };
  row->addWidget(arrow(-1));
  groupStrip_ = new Filmstrip(bar);
  row->addWidget(groupStrip_, 1);
  row->addWidget(arrow(+1));
  column->addLayout(row);
  auto* position = new QHBoxLayout();
  position->addStretch();
  groupPosition_ = new QLabel(bar);
  position->addWidget(groupPosition_);
  const int groupCount = input_.groups ? static_cast<int>(input_.groups->size()) : 1;
  // The arrow keys jump between groups, so their hints appear only when there is more than one.
  if (groupCount > 1) {
    position->addWidget(new Keycap(QStringLiteral("↑"), bar));
    position->addWidget(new Keycap(QStringLiteral("↓"), bar));
  }
  position->addStretch();
  column->addLayout(position);
  return bar;
}

// The wide-screen counterpart of the group bar: a grid of frames and labelled jump buttons. Its
// fixed width is the 300 that rebuild subtracts for the decision row, so the two must change
// together.
QWidget* SwipeReviewScreen::buildGroupPanel() {
  auto* panel = new QWidget(content_);
  panel->setObjectName(QStringLiteral("swipe.groupPanel"));
  setReadingBlock(panel);
  panel->setFixedWidth(300);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(12, 8, 12, 12);
  groupPosition_ = new QLabel(panel);
  QFont f = groupPosition_->font();
  f.setWeight(QFont::DemiBold);
  groupPosition_->setFont(f);
  column->addWidget(groupPosition_);
  groupFrames_ = new GroupFrameGrid(panel);
  column->addWidget(groupFrames_, 1);

  auto* nav = new QHBoxLayout();
  for (int delta : {-1, +1}) {
    if (!groupLanding(delta)) {
      // The stretch takes the missing button's place, so a lone next button still sits on the
      // right.
      nav->addStretch();
      continue;
    }
    auto* holder = new QVBoxLayout();
    // Created without text; refreshChrome adds the number of the target group and renews it as the
    // position moves.
    auto* button = new QPushButton(panel);
    button->setObjectName(delta < 0 ? QStringLiteral("swipe.previousGroup") : QStringLiteral("swipe.nextGroup"));
    styleTonalButton(button);
    button->setIcon(materialIcon(delta < 0 ? MaterialIcon::chevronLeft : MaterialIcon::chevronRight,
                                 &ColorScheme::onSecondaryContainer));
    // The chevron on the outer side: after the label on the next button.
    if (delta > 0) button->setLayoutDirection(Qt::RightToLeft);
    connect(button, &QPushButton::clicked, this, [this, delta] { goToGroup(delta); });
    (delta < 0 ? previousGroup_ : nextGroup_) = button;
    holder->addWidget(button);
    holder->addWidget(new Keycap(delta < 0 ? QStringLiteral("↑") : QStringLiteral("↓"), panel), 0,
                      delta < 0 ? Qt::AlignLeft : Qt::AlignRight);
    nav->addLayout(holder);
    if (delta < 0) nav->addStretch();
  }
  column->addLayout(nav);
  return panel;
}

// Sums up the decisions as they stand and offers the ways out. It is built anew each time it
// shows, so the counts are never updated in place.
QWidget* SwipeReviewScreen::buildDoneView() {
  int kept = 0;
  int pending = 0;
  for (const SwipeReelEntry& entry : reel_) {
    const auto decision = input_.decisionOf(entry.photo);
    // Each comparison adds 0 or 1. An undecided photo matches neither, so the two counts need not
    // add up to the length of the reel.
    kept += decision == PhotoAction::keep;
    pending += decision == PhotoAction::remove;
  }
  auto* scroll = new QScrollArea(content_);
  scroll->setObjectName(QStringLiteral("swipe.done"));
  // Its buttons take the focus, the view scrolls to them.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Made without a parent; setWidget at the end hands it to the scroll area, after its layout is
  // complete.
  auto* page = new QWidget();
  auto* outer = new QVBoxLayout(page);
  outer->addStretch();
  auto* box = new QWidget(page);
  box->setMaximumWidth(340);
  auto* column = new QVBoxLayout(box);
  column->setSpacing(12);
  column->addWidget(new IconView(MaterialIcon::checkCircle, &ColorScheme::primary, 48, box), 0, Qt::AlignHCenter);
  auto* title = new QLabel(texts().swipeReviewDoneTitle(input_.tabName), box);
  title->setAlignment(Qt::AlignCenter);
  title->setWordWrap(true);
  QFont tf = title->font();
  tf.setPointSizeF(tf.pointSizeF() * 1.4);
  tf.setWeight(QFont::DemiBold);
  title->setFont(tf);
  column->addWidget(title);
  auto* subtitle = new QLabel(texts().swipeReviewDoneSubtitle(), box);
  subtitle->setAlignment(Qt::AlignCenter);
  subtitle->setWordWrap(true);
  column->addWidget(subtitle);
  auto* chips = new QHBoxLayout();
  chips->addStretch();
  auto chip = [&](const QString& text, const QString& identifier) {
    auto* label = new QLabel(text, box);
    label->setObjectName(identifier);
    label->setContentsMargins(12, 6, 12, 6);
    setThemedStyleSheet(label, [](const ColorScheme& c) {
      return QStringLiteral("QLabel { border: 1px solid %1; border-radius: 8px; }").arg(cssColor(c.outline));
    });
    chips->addWidget(label);
  };
  chip(texts().swipeReviewDoneKeptCount(kept), QStringLiteral("swipe.doneKeptChip"));
  chip(texts().reviewScreenPendingDeleteCount(pending), QStringLiteral("swipe.donePendingDeleteChip"));
  chips->addStretch();
  column->addLayout(chips);
  // The button depends on the next tab's name, while the result carries its index, so the caller
  // should set both or neither.
  if (input_.nextTabName) {
    auto* next = new QPushButton(texts().swipeReviewContinueToTab(*input_.nextTabName), box);
    next->setObjectName(QStringLiteral("swipe.doneContinue"));
    styleFilledButton(next);
    next->setMinimumHeight(44);
    next->setDefault(true);
    connect(next, &QPushButton::clicked, this, [this] { close(SwipeReviewResult{input_.nextTabIndex}); });
    column->addWidget(next);
  }
  auto* back = new QPushButton(texts().swipeReviewBackToReview(), box);
  back->setObjectName(QStringLiteral("swipe.doneBackToReview"));
  styleOutlinedButton(back);
  back->setMinimumHeight(44);
  connect(back, &QPushButton::clicked, this, [this] { close(std::nullopt); });
  column->addWidget(back);
  // Missing after a successful undo or when nothing was decided in this visit, for instance when a
  // finished reel opens straight on this view.
  if (undo_) {
    auto* undo = new QPushButton(texts().commonUndo(), box);
    undo->setObjectName(QStringLiteral("swipe.doneUndo"));
    styleTextButton(undo);
    connect(undo, &QPushButton::clicked, this, [this] { spawnDetached(undoLast(), QStringLiteral("swipe_undo")); });
    column->addWidget(undo, 0, Qt::AlignHCenter);
  }
  outer->addWidget(box, 0, Qt::AlignHCenter);
  outer->addStretch();
  scroll->setWidget(page);
  return scroll;
}

}  // namespace zandel
