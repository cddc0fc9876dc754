// One tab's photos as a virtualized grid: one scroll area over the rows of
// the layouter, with real widgets only for the rows on screen and one screen
// around them, taken from recyclers. The layout is worked out again
// only when the width, the membership, a ratio or the sort changes; a
// decision repaints the one card it concerns.
#pragma once

#include <QAbstractScrollArea>
#include <QLabel>

#include <unordered_map>
#include <vector>

#include "screens/review/grid_layouter.h"
#include "screens/review/review_photo_card.h"
#include "screens/review/review_state.h"
#include "widgets/scrolls_to_controls.h"
#include "widgets/widget_recycler.h"

namespace zandel {

class EmptyReviewState;
class ExactGroupView;
class GroupHeader;
class ListHeader;

class ReviewGridView : public QAbstractScrollArea, public ScrollsToControls {
  Q_OBJECT

 public:
  ReviewGridView(SwipeTabKind kind, ReviewState* state, PhotoCardFactory cardFactory, ListHeader* listHeader,
                 QWidget* parent = nullptr);
  ~ReviewGridView() override;

  SwipeTabKind kind() const { return kind_; }
  void setTabHeight(double tabHeight);
  double tabHeight() const { return tabHeight_; }

  const GridLayout& gridLayout() const { return layout_; }
  int relayoutCount() const { return relayouts_; }
  int liveCardCount() const { return static_cast<int>(cards_.createdCount()); }
  int boundCardCount() const { return static_cast<int>(cards_.bound().size()); }
  ReviewPhotoCard* cardForPhoto(qint64 id) const;
  std::vector<ReviewPhotoCard*> boundCards() const;
  // Binds the rows of the current scroll position now (tests).
  void bindNow() { bindVisible(); }
  // Scrolls so that `widget`, a control of a row, shows whole (the focus
  // moved to it by the keyboard).
  void ensureWidgetVisible(QWidget* widget) override;

 signals:
  void openRequested(const zandel::PhotoDto& photo);
  void scrolledBy(int dy);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct CardSlot {
    int section = 0;
    int photo = 0;
  };
  struct Anchor {
    GridRowKind kind = GridRowKind::empty;
    int section = -1;
    int photo = 0;
    double offset = 0;
  };

  void reloadContent();
  void relayout(bool keepAnchor);
  void updateScrollRange();
  void bindVisible();
  void refreshDecisions(const ReviewChange& change);
  // The aspect-ratio cache's keys of one group's photos, made once per
  // content, and their ratios (1 until learned); complete once every ratio
  // is known, so nothing more needs resolving.
  struct GroupRatios {
    std::vector<QString> keys;
    std::vector<double> ratios;
    bool complete = false;
  };
  // Reads what the cache knows now; true when a ratio changed.
  static bool readRatios(GroupRatios& group);
  const PhotoDto& photoAt(int section, int photo) const;
  const std::vector<PhotoDto>& sectionPhotos(int section) const;
  PhotoCardState cardState(int section, int photo) const;
  ReviewPhotoCard* makeCard();
  GroupHeader* makeHeader();
  ExactGroupView* makeExactGroup();
  void selectRangeTo(int section, const PhotoDto& photo);
  std::optional<Anchor> currentAnchor() const;
  void onRatiosLearned();
  // The control the keyboard is on in the grid, by the photo it acts on and
  // its kind, so it can be found again once the cards are bound afresh.
  struct FocusedControl {
    qint64 photoId = 0;
    QString name;
    QByteArray type;
  };
  std::optional<FocusedControl> focusedControl() const;
  void focusAgain(const FocusedControl& control);

  SwipeTabKind kind_;
  ReviewState* state_;
  PhotoCardFactory cardFactory_;
  ListHeader* listHeader_;
  double tabHeight_ = 500;
  bool dirtyLayout_ = true;
  bool dirtyContent_ = true;

  std::vector<VisibleGroup> groups_;
  std::vector<PhotoDto> flat_;
  std::vector<GroupRatios> ratios_;
  GridLayout layout_;
  int relayouts_ = 0;

  WidgetRecycler<qint64, ReviewPhotoCard> cards_;  // by slot key
  std::unordered_map<ReviewPhotoCard*, CardSlot> slotOf_;
  WidgetRecycler<int, GroupHeader> headers_;         // by section
  WidgetRecycler<int, ExactGroupView> exactGroups_;  // by section
  EmptyReviewState* empty_;
  QLabel* flatHeader_ = nullptr;
  std::unordered_map<int, qint64> rangeAnchors_;  // per grid: section → photo id
};

}  // namespace zandel
