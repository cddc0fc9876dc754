/*
 * Stacks a photo card's picture, red wash, check box and badges, and turns input on them into
 * calls on the card's callbacks. The constructor reads the photo and options once to decide which
 * badges exist; refresh() then copies the card's decision and selection onto the children and has
 * to run again whenever those change. Mouse presses are handled here from press to release, with a
 * timer between them for the long press, while plain key presses go through the base button and
 * its clicked signal. Both ways end in open() or in a selection callback. This class never changes
 * the selection itself, it only reports what was asked for.
 */
#include "widgets/photo_card/photo_card_image_area.h"

#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

#include "l10n/app_localizations_ext.h"
#include "services/core/async.h"
#include "utils/formatters.h"
#include "widgets/photo_card/photo_card.h"
#include "widgets/widget_colors.h"

namespace zandel {
namespace {

constexpr int kInset = 4;
// Shared by all image areas. A negative value means the platform's press-and-hold interval; 0
// counts as a real override and fires on the next turn of the event loop.
int longPressMsOverride = -1;

// The red wash over a photo marked for deletion.
class DeleteWash : public QWidget {
 public:
  // The wash covers the whole image area, so it has to let the mouse through or a photo marked for
  // deletion could no longer be clicked.
  explicit DeleteWash(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
  // In the wash's own coordinates, which match the thumbnail's because place() gives both the same
  // rectangle. Empty means no shape: the whole rectangle is painted.
  QPainterPath clip;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor wash = schemeColor(colorSchemeOf(this).deleteAccent, 50 / 255.0);
    if (clip.isEmpty()) {
      painter.fillRect(rect(), wash);
    } else {
      painter.fillPath(clip, wash);
    }
  }
};

}  // namespace

// --- PhotoCardCheckbox ------------------------------------------------------

PhotoCardCheckbox::PhotoCardCheckbox(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setFixedSize(kSide, kSide);
  setCursor(Qt::PointingHandCursor);
  setObjectName(QStringLiteral("photoCard.select"));
}

void PhotoCardCheckbox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const ColorScheme& scheme = colorSchemeOf(this);
  painter.setBrush(schemeColor(scheme.scrim, 0.45));
  painter.drawEllipse(QRectF(rect()));
  // The circle is 30 px wide with its centre at 15, so the 16 px box runs from 7 to 23 and the
  // tick, 1 px inside it, from 8 to 22.
  const QRectF box(QRectF(rect()).center() - QPointF(8, 8), QSizeF(16, 16));
  painter.setPen(QPen(schemeColor(scheme.onPhoto, 0.7), 1.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(box, 2, 2);
  if (isChecked())
    paintMaterialIcon(painter, MaterialIcon::check, box.adjusted(1, 1, -1, -1), schemeColor(scheme.onPhoto));
}

// --- PhotoCardBadge ---------------------------------------------------------

PhotoCardBadge::PhotoCardBadge(MaterialIcon icon, ColorRole fill, const QString& tooltip, QWidget* parent)
    : QWidget(parent), icon_(icon), fill_(fill) {
  setFixedSize(kSide, kSide);
  // The badge stays open to the mouse because the tooltip needs it; a plain QWidget ignores
  // presses, so Qt hands them on to the image area.
  setToolTip(tooltip);
}

void PhotoCardBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const ColorScheme& scheme = colorSchemeOf(this);
  // The role is a pointer to a member of ColorScheme, resolved at each paint, so the badge follows
  // a change of theme without being rebuilt.
  painter.setBrush(schemeColor(scheme.*fill_));
  painter.drawEllipse(QRectF(rect()));
  // 4 + 14 + 4 = 22 px centres the symbol in the circle.
  paintMaterialIcon(painter, icon_, QRectF(4, 4, 14, 14), schemeColor(scheme.onPhoto));
}

// --- PhotoCardImageArea -----------------------------------------------------

void PhotoCardImageArea::setLongPressMsForTesting(int ms) { longPressMsOverride = ms; }

// The card has to have its photo, options, decision and selection in place before this runs, since
// all of them are read here. A badge whose condition fails stays null, and later code tests for
// that.
PhotoCardImageArea::PhotoCardImageArea(PhotoCard* card) : QAbstractButton(card), card_(card) {
  // Grows like any view, not like a button; Tab reaches it, a click does
  // not take the keyboard away.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  setFocusPolicy(Qt::TabFocus);
  const PhotoDto& photo = card->photo();
  // Without a thumbnail file the photo itself is decoded in its place.
  const QString path = QString::fromStdString(photo.thumbnailPath.value_or(photo.path));
  const ImageFit fit = card->options_.imageHeight || card->options_.contain ? ImageFit::contain : ImageFit::cover;
  thumbnail_ = new PhotoThumbnail(path, fit, this);
  // The constructor set the path alone; naming the photo as well is what allows a sharper copy to
  // be loaded when the thumbnail is drawn too large.
  thumbnail_->setPath(path, QString::fromStdString(photo.path));
  thumbnail_->setObjectName(QStringLiteral("photoCard.open"));
  // The photo, for screen readers, by its file name.
  const QString name = QFileInfo(QString::fromStdString(photo.path)).fileName();
  // changeEvent() reads the file name back from here to build the translated name again.
  thumbnail_->setAccessibleName(name);
  thumbnail_->setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibleName(AppLocalizationsX::l10n().photoCardOpenPhoto(name));
  // Serves the keyboard and click(). A left click with the mouse does not reach the base class, so
  // it cannot open the photo twice.
  connect(this, &QAbstractButton::clicked, this, &PhotoCardImageArea::open);
  wash_ = new DeleteWash(this);
  checkbox_ = new PhotoCardCheckbox(this);
  checkbox_->setAccessibleName(name);
  // The box has already toggled itself when clicked arrives, so checked is the state asked for.
  // The next refresh() sets it back to what the card says; setChecked() emits no clicked, so that
  // makes no loop.
  connect(checkbox_, &QAbstractButton::clicked, this, [this](bool checked) {
    if (card_->callbacks_.onSelect) card_->callbacks_.onSelect(checked);
  });
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  if (photo.suggestedKeep) {
    keeperBadge_ =
        new PhotoCardBadge(MaterialIcon::starFilled, &ColorScheme::suggested, l10n.photoCardSuggestedKeeper(), this);
    keeperBadge_->setObjectName(QStringLiteral("photoCard.suggestedKeeper"));
  }
  if (photo.unusable && !card->options_.hideQualityBadge) {
    qualityBadge_ = new PhotoCardBadge(MaterialIcon::blurOn, &ColorScheme::deleteAccent, l10n.commonLowQuality(), this);
    qualityBadge_->setObjectName(QStringLiteral("photoCard.lowQuality"));
  }
  if (const auto format = fileFormatLabel(QString::fromStdString(photo.path))) {
    formatLabel_ = new FormatBadge(*format, /*compact=*/true, this);
    formatLabel_->setObjectName(QStringLiteral("photoCard.format"));
    formatLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  if (photo.isScreenshot && !card->options_.hideScreenshotBadge) {
    screenshotBadge_ = new PhotoCardBadge(MaterialIcon::screenshotMonitor, &ColorScheme::screenshotBadge,
                                          l10n.photoCardScreenshot(), this);
    screenshotBadge_->setObjectName(QStringLiteral("photoCard.screenshot"));
  }
  longPress_.setSingleShot(true);
  connect(&longPress_, &QTimer::timeout, this, [this] {
    if (!pressed_) return;
    // Tells the release that follows that this press is used up, otherwise it would also count as
    // a click.
    longPressed_ = true;
    if (card_->callbacks_.onSelect) card_->callbacks_.onSelect(true);
  });
  setCursor(Qt::PointingHandCursor);
  refresh();
}

void PhotoCardImageArea::refresh() {
  const bool kept = card_->decision() == PhotoAction::keep;
  thumbnail_->setImageOpacity(kept ? PhotoCard::kKeptOpacity : 1.0);
  wash_->setVisible(card_->decision() == PhotoAction::remove);
  checkbox_->setChecked(card_->selected());
  // Outside selection mode the box shows only under the pointer.
  checkbox_->setVisible(card_->selectionMode() || hovered_);
  checkbox_->raise();
}

void PhotoCardImageArea::setClipShape(const QPainterPath& shape) {
  thumbnail_->setClipShape(shape);
  // wash_ is declared as a plain QWidget because DeleteWash is local to this file; the constructor
  // puts nothing else in it, so the cast holds.
  static_cast<DeleteWash*>(wash_)->clip = shape;
  wash_->update();
}

void PhotoCardImageArea::resizeEvent(QResizeEvent*) { place(); }

void PhotoCardImageArea::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    const AppLocalizations& l10n = AppLocalizationsX::l10n();
    setAccessibleName(l10n.photoCardOpenPhoto(thumbnail_->accessibleName()));
    if (keeperBadge_) keeperBadge_->setToolTip(l10n.photoCardSuggestedKeeper());
    if (qualityBadge_) qualityBadge_->setToolTip(l10n.commonLowQuality());
    if (screenshotBadge_) screenshotBadge_->setToolTip(l10n.photoCardScreenshot());
  }
  QAbstractButton::changeEvent(event);
}

