/*
 * Paints photo frames and lays them out in two containers: a horizontal strip that creates and
 * drops frames as it scrolls, and a two-column grid that holds a frame for each entry given to it.
 * Both take their entries first and their state afterwards; the state passes down to the frames,
 * which repaint if it changed. A tap travels the other way, from the frame through its stored
 * callback with the entry's index. The strip also remembers the last state, because scrolling
 * makes frames long after that state was told.
 */
#include "screens/swipe/swipe_chrome.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QVariantAnimation>

#include <cmath>

#include "l10n/app_localizations_ext.h"
#include "services/core/async.h"
#include "widgets/image_slot.h"
#include "widgets/widget_colors.h"
#include "zandel_ui_kit/material_icon.h"

namespace zandel {
namespace {

constexpr int kFrameWidth = 60;
constexpr int kFrameHeight = 80;
// One frame plus the 6 pixel gap to the next. filmstripNeededWidth counts with the same 66, so the
// two must change together.
constexpr int kFrameExtent = 66;
constexpr int kStripHeight = 108;
// Centres a frame widget in the strip: (108 - 80 - 2) / 2 = 13 pixels above and below. The extra 2
// is the room a current frame rises into.
constexpr int kFrameTop = (kStripHeight - kFrameHeight - 2) / 2;

constexpr int kThumbnailWidth = 240;

// Frames leave the view at once and are freed once the event being handled
// (possibly a tap on one of them) is over.
void dropFrames(QList<ReelFrame*>& frames) {
  for (ReelFrame* frame : frames) {
    frame->hide();
    // Without a parent the frame no longer belongs to the strip or grid, so the deferred delete is
    // what frees it.
    frame->setParent(nullptr);
    frame->deleteLater();
  }
  frames.clear();
}

constexpr int kCellMargin = 8;
constexpr int kCellGap = 8;

// The film under the group panel's frames.
class FilmBackground : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), schemeColor(colorSchemeOf(this).filmStrip));
  }
};

}  // namespace

ReelFrame::ReelFrame(SwipeReelEntry entry, int index, bool large, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), entry_(std::move(entry)), large_(large), onTap_(std::move(onTap)) {
  setObjectName(QStringLiteral("swipe.frame.%1").arg(index));
  // Reads entry_, not the parameter, which the initialiser list has already moved from.
  setAccessibleName(QFileInfo(QString::fromStdString(entry_.photo.path)).fileName());
  setCursor(Qt::PointingHandCursor);
  if (!large_) setFixedSize(kFrameWidth, kFrameHeight + 2);
  thumbnail_ = new ImageSlot(this);
}

QSize ReelFrame::sizeHint() const { return large_ ? QSize(120, 160) : QSize(kFrameWidth, kFrameHeight + 2); }

// A reveal that covers this photo supplies a progress value and says whether the photo is the
// keeper; otherwise revealed_ becomes empty and the plain decision shows. revealKeeper_ keeps its
// old value then, as paintEvent reads it only while revealed_ is set, and a needless change would
// cost a repaint.
void ReelFrame::setState(std::optional<PhotoAction> decision, bool current, const RevealView* reveal) {
  std::optional<double> revealed;
  bool revealKeeper = revealKeeper_;
  if (reveal && reveal->covers(entry_.photo.id)) {
    revealed = reveal->valueFor(entry_.photo.id);
    revealKeeper = reveal->keeperId == entry_.photo.id;
  }
  // A long strip is told its state on every move: only the frames that
  // change paint again.
  if (decision == decision_ && current == current_ && revealed == revealed_ && revealKeeper == revealKeeper_) return;
  decision_ = decision;
  current_ = current;
  revealed_ = revealed;
  revealKeeper_ = revealKeeper;
  update();
}

