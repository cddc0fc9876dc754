/*
 * Draws a photo card by hand: thumbnail, tint, badges, check mark and border are painted by the
 * card, while the buttons are real child widgets. bind stores the state first, then requests the
 * thumbnail and refreshes buttons, layout and painting from it. The image area is an empty child
 * whose mouse and hover events reach eventFilter, which turns clicks into signals. ThumbnailSource
 * announces a loaded image through ready, which leads to another paint.
 */
#include "screens/review/stand_in_photo_card.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "l10n/app_localizations_ext.h"
#include "screens/review/review_colors.h"
#include "screens/review/review_icons.h"
#include "screens/review/thumbnail_source.h"
#include "utils/formatters.h"

namespace zandel {

StandInPhotoCard::StandInPhotoCard(QWidget* parent)
    : ReviewPhotoCard(parent),
      imageArea_(new QWidget(this)),
      keep_(new QToolButton(this)),
      delete_(new QToolButton(this)),
      keepOnly_(new QToolButton(this)) {
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  imageArea_->setObjectName(QStringLiteral("photoCard.open"));
  imageArea_->setAttribute(Qt::WA_Hover);
  imageArea_->installEventFilter(this);
  imageArea_->setCursor(Qt::PointingHandCursor);
  keep_->setObjectName(QStringLiteral("photoCard.keep"));
  delete_->setObjectName(QStringLiteral("photoCard.delete"));
  keepOnly_->setObjectName(QStringLiteral("photoCard.keepOnly"));
  for (QToolButton* b : {keep_, delete_, keepOnly_}) {
    b->setAutoRaise(true);
    b->setIconSize(QSize(20, 20));
    b->setMinimumSize(36, 36);
    // Reachable by Tab, but a click does not move the keyboard focus to the button.
    b->setFocusPolicy(Qt::TabFocus);
  }
  connect(keep_, &QToolButton::clicked, this, [this] { emit actionRequested(PhotoAction::keep); });
  connect(delete_, &QToolButton::clicked, this, [this] { emit actionRequested(PhotoAction::remove); });
  connect(keepOnly_, &QToolButton::clicked, this, [this] { emit keepOnlyThisRequested(); });
  connect(&ThumbnailSource::instance(), &ThumbnailSource::ready, this, [this](const QString& path) {
    // The source is shared, so news about other photos' thumbnails is ignored. Clearing scaled_
    // makes the next paint fetch and fit the image again, even at an unchanged path and size.
    if (path != thumbPath()) return;
    scaled_ = QPixmap();
    update();
  });
}

QString StandInPhotoCard::thumbPath() const {
  // Without a thumbnail the photo's own file is loaded in its place.
  return QString::fromStdString(state_.photo.thumbnailPath.value_or(state_.photo.path));
}

void StandInPhotoCard::bind(const PhotoCardState& state) {
  const bool samePhoto = state.photo.id == state_.photo.id;
  state_ = state;
  // A card given another photo may already lie under a resting pointer, so the hover state is
  // asked for rather than left over from the photo before.
  if (!samePhoto) hovered_ = imageArea_->underMouse();
  ThumbnailSource::instance().request(thumbPath());
  updateButtons();
  layoutChildren();
  update();
}

// Reads state_, so it must run after bind has stored it. A kept photo has delete greyed out and
// disabled: the keep has to be undone first. Tooltips double as accessible names, as the buttons
// show icons without text.
void StandInPhotoCard::updateButtons() {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  const bool kept = state_.decision == PhotoAction::keep;
  const bool marked = state_.decision == PhotoAction::remove;
  keep_->setIcon(
      reviewIcon(kept ? ReviewIcon::checkCircleFilled : ReviewIcon::checkCircle, review_colors::keepGreen()));
  keep_->setToolTip(kept ? l10n.photoCardUndoKeep() : l10n.photoCardKeep());
  keep_->setAccessibleName(keep_->toolTip());
  delete_->setIcon(reviewIcon(marked ? ReviewIcon::trashPending : ReviewIcon::trash,
                              kept ? QColor(0x9E, 0x9E, 0x9E) : review_colors::deleteRed()));
  delete_->setEnabled(!kept);
  delete_->setToolTip(kept     ? l10n.photoCardDeleteTooltipMarkedKeep()
                      : marked ? l10n.photoCardDeleteTooltipPendingUnlocked()
                               : l10n.photoCardDeleteTooltipMark());
  delete_->setAccessibleName(delete_->toolTip());
  keepOnly_->setVisible(state_.keepOnlyThis);
  keepOnly_->setIcon(reviewIcon(ReviewIcon::doubleCheck, review_colors::blueGrey()));
  keepOnly_->setToolTip(l10n.photoCardKeepOnlyThisTooltip());
  keepOnly_->setAccessibleName(keepOnly_->toolTip());
}

void StandInPhotoCard::resizeEvent(QResizeEvent*) { layoutChildren(); }

void StandInPhotoCard::layoutChildren() {
  const int imageHeight =
      state_.imageHeight ? static_cast<int>(*state_.imageHeight) : std::max(0, height() - kButtonRowHeight);
  imageArea_->setGeometry(0, 0, width(), imageHeight);
  std::vector<QToolButton*> buttons{keep_, delete_};
  if (state_.keepOnlyThis) buttons.push_back(keepOnly_);
  const int n = static_cast<int>(buttons.size());
  // The width is divided equally and each 36-pixel button centred in its share. At width 200, two
  // buttons have slots of 100 and sit at x 32 and 132; three have slots of 66 and sit at 15, 81
  // and 147.
  const int slot = width() / n;
  for (int i = 0; i < n; ++i) {
    buttons[static_cast<std::size_t>(i)]->setGeometry(i * slot + (slot - 36) / 2, imageHeight + 2, 36, 36);
  }
}

bool StandInPhotoCard::eventFilter(QObject* watched, QEvent* event) {
  // Returning false lets the event go on to its widget; just a handled left-button release is
  // consumed.
  if (watched != imageArea_) return false;
  switch (event->type()) {
    case QEvent::Enter:
    case QEvent::HoverEnter:
      hovered_ = true;
      update();
      break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
      hovered_ = false;
      update();
      break;
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) break;
      const Qt::KeyboardModifiers mods = mouse->modifiers();
      // The same square as the check circle in paintEvent; keep the two in step. The image area
      // starts at (0, 0), so its mouse positions match the card's coordinates. The check comes
      // before the modifiers, so a Shift click on it toggles the selection.
      const QRect check(4, 4, 24, 24);
      if ((state_.selectionMode || hovered_) && check.contains(mouse->position().toPoint())) {
        emit selectRequested(!state_.selected);
      } else if (mods & Qt::ShiftModifier) {
        emit shiftTapped();
      } else if (mods & (Qt::ControlModifier | Qt::MetaModifier)) {
        emit selectRequested(!state_.selected);
      } else {
        emit openRequested();
      }
      return true;
    }
    default:
      break;
  }
  return false;
}

void StandInPhotoCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPalette& pal = palette();
  // Inset by 1 so that the 2-pixel border, centred on this outline, stays within the widget.
  const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
  QPainterPath shape;
  shape.addRoundedRect(frame, 8, 8);
  p.fillPath(shape, pal.color(QPalette::Base));

  const QRect image = imageArea_->geometry();
  // The thumbnail is fitted and its corners rounded once per size, so a
  // frame only copies pixels (no clip path, no scaling).
  const QString path = thumbPath();
  if (scaledPath_ != path || scaledFor_ != image.size() || scaled_.isNull()) {
    // Dropped first so that the previous photo's picture is not painted while the new one is
    // missing. As scaled_ then stays null, later paints try again.
    scaled_ = QPixmap();
    const QImage thumb = ThumbnailSource::instance().cached(path);
    if (!thumb.isNull() && !image.isEmpty()) {
      const bool contain = state_.imageHeight.has_value() || state_.contain;
      const qreal dpr = devicePixelRatioF();
      // Sized in device pixels but painted in logical ones: an area of 200 by 150 at ratio 2 gives
      // a pixmap of 400 by 300, and the ratio set on it lets the drawing below use 200 by 150.
      QPixmap baked(image.size() * dpr);
      baked.setDevicePixelRatio(dpr);
      baked.fill(Qt::transparent);
      QPainter bp(&baked);
      bp.setRenderHint(QPainter::Antialiasing);
      bp.setRenderHint(QPainter::SmoothPixmapTransform);
      QPainterPath top;
      // Reaches past the bottom edge so that the lower rounding falls outside the image and only
      // the top corners are cut; the buttons follow below.
      top.addRoundedRect(QRectF(1, 1, image.width() - 2, image.height() + 8), 8, 8);
      bp.setClipPath(top);
      QSizeF size = thumb.size();
      // A 400 by 300 thumbnail in a 200 by 200 area becomes 200 by 150 with 25 free above and
      // below when contained. Otherwise it becomes about 267 by 200, with some 33 cut off on
      // either side.
      size.scale(image.size(), contain ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
      bp.drawImage(
          QRectF((image.width() - size.width()) / 2, (image.height() - size.height()) / 2, size.width(), size.height()),
          thumb);
      bp.end();
      scaled_ = baked;
      scaledPath_ = path;
      scaledFor_ = image.size();
    }
  }
  p.save();
  if (!scaled_.isNull()) {
    p.setOpacity(state_.decision == PhotoAction::keep ? 0.55 : 1.0);
    p.drawPixmap(image.topLeft(), scaled_);
    p.setOpacity(1.0);
  } else if (ThumbnailSource::instance().failed(path)) {
    p.fillRect(image.adjusted(1, 1, -1, 0), pal.color(QPalette::AlternateBase));
    paintReviewIcon(p, ReviewIcon::brokenImage, QRectF(image.center() - QPointF(16, 16), QSizeF(32, 32)),
                    pal.color(QPalette::PlaceholderText));
  } else {
    p.fillRect(image.adjusted(1, 1, -1, 0), pal.color(QPalette::AlternateBase));
  }
  if (state_.decision == PhotoAction::remove) p.fillRect(image.adjusted(2, 6, -2, 0), QColor(255, 0, 0, 50));
  p.restore();

  auto badge = [&](QPointF at, ReviewIcon icon, QColor color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(at, QSizeF(22, 22)));
    paintReviewIcon(p, icon, QRectF(at + QPointF(4, 4), QSizeF(14, 14)), Qt::white);
  };
  if (state_.selectionMode || hovered_) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 115));
    p.drawEllipse(QRectF(4, 4, 24, 24));
    p.setPen(QPen(QColor(255, 255, 255, 178), 1.5));
    p.setBrush(state_.selected ? pal.color(QPalette::Highlight) : Qt::transparent);
    p.drawRoundedRect(QRectF(9, 9, 14, 14), 3, 3);
    if (state_.selected) {
      p.setPen(QPen(Qt::white, 1.8));
      p.drawLine(QPointF(11.5, 16), QPointF(14.5, 19));
      p.drawLine(QPointF(14.5, 19), QPointF(20.5, 12.5));
    }
  }
  if (state_.photo.suggestedKeep) badge(QPointF(width() - 26, 4), ReviewIcon::star, review_colors::amber());
  // right is the free edge for the bottom row and moves left past the format label. At width 200
  // with a label 40 wide, the label spans 156 to 196 and right becomes 152, so the quality badge
  // starts at 130; without a label it starts at 174.
  double right = width() - 4;
  const double bottom = image.bottom() - 4;
  if (const auto label = fileFormatLabel(QString::fromStdString(state_.photo.path)); label && !label->isEmpty()) {
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 0.75);
    f.setBold(true);
    p.setFont(f);
    const QFontMetrics fm(f);
    const double w = fm.horizontalAdvance(*label) + 10;
    const QRectF pill(right - w, bottom - 18, w, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    p.drawRoundedRect(pill, 9, 9);
    p.setPen(Qt::white);
    p.drawText(pill, Qt::AlignCenter, *label);
    right -= w + 4;
  }
  if (state_.photo.unusable && !state_.hideQualityBadge) {
    badge(QPointF(right - 22, bottom - 20), ReviewIcon::blur, review_colors::deleteRed());
  }
  if (state_.photo.isScreenshot && !state_.hideScreenshotBadge) {
    badge(QPointF(4, bottom - 20), ReviewIcon::screenshot, review_colors::blueGrey());
  }

  QColor border = pal.color(QPalette::Mid);
  double borderWidth = 1;
  // Selection outranks the decision, so a selected photo shows the highlight colour whatever its
  // mark. The border is drawn last so that image and tint do not cover it.
  if (state_.selected) {
    border = pal.color(QPalette::Highlight);
    borderWidth = 2;
  } else if (state_.decision == PhotoAction::keep) {
    border = review_colors::keepGreen();
    borderWidth = 2;
  } else if (state_.decision == PhotoAction::remove) {
    border = review_colors::deleteRed();
    borderWidth = 2;
  }
  p.setPen(QPen(border, borderWidth));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(frame, 8, 8);
}

}  // namespace zandel
