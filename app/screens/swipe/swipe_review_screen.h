// The swipe review of one tab: its photos one at a time, decided by dragging
// or flinging the card, by the big buttons or by keys; the screen then moves
// on to the next undecided photo. Grouped tabs run group after group, with
// jumps between groups and "keep only this". The screen never owns decisions:
// it reads them and changes them only through the review's callbacks.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "screens/swipe/swipe_chrome.h"
#include "screens/swipe/swipe_reel.h"
#include "services/photos/decisions_snapshot.h"

class QLabel;
class QPushButton;
class QVariantAnimation;

namespace zandel {

class Filmstrip;
class MessageArea;
class SwipeCard;

struct SwipeReviewInput {
  QString tabName;
  std::optional<QList<GroupDto>> groups;  // none for a flat tab
  QList<PhotoDto> flatPhotos;
  qint64 initialPhotoId = 0;
  DecisionLookup decisionOf;  // the review's live decisions
  std::function<QCoro::Task<>(PhotoDto, PhotoAction)> onDecide;
  std::function<QCoro::Task<int>(GroupDto, PhotoDto)> onKeepOnlyThis;
  std::function<DecisionsSnapshot(QList<PhotoDto>)> captureDecisions;
  std::function<QCoro::Task<>(DecisionsSnapshot)> restoreDecisions;
  std::optional<QString> nextTabName;
  std::optional<int> nextTabIndex;
  bool isBursts = false;
  // Opens the photo's details sheet (the photo views provide it).
  std::function<void(const PhotoDto&, QWidget* parent)> openDetails;
  // Prepares a photo for display: full size or the placeholder only.
  std::function<void(const PhotoDto&, bool includeFull)> precache;
};

class SwipeReviewScreen : public QWidget {
  Q_OBJECT

 public:
  explicit SwipeReviewScreen(SwipeReviewInput input, QWidget* parent = nullptr);
  ~SwipeReviewScreen() override;

  // The page's result: none when closed, the next tab when continuing.
  using CloseHandler = std::function<void(std::optional<SwipeReviewResult>)>;
  void setCloseHandler(CloseHandler handler) { closeHandler_ = std::move(handler); }

  const QList<SwipeReelEntry>& reel() const { return reel_; }
  int index() const { return index_; }
  bool isDone() const { return done_; }
  bool hasUndo() const { return undo_.has_value(); }
  bool revealRunning() const { return reveal_.has_value(); }
  SwipeCard* card() const { return card_; }
  bool sidePanelShown() const;

  // Operations the chrome and the card call.
  QCoro::Task<> decide(PhotoDto photo, PhotoAction action);
  QCoro::Task<> clearDecision(PhotoDto photo, PhotoAction action);
  void flingThenDecide(const PhotoDto& photo, PhotoAction action);
  void showKeepBlockedMessage();
  QCoro::Task<> undoLast();
  QCoro::Task<> applyKeepOnlyThis();
  void goToGroup(int delta);
  void setIndex(int index);
  void openPhotoDetails(const PhotoDto& photo);
  // Handles a key as the screen's keyboard rules say; true when handled.
  bool handleKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void close(std::optional<SwipeReviewResult> result);
  void dropOwnMessage();
  // How far above the window's bottom the screen's messages sit: above the
  // bars under the card.
  int messageBottomMargin() const;
  void advanceAfterDecision();
  // Shows the card at `index` (a frame or a group jump chose it).
  void moveTo(int index);
  void prefetchAround(int index);
  void showUndoMessage(const QString& text, bool undoable = true);
  QCoro::Task<> playKeeperReveal(GroupDto group, PhotoDto keeper, QList<qint64> keptOtherIds);
  bool keysActive() const;
  // The chrome is built for one layout (the done view, the bottom chrome or
  // the side panel) at one width; a move or a decision within it updates the
  // chrome in place, anything else builds it again.
  enum class ChromeLayout { done, bottom, sidePanel };
  struct ChromeShape {
    ChromeLayout layout = ChromeLayout::done;
    int width = 0;
    bool operator==(const ChromeShape&) const = default;
  };
  ChromeShape chromeShape() const;
  void showCurrent();
  // Shows the current entry once the events of this turn are done.
  void scheduleShowCurrent();
  void rebuild();
  void refreshChrome();
  void refreshFrames();
  void placeCard(const SwipeReelEntry& entry);
  QString titleText(const SwipeReelEntry* entry) const;
  QWidget* buildTopBar();
  QWidget* buildStage();
  QWidget* buildDecisionRow(int availableWidth);
  QWidget* buildGroupBar();
  QWidget* buildGroupPanel();
  QWidget* buildDoneView();
  const SwipeReelEntry& current() const { return reel_[index_]; }
  std::optional<int> groupLanding(int delta) const;

  SwipeReviewInput input_;
  CloseHandler closeHandler_;
  QList<SwipeReelEntry> reel_;
  int index_ = 0;
  bool revisiting_ = false;
  bool done_ = false;
  std::optional<DecisionsSnapshot> undo_;
  std::optional<RevealView> reveal_;
  QVariantAnimation* revealAnimation_ = nullptr;
  bool keysFiltered_ = false;  // the application-wide key filter is installed

  QWidget* content_ = nullptr;
  std::optional<ChromeShape> builtShape_;
  QPointer<SwipeCard> card_;
  Filmstrip* filmstrip_ = nullptr;  // flat reels: one strip for the whole reel
  // The parts of the chrome a move updates; they go with `content_`.
  QPointer<QLabel> tabLabel_;
  QPointer<QLabel> title_;
  QPointer<QWidget> stage_;
  QPointer<QPushButton> deleteButton_;
  QPointer<QLabel> groupPosition_;
  QPointer<Filmstrip> groupStrip_;
  QPointer<GroupFrameGrid> groupFrames_;
  QPointer<QPushButton> previousGroup_;
  QPointer<QPushButton> nextGroup_;
  int shownGroupStart_ = -1;  // the reel position of the group the frames show
  QPointer<QWidget> keepOnlyButton_;
  QPointer<MessageArea> messages_;
  bool closed_ = false;
  bool rebuildPending_ = false;
};

}  // namespace zandel