void ReelFrame::mouseReleaseEvent(QMouseEvent* event) {
  // A press that is dragged off the frame before release does not count as a tap.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

void ReelFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Set before save(), so the restore() further down keeps it and the border is dimmed along with
  // the photo.
  if (large_ && !current_) painter.setOpacity(0.68);
  // Which decision shows, and how far (t) the reveal has brought it.
  std::optional<PhotoAction> shown = decision_;
  double t = 1;
  if (revealed_) {
    t = *revealed_;
    // During a reveal the stored decision is ignored: nothing shows at 0, then the keeper turns to
    // keep and the other covered frames to remove.
    shown = t == 0 ? std::nullopt : std::optional<PhotoAction>(revealKeeper_ ? PhotoAction::keep : PhotoAction::remove);
  }
  const ColorScheme& scheme = colorSchemeOf(this);
  const QColor accent = schemeColor(shown == PhotoAction::keep ? scheme.keepFrame : scheme.deleteFrame);
  const int lift = current_ ? 2 : 0;
  // The box sits 2 pixels down and moves to the top of the widget when current, so the lift needs
  // no change of geometry.
  const QRectF box = large_ ? QRectF(rect()).adjusted(0, 0, 0, -2).translated(0, 2 - lift)
                            : QRectF(0, 2 - lift, kFrameWidth, kFrameHeight);
  QPainterPath clip;
  clip.addRoundedRect(box, 6, 6);
  painter.save();
  painter.setClipPath(clip);
  // Asked for on the first paint: frames of a long strip that never scroll
  // into view never decode.
  if (!thumbnail_->hasKey()) {
    thumbnail_->setKey(ImageKey::atWidth(QString::fromStdString(entry_.photo.thumbnailPath.value_or(entry_.photo.path)),
                                         kThumbnailWidth));
  }
  const QImage& image = thumbnail_->image();
  if (thumbnail_->state() == ImageSlot::State::ready && !image.isNull()) {
    // Fills the box and crops the overflow through the clip. A 240x180 image in a 60x80 box is
    // drawn about 107x80, losing some 23 pixels on each side.
    const QSizeF covered = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    QRectF target(QPointF(), covered);
    target.moveCenter(box.center());
    painter.drawImage(target, image);
  } else {
    painter.fillRect(box, schemeColor(scheme.filmHole));
  }
  if (shown == PhotoAction::remove) {
    QColor wash = accent;
    wash.setAlpha(static_cast<int>(std::lround(80 * t)));
    painter.fillRect(box, wash);
  }
  if (shown) {
    // The badge grows with the reveal: at t = 1 its radius is 8 and its icon 12 wide, and with the
    // centre 11 pixels in from the corner it keeps a 3 pixel margin.
    const double r = 8 * t;
    const QPointF centre = box.bottomRight() - QPointF(11, 11);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(centre, r, r);
    const double mark = 6 * r / 4;
    paintMaterialIcon(painter, shown == PhotoAction::keep ? MaterialIcon::check : MaterialIcon::close,
                      QRectF(centre - QPointF(mark / 2, mark / 2), QSizeF(mark, mark)), schemeColor(scheme.onPhoto));
  }
  if (large_ && current_) {
    QFont f = font();
    f.setPixelSize(11);
    f.setWeight(QFont::DemiBold);
    painter.setFont(f);
    const QString viewing = AppLocalizationsX::l10n().swipeReviewViewing();
    // On a dark pill, so the white label reads on a light photo too.
    const QRectF label(box.left() + 6, box.top() + 6, QFontMetricsF(f).horizontalAdvance(viewing) + 10, 17);
    painter.setPen(Qt::NoPen);
    painter.setBrush(schemeColor(scheme.scrim, 140 / 255.0));
    painter.drawRoundedRect(label, 8.5, 8.5);
    painter.setPen(schemeColor(scheme.onPhoto));
    painter.drawText(label, Qt::AlignCenter, viewing);
  }
  // Drops the rounded clip, which would otherwise cut into the antialiased edge of the border.
  painter.restore();
  // The border: white on the current frame, else the decision's accent.
  QColor border = Qt::transparent;
  // A current frame under reveal gives up its white border as soon as its mark appears, so the
  // accent can fade in with t.
  if (current_ && (!shown || !revealed_)) {
    border = schemeColor(scheme.onPhoto);
  } else if (shown) {
    border = accent;
    border.setAlphaF(border.alphaF() * t);
  }
  if (border.alpha() > 0) {
    const double width = (large_ && current_) ? 3 : 2;
    painter.setPen(QPen(border, width));
    painter.setBrush(Qt::NoBrush);
    // Inset by half the pen width, because a stroke is centred on its path and would otherwise
    // spill over the box.
    painter.drawRoundedRect(box.adjusted(width / 2, width / 2, -width / 2, -width / 2), 6, 6);
  }
}

Filmstrip::Filmstrip(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("swipe.filmstrip"));
  setFixedHeight(kStripHeight);
  scroll_ = new QScrollArea(this);
  // The frames answer the pointer; the keys move through the reel.
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setStyleSheet(QStringLiteral("background: transparent;"));
  scroll_->viewport()->setAutoFillBackground(false);
  strip_ = new QWidget();
  strip_->setAutoFillBackground(false);
  scroll_->setWidget(strip_);
  scrollAnimation_ = new QVariantAnimation(this);
  scrollAnimation_->setDuration(250);
  scrollAnimation_->setEasingCurve(swipe::easeOut());
  connect(scrollAnimation_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { scroll_->horizontalScrollBar()->setValue(value.toInt()); });
  // Every change of position, animated or not, passes through here, so frames exist wherever the
  // strip is scrolled to.
  connect(scroll_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeFrames(); });
}