// The thumbnail, the wash and the badges draw themselves.
void PhotoCardImageArea::paintEvent(QPaintEvent*) {}

void PhotoCardImageArea::keyPressEvent(QKeyEvent* event) {
  const bool activates = event->key() == Qt::Key_Space || event->key() == Qt::Key_Select ||
                         event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const PhotoCardCallbacks& callbacks = card_->callbacks_;
  // The same modifiers as a click: Shift selects a range, Ctrl one photo.
  if (activates && !event->isAutoRepeat() && (event->modifiers() & Qt::ShiftModifier)) {
    // The base class never sees this press, so the button is not down and releasing the key does
    // not open the photo as well.
    if (callbacks.onShiftTap) callbacks.onShiftTap();
    event->accept();
    return;
  }
  if (activates && !event->isAutoRepeat() && (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
    if (callbacks.onSelect) callbacks.onSelect(!card_->selected());
    event->accept();
    return;
  }
  // Auto-repeats end up here too, so holding Ctrl+Space toggles the selection once and not over
  // and over.
  QAbstractButton::keyPressEvent(event);
}

void PhotoCardImageArea::open() {
  // The callback returns a task that runs on by itself; nothing here waits for it.
  if (card_->callbacks_.onOpen) spawnDetached(card_->callbacks_.onOpen(), QStringLiteral("photo_card_open"));
}

void PhotoCardImageArea::place() {
  thumbnail_->setGeometry(rect());
  wash_->setGeometry(rect());
  checkbox_->move(kInset, kInset);
  if (keeperBadge_) keeperBadge_->move(width() - kInset - keeperBadge_->width(), kInset);
  // Bottom right: the low-quality badge, 4 px, the format label.
  int right = width() - kInset;
  if (formatLabel_) {
    const QSize size = formatLabel_->sizeHint();
    formatLabel_->setGeometry(right - size.width(), height() - kInset - size.height(), size.width(), size.height());
    // In an area 200 px wide with a 40 px label, right starts at 196 and the label covers 156 to
    // 196. right becomes 152, so the 22 px quality badge covers 130 to 152, 4 px short of the
    // label. Without a label the badge covers 174 to 196.
    right -= size.width() + kInset;
  }
  if (qualityBadge_) qualityBadge_->move(right - qualityBadge_->width(), height() - kInset - qualityBadge_->height());
  if (screenshotBadge_) screenshotBadge_->move(kInset, height() - kInset - screenshotBadge_->height());
}

void PhotoCardImageArea::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  refresh();
  QAbstractButton::enterEvent(event);
}

