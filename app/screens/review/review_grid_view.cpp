/*
 * Shows one review tab as a scrolling grid in which only the rows near the viewport have widgets.
 * Content changes, ratio news and resizes mark the content or layout as outdated; relayout then
 * reloads what is needed, computes the rows, restores the scroll position or focus and calls
 * bindVisible. bindVisible takes cards, headers and exact-group views from pools, binds the new
 * ones and places them, and it also runs on each scroll. slotOf_ leads from a card back to its
 * section and photo, so card signals can find their data. A hidden grid does no layout work until
 * showEvent.
 */
#include "screens/review/review_grid_view.h"

#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>

#include <cmath>

#include "l10n/app_localizations_ext.h"
#include "screens/review/aspect_ratio_cache.h"
#include "screens/review/exact_group_view.h"
#include "screens/review/review_headers.h"
#include "screens/review/shared_photo_card.h"
#include "services/core/async.h"

namespace zandel {
namespace {

// Packs section and photo into one key for the card pool: section 0, photo 5 gives 4294967296 + 5
// = 4294967301. Photo numbers stay in the lower 32 bits, so two slots cannot share a key.
qint64 slotKey(int section, int photo) {
  return (static_cast<qint64>(section + 1) << 32) | static_cast<quint32>(photo);
}

// Ratios are looked up by the thumbnail's path where there is one, else by the photo's own path.
QString ratioKey(const PhotoDto& p) { return QString::fromStdString(p.thumbnailPath.value_or(p.path)); }

// Takes group and photo by value, so the detached task has its own copies even if the grid reloads
// while it runs. The state is held weakly and tested before use.
QCoro::Task<> keepOnlyThis(QPointer<ReviewState> state, GroupDto group, PhotoDto photo) {
  if (!state) co_return;
  auto apply = state->applyGroupKeeper(std::move(group), std::move(photo), DecisionSource::grid);
  co_await std::move(apply);
}

}  // namespace

// The second function given to cards_ erases a card's slot, so signals from a card without a slot
// are ignored. A given list header is moved into the viewport, which makes the viewport its owner.
// flatHeader_ exists on the everythingElse tab alone and is null elsewhere, hence the null tests
// further down.
ReviewGridView::ReviewGridView(SwipeTabKind kind, ReviewState* state, PhotoCardFactory cardFactory,
                               ListHeader* listHeader, QWidget* parent)
    : QAbstractScrollArea(parent),
      kind_(kind),
      state_(state),
      cardFactory_(cardFactory ? std::move(cardFactory) : defaultPhotoCardFactory()),
      listHeader_(listHeader),
      cards_([this] { return makeCard(); }, [this](ReviewPhotoCard* card) { slotOf_.erase(card); }),
      headers_([this] { return makeHeader(); }),
      exactGroups_([this] { return makeExactGroup(); }),
      empty_(new EmptyReviewState(viewport())) {
  setObjectName(QStringLiteral("review.") + tabViewName(kind));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The cards' controls take the focus; the grid scrolls to them.
  setFocusPolicy(Qt::NoFocus);
  viewport()->setAutoFillBackground(false);
  verticalScrollBar()->setSingleStep(48);
  empty_->setText(tabEmptyText(kind, AppLocalizationsX::l10n()));
  empty_->hide();
  if (listHeader_) {
    listHeader_->setParent(viewport());
    listHeader_->hide();
  }
  if (kind == SwipeTabKind::everythingElse) {
    flatHeader_ = new QLabel(AppLocalizationsX::l10n().reviewEverythingElseHeader(), viewport());
    flatHeader_->setObjectName(QStringLiteral("review.everythingElseHeader"));
    flatHeader_->setWordWrap(true);
    flatHeader_->setForegroundRole(QPalette::PlaceholderText);
    flatHeader_->hide();
  }
  // A hidden tab just remembers that its content is outdated. It goes on using its old copy, whose
  // slots still match, until it is shown.
  connect(state_, &ReviewState::contentChanged, this, [this] {
    dirtyContent_ = true;
    if (isVisible()) relayout(true);
  });
  connect(&state_->decisions(), &ReviewDecisions::changed, this, &ReviewGridView::refreshDecisions);
  // Exact duplicates are laid out from a photo count, not from image ratios, so that tab does not
  // listen for learned ratios.
  if (isGroupTab(kind) && kind != SwipeTabKind::exactDuplicates) {
    connect(&AspectRatioCache::instance(), &AspectRatioCache::learned, this, &ReviewGridView::onRatiosLearned);
  }
}

ReviewGridView::~ReviewGridView() = default;

// Cell heights of the flat tabs and heights of exact groups follow from this value, so a new one
// calls for a full layout but leaves the content alone.
void ReviewGridView::setTabHeight(double tabHeight) {
  if (tabHeight == tabHeight_) return;
  tabHeight_ = tabHeight;
  dirtyLayout_ = true;
  if (isVisible()) relayout(true);
}

// Flat tabs have a single list and ignore the section. For group tabs the section must be in range
// and the group must have photos. The reference holds until the next reloadContent.
const std::vector<PhotoDto>& ReviewGridView::sectionPhotos(int section) const {
  if (!isGroupTab(kind_)) return flat_;
  return *groups_[static_cast<std::size_t>(section)].group.photos;
}

const PhotoDto& ReviewGridView::photoAt(int section, int photo) const {
  return sectionPhotos(section)[static_cast<std::size_t>(photo)];
}

// Needs ratios to be as long as keys. Returns whether a number changed, so the caller can skip a
// layout that would come out the same. If two of three keys are cached as 1.5 and 0.75, the third
// stays at 1.0 and the group stays incomplete.
bool ReviewGridView::readRatios(GroupRatios& group) {
  const AspectRatioCache& cache = AspectRatioCache::instance();
  bool changed = false;
  bool complete = true;
  for (std::size_t i = 0; i < group.keys.size(); ++i) {
    const std::optional<double> known = cache.cached(group.keys[i]);
    complete = complete && known.has_value();
    // An image not measured yet is laid out as a square until its ratio arrives.
    const double ratio = known.value_or(1.0);
    if (ratio != group.ratios[i]) {
      group.ratios[i] = ratio;
      changed = true;
    }
  }
  group.complete = complete;
  return changed;
}

void ReviewGridView::reloadContent() {
  dirtyContent_ = false;
  groups_.clear();
  flat_.clear();
  ratios_.clear();
  if (isGroupTab(kind_)) {
    groups_ = state_->tabs().visibleGroups(kind_);
    ratios_.reserve(groups_.size());
    for (const VisibleGroup& g : groups_) {
      GroupRatios& group = ratios_.emplace_back();
      for (const PhotoDto& p : *g.group.photos) group.keys.push_back(ratioKey(p));
      // All ratios start as squares so that readRatios has a slot for each key; whatever the cache
      // knows is filled in right after.
      group.ratios.assign(group.keys.size(), 1.0);
      readRatios(group);
    }
  } else {
    flat_ = state_->tabs().flatPhotos(kind_);
  }
  // Everything is bound afresh against the new content.
  cards_.releaseAll();
  headers_.releaseAll();
  exactGroups_.releaseAll();
}

// Remembers the row at the top edge and how far it is scrolled. For a row at 950 and a scroll
// value of 1000 the offset is -50. At the very top there is no anchor, so the view stays at 0 even
// if rows above the old first row grow.
std::optional<ReviewGridView::Anchor> ReviewGridView::currentAnchor() const {
  if (layout_.rows.empty()) return std::nullopt;
  const double top = verticalScrollBar()->value();
  if (top <= 0) return std::nullopt;
  const int index = layout_.rowAt(top);
  if (index < 0) return std::nullopt;
  const GridRow& row = layout_.rows[static_cast<std::size_t>(index)];
  Anchor anchor{row.kind, row.section, row.items.empty() ? 0 : row.items.front().photo, row.y - top};
  if (row.kind == GridRowKind::flatRow) anchor.photo = row.firstPhoto;
  return anchor;
}

// Order matters here: anchor and focus are read from the old state, then content, rows and scroll
// range are renewed, then the scroll value is set, and the widgets are bound last.
void ReviewGridView::relayout(bool keepAnchor) {
  const std::optional<Anchor> anchor = keepAnchor ? currentAnchor() : std::nullopt;
  // The anchor names photos by their place in the old content; it only
  // holds while the content stays.
  const bool contentChanging = dirtyContent_;
  // Binding afresh hides every card: the keyboard would go on to whatever
  // control comes next, so it is brought back to its photo's control.
  const std::optional<FocusedControl> focused = contentChanging ? focusedControl() : std::nullopt;
  if (dirtyContent_) reloadContent();
  dirtyLayout_ = false;
  ++relayouts_;
  const double width = viewport()->width();
  // Held at 1 or more, so that a viewport narrower than its padding does not give a zero or
  // negative width.
  const double contentWidth = std::max(1.0, width - 2 * GridLayouter::kPadding);
  if (isGroupTab(kind_)) {
    GridLayouter::GroupMetrics metrics;
    metrics.listHeaderHeight = listHeader_ ? listHeader_->heightAt(static_cast<int>(contentWidth)) : 0;
    metrics.cardExtraHeight = kReviewCardExtraHeight;
    // The empty text fills what the list header leaves free, but gets at least 240 px: a 900 px
    // viewport with a 100 px header gives 760, a 300 px one gives 240.
    metrics.emptyHeight = std::max(240.0, viewport()->height() - metrics.listHeaderHeight - 40);
    const double tabHeight = tabHeight_;
    metrics.exactGroupHeight = [tabHeight](int count, double w) {
      return ExactGroupView::heightFor(count, w, tabHeight);
    };
    std::vector<GroupSection> sections;
    sections.reserve(groups_.size());
    for (std::size_t i = 0; i < groups_.size(); ++i) {
      // The flag is set per group from its kind, not from the tab.
      sections.push_back(GroupSection{ratios_[i].ratios, groups_[i].group.kind == "exact_duplicate"});
    }
    layout_ = GridLayouter::layoutGroups(width, sections, metrics);
  } else {
    GridLayouter::FlatMetrics metrics;
    metrics.cellHeight = GridLayouter::flatCellHeight(tabHeight_);
    metrics.emptyHeight = std::max(240.0, viewport()->height() - 40.0);
    if (flatHeader_) metrics.headerHeight = flatHeader_->heightForWidth(static_cast<int>(contentWidth));
    layout_ = GridLayouter::layoutFlat(width, static_cast<int>(flat_.size()), metrics);
  }
  // Comes before the scroll value is set, because the bar clamps values to its range and would cut
  // a position that only the new, taller layout allows.
  updateScrollRange();
  QScrollBar* bar = verticalScrollBar();
  if (anchor && !contentChanging) {
    for (const GridRow& row : layout_.rows) {
      if (row.kind != anchor->kind || row.section != anchor->section) continue;
      // A photo can land in another row when the width changes, so rows are matched by the photo
      // they hold. If photo 12 led a row of six and rows now have five, the row starting at 10
      // holds 10 to 14 and matches. Headers and exact groups match by kind and section alone.
      const bool holds =
          row.kind == GridRowKind::flatRow
              ? anchor->photo >= row.firstPhoto && anchor->photo < row.firstPhoto + static_cast<int>(row.items.size())
          : row.kind == GridRowKind::packedRow
              ? std::any_of(row.items.begin(), row.items.end(),
                            [&](const JustifiedItem& i) { return i.photo == anchor->photo; })
              : true;
      if (!holds) continue;
      // Puts the row back at its old distance from the top edge: a row now at 1200 with offset -50
      // gives the value 1250.
      bar->setValue(static_cast<int>(std::lround(row.y - anchor->offset)));
      break;
    }
  }
  bindVisible();
  if (focused) focusAgain(*focused);
}

// Walks up from the focused widget to the card or copy row that holds it. The control is
// remembered by photo id, object name and class, not by pointer, since the pools may give the
// photo another widget afterwards.
std::optional<ReviewGridView::FocusedControl> ReviewGridView::focusedControl() const {
  QWidget* focus = window()->focusWidget();
  if (!focus || !viewport()->isAncestorOf(focus)) return std::nullopt;
  for (QWidget* w = focus; w && w != viewport(); w = w->parentWidget()) {
    std::optional<qint64> photoId;
    if (const auto* card = qobject_cast<const ReviewPhotoCard*>(w)) photoId = card->state().photo.id;
    if (const auto* row = qobject_cast<const ExactCopyRow*>(w)) photoId = row->photo().id;
    if (photoId) return FocusedControl{*photoId, focus->objectName(), focus->metaObject()->className()};
  }
  return std::nullopt;
}

// Looks among the bound cards first, then among the exact-copy rows. Hidden rows are passed over,
// as a pooled one may still carry a photo it showed earlier. If the photo is not bound now, the
// focus is left as it is.
void ReviewGridView::focusAgain(const FocusedControl& control) {
  QWidget* holder = cardForPhoto(control.photoId);
  if (!holder) {
    for (ExactCopyRow* row : viewport()->findChildren<ExactCopyRow*>()) {
      if (row->isVisible() && row->photo().id == control.photoId) holder = row;
    }
  }
  if (!holder) return;
  const auto same = [&control](const QWidget* w) {
    return w->isVisible() && w->objectName() == control.name && control.type == w->metaObject()->className();
  };
  // The holder itself may have been the focused control, so it is tried before its children.
  QWidget* target = same(holder) ? holder : nullptr;
  for (QWidget* w : holder->findChildren<QWidget*>()) {
    if (target) break;
    if (same(w)) target = w;
  }
  if (target && target->isEnabled()) target->setFocus(Qt::OtherFocusReason);
}

// Cards are reused for different photos, so the handlers look up the slot when a signal comes and
// do not capture a photo when the card is made.
ReviewPhotoCard* ReviewGridView::makeCard() {
  ReviewPhotoCard* card = cardFactory_(viewport());
  QPointer<ReviewState> state(state_);
  connect(card, &ReviewPhotoCard::selectRequested, this, [this, card](bool selected) {
    const auto slot = slotOf_.find(card);
    if (slot == slotOf_.end()) return;
    const PhotoDto& photo = photoAt(slot->second.section, slot->second.photo);
    // A plain click makes this photo the start of a later range in its section. The id is stored
    // because a position could point to another photo after a reload.
    rangeAnchors_[slot->second.section] = photo.id;
    state_->decisions().toggleSelected(photo, selected);
  });
  connect(card, &ReviewPhotoCard::actionRequested, this, [this, card](PhotoAction action) {
    const auto slot = slotOf_.find(card);
    if (slot == slotOf_.end()) return;
    // performAction takes the photo by value, so the running task does not depend on the grid's
    // lists.
    spawnDetached(state_->decisions().performAction(photoAt(slot->second.section, slot->second.photo), action),
                  QStringLiteral("review_card_action"));
  });
  connect(card, &ReviewPhotoCard::openRequested, this, [this, card] {
    const auto slot = slotOf_.find(card);
    if (slot != slotOf_.end()) emit openRequested(photoAt(slot->second.section, slot->second.photo));
  });
  connect(card, &ReviewPhotoCard::shiftTapped, this, [this, card] {
    const auto slot = slotOf_.find(card);
    if (slot != slotOf_.end()) selectRangeTo(slot->second.section, photoAt(slot->second.section, slot->second.photo));
  });
  connect(card, &ReviewPhotoCard::keepOnlyThisRequested, this, [this, card, state] {
    const auto slot = slotOf_.find(card);
    // Flat tabs have no groups, so indexing groups_ there would be out of bounds.
    if (slot == slotOf_.end() || !isGroupTab(kind_)) return;
    const VisibleGroup& group = groups_[static_cast<std::size_t>(slot->second.section)];
    spawnDetached(keepOnlyThis(state, group.source, photoAt(slot->second.section, slot->second.photo)),
                  QStringLiteral("review_keep_only_this"));
  });
  return card;
}

GroupHeader* ReviewGridView::makeHeader() {
  auto* header = new GroupHeader(viewport());
  connect(header, &GroupHeader::acceptSuggestionRequested, this, [this, header] {
    // The section is a dynamic property set when bindVisible binds the header, so the handler
    // follows the header's current group. Before the first binding it is invalid and the click is
    // ignored.
    const QVariant section = header->property("section");
    if (!section.isValid()) return;
    const VisibleGroup& group = groups_[static_cast<std::size_t>(section.toInt())];
    std::vector<PhotoDto> keepers;
    for (const PhotoDto& p : *group.group.photos) {
      if (p.suggestedKeep) keepers.push_back(p);
    }
    spawnDetached(state_->acceptGroupSuggestion(group.source, keepers), QStringLiteral("review_accept_group"));
  });
  return header;
}

// These views pass the photo along with their signals, so no slot is needed. The section property
// is read only where the whole group matters.
ExactGroupView* ReviewGridView::makeExactGroup() {
  auto* view = new ExactGroupView(viewport());
  connect(view, &ExactGroupView::actionRequested, this, [this](const PhotoDto& photo, PhotoAction action) {
    spawnDetached(state_->decisions().performAction(photo, action), QStringLiteral("review_exact_action"));
  });
  connect(view, &ExactGroupView::keepOnlyThisRequested, this, [this, view](const PhotoDto& photo) {
    const QVariant section = view->property("section");
    if (!section.isValid()) return;
    spawnDetached(keepOnlyThis(state_, groups_[static_cast<std::size_t>(section.toInt())].source, photo),
                  QStringLiteral("review_keep_only_this"));
  });
  connect(view, &ExactGroupView::openRequested, this, &ReviewGridView::openRequested);
  return view;
}

// Builds the card's full state from the current content and decisions, so binding again is also
// the way to update a card.
PhotoCardState ReviewGridView::cardState(int section, int photo) const {
  const PhotoDto& p = photoAt(section, photo);
  const ReviewDecisions& decisions = state_->decisions();
  PhotoCardState s;
  s.photo = p;
  s.decision = decisions.decisionOf(p.id);
  s.selected = decisions.isSelected(p.id);
  // True for all cards as soon as one photo is selected, so a first or last selection affects
  // cards whose own photo did not change.
  s.selectionMode = !decisions.selected().empty();
  if (isGroupTab(kind_)) {
    s.keepOnlyThis = true;
    s.imageHeight = GridLayouter::kRowHeight;
  } else {
    s.contain = kind_ != SwipeTabKind::everythingElse;
    // A badge that would apply to the whole tab is left off.
    s.hideScreenshotBadge = kind_ == SwipeTabKind::screenshots;
    s.hideQualityBadge = kind_ == SwipeTabKind::lowQuality;
  }
  return s;
}

void ReviewGridView::bindVisible() {
  // The rows point into groups_ and flat_ by index and must not be used while either is outdated.
  // relayout clears both flags before it calls this.
  if (dirtyContent_ || dirtyLayout_) return;
  const double scrollY = verticalScrollBar()->value();
  const double viewH = viewport()->height();
  // The rows on screen plus half a screen on either side.
  const double top = std::max(0.0, scrollY - viewH / 2);
  // With a scroll value of 1000 and a height of 800 the range runs from 600 to 2200, so short
  // scrolls find their widgets in place.
  const double bottom = scrollY + viewH * 1.5;
  const double left = GridLayouter::kPadding;
  const int contentWidth = static_cast<int>(layout_.contentWidth);
  const AppLocalizations& l10n = AppLocalizationsX::l10n();

  bool listHeaderShown = false;
  bool emptyShown = false;
  bool flatHeaderShown = false;
  QSet<int> sectionsInRange;

  const int first = layout_.rowAt(top);
  // rowAt can answer with a negative index, which then starts at row 0. The break below relies on
  // rows being sorted by their y position.
  for (int r = std::max(0, first); r < static_cast<int>(layout_.rows.size()); ++r) {
    const GridRow& row = layout_.rows[static_cast<std::size_t>(r)];
    if (row.y >= bottom) break;
    const int y = static_cast<int>(std::lround(row.y - scrollY));
    const int h = static_cast<int>(std::lround(row.height));
    switch (row.kind) {
      case GridRowKind::listHeader:
        if (listHeader_) {
          listHeader_->setGeometry(static_cast<int>(left), y, contentWidth, h);
          listHeader_->show();
          listHeaderShown = true;
        }
        break;
      case GridRowKind::empty:
        empty_->setGeometry(static_cast<int>(left), y, contentWidth, h);
        empty_->show();
        emptyShown = true;
        break;
      case GridRowKind::flatHeader:
        if (flatHeader_) {
          flatHeader_->setGeometry(static_cast<int>(left), y, contentWidth, h);
          flatHeader_->show();
          flatHeaderShown = true;
        }
        break;
      case GridRowKind::groupHeader: {
        sectionsInRange.insert(row.section);
        // A header already bound to this section is just moved. Binding is done when the pool says
        // it is needed, which keeps scrolling cheap.
        const auto [header, needsBinding] = headers_.take(row.section);
        if (needsBinding) {
          const VisibleGroup& group = groups_[static_cast<std::size_t>(row.section)];
          const qint64 count = static_cast<qint64>(group.group.photos->size());
          // Groups are numbered from 1 by their place among the visible groups, so section 0 is
          // titled as group 1.
          const int index = row.section + 1;
          const QString title = group.group.kind == "exact_duplicate" ? l10n.reviewScreenExactGroupHeader(index, count)
                                : kind_ == SwipeTabKind::bursts       ? l10n.reviewBurstGroupHeader(index, count)
                                                                      : l10n.reviewScreenGroupHeader(index, count);
          int suggested = 0;
          for (const PhotoDto& p : *group.group.photos) suggested += p.suggestedKeep ? 1 : 0;
          header->setProperty("section", row.section);
          header->bind(title, suggested, window()->width());
        }
        header->setGeometry(static_cast<int>(left), y, contentWidth, h);
        header->show();
        break;
      }
      case GridRowKind::exactGroup: {
        sectionsInRange.insert(row.section);
        const auto [view, needsBinding] = exactGroups_.take(row.section);
        if (needsBinding) {
          view->setProperty("section", row.section);
          view->bind(*groups_[static_cast<std::size_t>(row.section)].group.photos, state_->decisions(), tabHeight_);
        }
        view->setGeometry(static_cast<int>(left), y, contentWidth, h);
        view->show();
        break;
      }
      case GridRowKind::packedRow:
      case GridRowKind::flatRow: {
        // Flat tabs use section 0 for their keys and slots, which sectionPhotos then ignores.
        const int section = row.kind == GridRowKind::packedRow ? row.section : 0;
        if (row.kind == GridRowKind::packedRow) sectionsInRange.insert(row.section);
        for (const JustifiedItem& item : row.items) {
          const auto [card, needsBinding] = cards_.take(slotKey(section, item.photo));
          if (needsBinding) {
            // Stored before the bind, so the card's handlers can find their photo from then on.
            slotOf_[card] = CardSlot{section, item.photo};
            card->bind(cardState(section, item.photo));
          }
          card->setGeometry(static_cast<int>(std::lround(left + item.x)), y, static_cast<int>(std::lround(item.width)),
                            h);
          card->show();
        }
        break;
      }
    }
  }
  // What scrolled out of range goes back to the pools.
  cards_.endPass();
  headers_.endPass();
  exactGroups_.endPass();
  // These three widgets are single and not pooled, so no endPass hides them; the flags set in the
  // loop decide.
  if (listHeader_ && !listHeaderShown) listHeader_->hide();
  if (!emptyShown) empty_->hide();
  if (flatHeader_ && !flatHeaderShown) flatHeader_->hide();

  // Learn the ratios of the groups that are being built.
  if (kind_ == SwipeTabKind::similar || kind_ == SwipeTabKind::bursts) {
    AspectRatioCache& cache = AspectRatioCache::instance();
    for (int section : sectionsInRange) {
      const GroupRatios& group = ratios_[static_cast<std::size_t>(section)];
      // Groups near the viewport ask for their missing ratios. Answers come back through
      // onRatiosLearned, whose relayout leads here again; groups whose ratios are all known are
      // skipped, so they ask for nothing more.
      if (group.complete) continue;
      for (const QString& key : group.keys) {
        if (!cache.cached(key)) cache.resolve(key);
      }
    }
  }
}

// Binds again just the cards that look different. With 30 cards bound, selecting the first photo
// turns selection mode on and updates all 30; selecting a second updates one.
void ReviewGridView::refreshDecisions(const ReviewChange& change) {
  if (change.photos.isEmpty() && !change.selection) return;
  const bool selectionMode = !state_->decisions().selected().empty();
  for (const auto& [key, card] : cards_.bound()) {
    const auto slot = slotOf_.find(card);
    if (slot == slotOf_.end()) continue;
    const PhotoDto& photo = photoAt(slot->second.section, slot->second.photo);
    if (!change.photos.contains(photo.id) && card->state().selectionMode == selectionMode) continue;
    card->bind(cardState(slot->second.section, slot->second.photo));
  }
  for (const auto& [section, view] : exactGroups_.bound()) {
    for (const PhotoDto& p : view->photos()) {
      if (change.photos.contains(p.id)) {
        view->refreshDecisions(state_->decisions());
        // One refresh covers the whole view, so the first changed photo is enough.
        break;
      }
    }
  }
}

void ReviewGridView::onRatiosLearned() {
  bool changed = false;
  for (GroupRatios& group : ratios_) {
    // readRatios is called for every group and not behind a short-circuit, since it also stores
    // the new numbers. Just the layout is marked outdated, so the scroll anchor can be used.
    if (readRatios(group)) changed = true;
  }
  if (!changed) return;
  dirtyLayout_ = true;
  if (isVisible()) relayout(true);
}

// Selects everything between the section's anchor and this photo, in either direction: anchor at 5
// and a tap at 2 select 2 to 5. Photos are added and never deselected, and the anchor stays, so a
// further tap extends from the same start. Without an anchor this photo becomes one.
void ReviewGridView::selectRangeTo(int section, const PhotoDto& photo) {
  ReviewDecisions& decisions = state_->decisions();
  const auto anchor = rangeAnchors_.find(section);
  if (anchor == rangeAnchors_.end()) {
    rangeAnchors_[section] = photo.id;
    decisions.toggleSelected(photo, true);
    return;
  }
  const std::vector<PhotoDto>& photos = sectionPhotos(section);
  int from = -1;
  int to = -1;
  for (int i = 0; i < static_cast<int>(photos.size()); ++i) {
    if (photos[static_cast<std::size_t>(i)].id == anchor->second) from = i;
    if (photos[static_cast<std::size_t>(i)].id == photo.id) to = i;
  }
  // The anchor's photo may have left the section since it was set; then the tapped photo alone is
  // selected.
  if (from < 0 || to < 0) {
    decisions.toggleSelected(photo, true);
    return;
  }
  for (int i = std::min(from, to); i <= std::max(from, to); ++i) {
    decisions.toggleSelected(photos[static_cast<std::size_t>(i)], true);
  }
}

// Searches bound cards only, so a photo that is scrolled far away gives null.
ReviewPhotoCard* ReviewGridView::cardForPhoto(qint64 id) const {
  for (const auto& [key, card] : cards_.bound()) {
    if (card->state().photo.id == id) return card;
  }
  return nullptr;
}

std::vector<ReviewPhotoCard*> ReviewGridView::boundCards() const {
  std::vector<ReviewPhotoCard*> out;
  for (const auto& [key, card] : cards_.bound()) out.push_back(card);
  return out;
}

void ReviewGridView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A new width changes how rows break and needs a layout. With a new height alone, the scroll
  // range and the set of bound rows are brought up to date.
  if (event->oldSize().width() != event->size().width()) dirtyLayout_ = true;
  if (!isVisible()) return;
  if (dirtyLayout_ || dirtyContent_) {
    relayout(true);
  } else {
    updateScrollRange();
    bindVisible();
  }
}