// Expects a setState call to follow. Until then stateTold_ is false and new frames stay unmarked,
// since decisionOf_ may be empty or belong to the previous entries. Clearing jumped_ lets relayout
// position the strip once, and freshEntries_ makes the next setState jump rather than animate.
void Filmstrip::setEntries(const QList<SwipeReelEntry>& entries, std::function<void(int)> onSelect) {
  QList<ReelFrame*> old = frames_.values();
  dropFrames(old);
  frames_.clear();
  entries_ = entries;
  onSelect_ = std::move(onSelect);
  stateTold_ = false;
  jumped_ = false;
  freshEntries_ = true;
  relayout();
}

void Filmstrip::setState(int currentIndex, const DecisionLookup& decisionOf, const RevealView* reveal) {
  const bool moved = currentIndex != current_;
  current_ = currentIndex;
  stateTold_ = true;
  decisionOf_ = decisionOf;
  // Copied, as placeFrames needs the reveal for frames it makes after this call has returned.
  reveal_ = reveal ? std::optional<RevealView>(*reveal) : std::nullopt;
  for (auto it = frames_.cbegin(); it != frames_.cend(); ++it) showState(it.key(), it.value());
  // New entries start on their current frame; a move within them animates.
  if (std::exchange(freshEntries_, false)) {
    scrollToCurrent(false);
  } else if (moved) {
    scrollToCurrent(true);
  }
}

void Filmstrip::showState(int index, ReelFrame* frame) const {
  frame->setState(decisionOf_(frame->photo()), index == current_, reveal_ ? &*reveal_ : nullptr);
}

bool Filmstrip::scrolls() const { return !swipe::filmstripFits(static_cast<int>(entries_.size()), width()); }

int Filmstrip::scrollPosition() const { return scroll_->horizontalScrollBar()->value(); }

// Sets the strip's size and left_ before anything is placed, as both frame positions and the range
// in view depend on them. Five frames in a width of 800 fit, so the row of 324 starts at (800 -
// 324) / 2 = 238; a scrolling strip starts at 10.
void Filmstrip::relayout() {
  scroll_->setGeometry(rect());
  const int n = static_cast<int>(entries_.size());
  if (scrolls()) {
    strip_->setFixedSize(swipe::filmstripNeededWidth(n), kStripHeight);
    left_ = 10;
  } else {
    strip_->setFixedSize(width(), kStripHeight);
    left_ = (width() - (n * kFrameExtent - 6)) / 2;
  }
  // Existing frames are moved here because placeFrames positions only the ones it creates.
  for (auto it = frames_.cbegin(); it != frames_.cend(); ++it)
    it.value()->move(left_ + it.key() * kFrameExtent, kFrameTop);
  placeFrames();
  // Once per set of entries, and only with a real width; later resizes leave the scroll position
  // to the scroll bar.
  if (!jumped_ && width() > 0) {
    jumped_ = true;
    scrollToCurrent(false);
  }
}

// With a width of 660, left_ at 10 and the bar at 3310, x is 3300 and the range runs from (3300 -
// 660) / 66 = 40 to (3300 + 1320) / 66 = 70, cut to the last entry. With no entries last is -1, so
// old frames go and none are made.
void Filmstrip::placeFrames() {
  const int n = static_cast<int>(entries_.size());
  int first = 0;
  int last = n - 1;
  if (scrolls()) {
    const int x = scroll_->horizontalScrollBar()->value() - left_;
    first = std::max(0, (x - width()) / kFrameExtent);
    last = std::min(n - 1, (x + 2 * width()) / kFrameExtent);
  }
  QList<ReelFrame*> away;
  for (auto it = frames_.begin(); it != frames_.end();) {
    if (it.key() < first || it.key() > last) {
      away.append(it.value());
      it = frames_.erase(it);
    } else {
      ++it;
    }
  }
  dropFrames(away);
  for (int i = first; i <= last; ++i) {
    if (frames_.contains(i)) continue;
    auto* frame = new ReelFrame(
        entries_[i], i, false, [onSelect = onSelect_, i] { onSelect(i); }, strip_);
    frame->move(left_ + i * kFrameExtent, kFrameTop);
    // Calling showState before any state was told could invoke an empty decisionOf_.
    if (stateTold_) showState(i, frame);
    // Qt keeps a child hidden when it is added to a parent that is already visible.
    frame->show();
    frames_.insert(i, frame);
  }
}