void PhotoCardImageArea::leaveEvent(QEvent* event) {
  // Moving onto the check box is no leave, as it is a child, so the box does not vanish under the
  // pointer.
  hovered_ = false;
  refresh();
  QAbstractButton::leaveEvent(event);
}

void PhotoCardImageArea::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractButton::mousePressEvent(event);
  pressed_ = true;
  // Cleared at each press, or an earlier long press would swallow this click.
  longPressed_ = false;
  longPress_.start(longPressMsOverride >= 0 ? longPressMsOverride
                                            : QGuiApplication::styleHints()->mousePressAndHoldInterval());
  event->accept();
}

void PhotoCardImageArea::mouseMoveEvent(QMouseEvent* event) {
  // A drag is no long press.
  if (pressed_ && !rect().contains(event->position().toPoint())) longPress_.stop();
  QAbstractButton::mouseMoveEvent(event);
}

void PhotoCardImageArea::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return QAbstractButton::mouseReleaseEvent(event);
  // Cleared before any callback runs, together with the timer, so a late timeout cannot select the
  // photo after the click.
  pressed_ = false;
  longPress_.stop();
  event->accept();
  // A drag that left the area and came back still counts as a click: leaving only stopped the
  // timer.
  if (longPressed_ || !rect().contains(event->position().toPoint())) return;
  const PhotoCardCallbacks& callbacks = card_->callbacks_;
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  // Shift wins over Ctrl: the range selection.
  if (modifiers & Qt::ShiftModifier) {
    if (callbacks.onShiftTap) callbacks.onShiftTap();
  } else if (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) {
    if (callbacks.onSelect) callbacks.onSelect(!card_->selected());
  } else {
    open();
  }
}

}  // namespace zandel