// Scrolls by the least distance that leaves 16 px around the widget. In a 600 px viewport a top at
// 5 scrolls up by 11, and a bottom at 620 scrolls down by 36. A widget too tall to fit is aligned
// by its top. Widgets outside the viewport's tree are ignored.
void ReviewGridView::ensureWidgetVisible(QWidget* widget) {
  if (!widget || !viewport()->isAncestorOf(widget)) return;
  constexpr int kMargin = 16;
  const QRect rect(widget->mapTo(viewport(), QPoint(0, 0)), widget->size());
  const int viewHeight = viewport()->height();
  QScrollBar* bar = verticalScrollBar();
  if (rect.top() < kMargin || rect.height() > viewHeight - 2 * kMargin) {
    bar->setValue(bar->value() + rect.top() - kMargin);
  } else if (rect.bottom() > viewHeight - kMargin) {
    bar->setValue(bar->value() + rect.bottom() - (viewHeight - kMargin));
  }
}

// The height is rounded up so that the last fraction of a pixel can be reached: 2000.3 px of rows
// in an 800 px viewport give a maximum of 1201. Content that fits gives 0.
void ReviewGridView::updateScrollRange() {
  QScrollBar* bar = verticalScrollBar();
  bar->setPageStep(viewport()->height());
  bar->setRange(0, std::max(0, static_cast<int>(std::ceil(layout_.height)) - viewport()->height()));
}

void ReviewGridView::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  // Catches up on whatever was marked outdated while the tab was hidden.
  if (dirtyLayout_ || dirtyContent_) relayout(true);
}

void ReviewGridView::scrollContentsBy(int, int dy) {
  // Moves the children and the pixels already drawn; only the strip that
  // comes into view is painted afresh.
  viewport()->scroll(0, dy);
  bindVisible();
  // Qt passes the distance the content moves, which is the reverse of the scroll value: 30 px
  // further down arrives as -30 and is emitted as 30.
  if (dy != 0) emit scrolledBy(-dy);
}

}  // namespace zandel