void Filmstrip::scrollToCurrent(bool animate) {
  QScrollBar* bar = scroll_->horizontalScrollBar();
  if (!scrolls()) return;
  // Brings the middle of the current frame to the middle of the view: 10 is the left margin and 30
  // half a frame. Frame 20 at a width of 600 gives 1320 + 10 - 300 + 30 = 1060; the clamp holds
  // the first and last frames at the ends.
  const int target = std::clamp(current_ * kFrameExtent + 10 - width() / 2 + 30, 0, bar->maximum());
  if (!animate) {
    // A running animation would overwrite the jump on its next tick.
    scrollAnimation_->stop();
    bar->setValue(target);
    return;
  }
  scrollAnimation_->stop();
  // Starts from where the bar is now, so a move that interrupts another continues without a jump.
  scrollAnimation_->setStartValue(bar->value());
  scrollAnimation_->setEndValue(target);
  scrollAnimation_->start();
}

void Filmstrip::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  relayout();
}

void Filmstrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const ColorScheme& scheme = colorSchemeOf(this);
  painter.fillRect(rect(), schemeColor(scheme.filmStrip));
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(schemeColor(scheme.filmHole));
  // Holes 7 wide repeat every 14 pixels, 4 pixels from the top and bottom edges, clear of the
  // frames that begin at 13.
  for (double x = 3.5; x < width(); x += 14) {
    painter.drawRoundedRect(QRectF(x, 4, 7, 5), 1.5, 1.5);
    painter.drawRoundedRect(QRectF(x, height() - 9, 7, 5), 1.5, 1.5);
  }
}

GroupFrameGrid::GroupFrameGrid(QWidget* parent) : QScrollArea(parent), cells_(new FilmBackground) {
  setObjectName(QStringLiteral("swipe.groupFrames"));
  // The frames answer the pointer; the keys move through the group.
  setFocusPolicy(Qt::NoFocus);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll area takes ownership of cells_, which was created without a parent.
  setWidget(cells_);
}

void GroupFrameGrid::setEntries(const QList<SwipeReelEntry>& entries, int firstIndex,
                                std::function<void(int)> onSelect) {
  dropFrames(frames_);
  for (int i = 0; i < entries.size(); ++i) {
    // The object name uses the reel position, but the callback passes the position within these
    // entries.
    frames_.append(new ReelFrame(
        entries[i], firstIndex + i, true, [onSelect, i] { onSelect(i); }, cells_));
  }
  verticalScrollBar()->setValue(0);
  relayout();
}

// currentIndex counts within the entries given to setEntries, not within the reel; an index
// outside them leaves no frame current.
void GroupFrameGrid::setState(int currentIndex, const DecisionLookup& decisionOf, const RevealView* reveal) {
  for (int i = 0; i < frames_.size(); ++i) {
    frames_[i]->setState(decisionOf(frames_[i]->photo()), i == currentIndex, reveal);
  }
}

void GroupFrameGrid::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  relayout();
}

void GroupFrameGrid::relayout() {
  // Rounded up, so five frames take three rows.
  const int rows = static_cast<int>((frames_.size() + 1) / 2);
  const auto cellWidth = [](int width) { return std::max(1, (width - 2 * kCellMargin - kCellGap) / 2); };
  const auto contentHeight = [rows](int cell) {
    return 2 * kCellMargin + rows * (cell * 4 / 3) + std::max(0, rows - 1) * kCellGap;
  };
  // The scroll bar takes its width from the cells, never from the second
  // column.
  const bool scrolls = contentHeight(cellWidth(width())) > height();
  // Decided from the full width and set explicitly. At a width of 300 cells are 138x184, so three
  // rows need 16 + 552 + 16 = 584 and a height of 500 scrolls. The bar then stays even if the
  // narrower cells would fit, which prevents it from flickering on and off.
  setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  const int bar = scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar()) : 0;
  const int inner = std::max(0, width() - bar);
  const int cell = cellWidth(inner);
  // At least as tall as the panel, so the film covers the space below a short group.
  cells_->resize(inner, std::max(contentHeight(cell), height()));
  for (int i = 0; i < frames_.size(); ++i) {
    frames_[i]->setFixedSize(cell, cell * 4 / 3);
    frames_[i]->move(kCellMargin + (i % 2) * (cell + kCellGap), kCellMargin + (i / 2) * (cell * 4 / 3 + kCellGap));
    frames_[i]->show();
  }
}

}  // namespace zandel
