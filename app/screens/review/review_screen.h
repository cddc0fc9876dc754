// The grid review of one scan summary: the app bar with the title, the
// accept-all, trash and settings actions and the tabs; one virtualized grid
// per tab; the busy cover; the pending-commit or batch bar; the message bar.
#pragma once

#include <QButtonGroup>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <map>
#include <vector>

#include "screens/review/review_handoffs.h"
#include "screens/review/review_host.h"
#include "screens/review/review_photo_card.h"
#include "screens/review/review_state.h"

namespace zandel {

class BatchActionBar;
class PendingCommitBar;
class ReviewGridView;
class ListHeader;
class SortModeHeader;
class GroupingButton;

struct ReviewScreenParts {
  SwipeReviewOpener swipeReview = swipeReviewPageOpener();
  CommitScreenOpener commitScreen = commitScreenPageOpener();
  PhotoCardFactory photoCards = defaultPhotoCardFactory();
  ReviewServices services = ReviewServices::engine();
};

class ReviewScreen : public QWidget, public ReviewHost {
  Q_OBJECT

 public:
  static constexpr int kCompactBelowHeight = 500;
  static constexpr int kToolbarHeight = 56;
  static constexpr int kNarrowBelowWidth = 480;

  explicit ReviewScreen(ReviewScreenArgs args, ReviewScreenParts parts = {}, QWidget* parent = nullptr);
  ~ReviewScreen() override;

  static bool isCompactHeight(int height) { return height < kCompactBelowHeight; }

  ReviewState& state() { return *state_; }
  ReviewGridView* gridFor(SwipeTabKind kind) const;
  ReviewGridView* currentGrid() const;
  bool compact() const { return compact_; }
  double tabHeight() const { return tabHeight_; }
  // The slot of the trash button in the app bar.
  void setTrashButton(QWidget* button);

  QCoro::Task<> openSwipeReview(qint64 photoId, SwipeTabKind kind);
  QCoro::Task<> openCommitScreen();
  QCoro::Task<> openGroupingSheet();
  QCoro::Task<> openSettings();

  // ReviewHost
  // Shown while the page is in the navigator, also under another page.
  bool isShown() const override;
  void showMessage(const ReviewMessage& message) override;
  void clearMessages() override;
  // Every message shown, oldest first (tests).
  const std::vector<ReviewMessage>& shownMessages() const { return shownMessages_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildTabs();
  void refreshTabs();
  void refreshChrome();
  void refreshBottomBar();
  void updateLayoutMode();
  void selectTab(int index, bool count);

  ReviewScreenParts parts_;
  ReviewState* state_;
  bool disposing_ = false;
  bool compact_ = false;
  double tabHeight_ = 500;

  QWidget* appBar_;
  QWidget* titleRow_;
  QLabel* title_;
  QToolButton* back_ = nullptr;
  QToolButton* acceptAll_;
  QWidget* trashSlot_;
  QToolButton* settings_;
  QScrollArea* tabScroll_;
  QWidget* tabBar_;
  QButtonGroup* tabButtons_;
  std::vector<QToolButton*> tabs_;
  QWidget* body_;
  QStackedWidget* stack_;
  std::map<SwipeTabKind, ReviewGridView*> grids_;
  SortModeHeader* exactSort_ = nullptr;
  SortModeHeader* similarSort_ = nullptr;
  SortModeHeader* burstSort_ = nullptr;
  GroupingButton* grouping_ = nullptr;
  QWidget* busyCover_;
  QTimer busyScrimDelay_;
  std::vector<ReviewMessage> shownMessages_;
  PendingCommitBar* pendingBar_;
  BatchActionBar* batchBar_;
};

// How the scan summary opens the review: it hands over what the review is
// given and pushes the page it gets back.
using ReviewScreenFactory = std::function<QWidget*(ReviewScreenArgs args)>;
ReviewScreenFactory reviewScreenFactory();

}  // namespace zandel
