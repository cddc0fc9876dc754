/*
 * Shows the decision buttons for one photo and reports presses through callbacks. A press does not
 * change decision_ here; the owner answers by calling setDecision(). Decision, subject and
 * language changes all lead to refresh(), which sets the symbols, texts and enabled state anew
 * from the stored fields. Resizing leads to layoutButtons(), which passes one common scale to the
 * buttons, and SymbolButton applies it when painting.
 */
#include "widgets/photo_card/photo_action_buttons.h"

#include <QEvent>
#include <QPainter>

#include "l10n/app_localizations_ext.h"
#include "widgets/coach_marks/coach_mark_anchor.h"
#include "widgets/locked_delete_icon.h"
#include "widgets/widget_colors.h"
#include "zandel_ui_kit/material_icon.h"

namespace zandel {

SymbolButton::SymbolButton(Painter painter, QWidget* parent) : QAbstractButton(parent), painter_(std::move(painter)) {
  setCursor(Qt::PointingHandCursor);
  // Reachable by Tab, but a mouse click does not move the keyboard focus here.
  setFocusPolicy(Qt::TabFocus);
}

void SymbolButton::setPainter(Painter painter) {
  painter_ = std::move(painter);
  update();
}

void SymbolButton::setScale(qreal scale) {
  scale_ = scale;
  update();
}

void SymbolButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void SymbolButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void SymbolButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF centre = QRectF(rect()).center();
  // The round wash behind the symbol is stronger when pressed than when hovered, and a disabled
  // button shows none.
  if ((hovered_ || isDown()) && isEnabled()) {
    QColor wash = palette().color(QPalette::WindowText);
    wash.setAlpha(isDown() ? 31 : 20);
    painter.setPen(Qt::NoPen);
    painter.setBrush(wash);
    const qreal r = kMinSide / 2.0 * scale_;
    painter.drawEllipse(centre, r, r);
  }
  const qreal side = kIconSize * scale_;
  const QRectF box(centre - QPointF(side / 2, side / 2), QSizeF(side, side));
  // An empty painter is allowed and draws no symbol; the keep and delete buttons start that way
  // until refresh() gives them one.
  if (painter_) painter_(painter, box, isEnabled());
}

PhotoActionButtons::PhotoActionButtons(std::function<void(PhotoAction)> onAction, std::optional<PhotoAction> decision,
                                       std::function<void()> onKeepOnlyThis, QWidget* parent)
    : QWidget(parent), onAction_(std::move(onAction)), onKeepOnlyThis_(std::move(onKeepOnlyThis)), decision_(decision) {
  keep_ = new SymbolButton({}, this);
  keep_->setObjectName(QStringLiteral("photoCard.keep"));
  connect(keep_, &QAbstractButton::clicked, this, [this] {
    if (onAction_) onAction_(PhotoAction::keep);
  });
  delete_ = new SymbolButton({}, this);
  delete_->setObjectName(QStringLiteral("photoCard.delete"));
  connect(delete_, &QAbstractButton::clicked, this, [this] {
    // Checks the current decision as well as relying on the disabled state, so a kept photo never
    // reports a removal.
    if (onAction_ && decision_ != PhotoAction::keep) onAction_(PhotoAction::remove);
  });
  // Whether this button exists is settled here for the widget's lifetime, so its click handler can
  // call the callback without a check, while other methods must test keepOnly_ for null.
  if (onKeepOnlyThis_) {
    keepOnly_ = new SymbolButton(
        [this](QPainter& p, const QRectF& box, bool) {
          paintMaterialIcon(p, MaterialIcon::doneAll, box, schemeColor(colorSchemeOf(this).screenshotBadge));
        },
        this);
    keepOnly_->setObjectName(QStringLiteral("photoCard.keepOnly"));
    connect(keepOnly_, &QAbstractButton::clicked, this, [this] { onKeepOnlyThis_(); });
    new CoachMarkAnchor(CoachMarkId::keepOnlyThis, keepOnly_);
  }
  setMinimumHeight(SymbolButton::kMinSide);
  // Has to come after the buttons are created, since it sets their painters and texts.
  refresh();
}

void PhotoActionButtons::setDecision(std::optional<PhotoAction> decision) {
  if (decision == decision_) return;
  decision_ = decision;
  refresh();
}

void PhotoActionButtons::setSubject(const QString& name) {
  if (name == subject_) return;
  subject_ = name;
  refresh();
}

// Can be run any number of times. The painters capture kept and pending by value, so a changed
// decision shows after they are replaced here; colours are looked up at paint time instead.
void PhotoActionButtons::refresh() {
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  const auto label = [this, &l10n](SymbolButton* button, const QString& text) {
    button->setToolTip(text);
    // The accessible name includes the photo's name so that equal buttons on different cards can
    // be told apart when read aloud; without a subject it equals the tooltip.
    button->setAccessibleName(subject_.isEmpty() ? text : l10n.commonActionOnItem(text, subject_));
  };
  const bool kept = decision_ == PhotoAction::keep;
  const bool pending = decision_ == PhotoAction::remove;
  keep_->setPainter([this, kept](QPainter& p, const QRectF& box, bool) {
    paintMaterialIcon(p, kept ? MaterialIcon::checkCircleFilled : MaterialIcon::checkCircle, box,
                      schemeColor(colorSchemeOf(this).keep));
  });
  label(keep_, kept ? l10n.photoCardUndoKeep() : l10n.photoCardKeep());
  delete_->setPainter([this, kept, pending](QPainter& p, const QRectF& box, bool) {
    const ColorScheme& scheme = colorSchemeOf(this);
    LockedDeleteIcon::paint(p, box, pending, schemeColor(kept ? scheme.decidedMuted : scheme.deleteAccent));
  });
  // A kept photo must first have its keep undone before it can be marked for deletion.
  delete_->setEnabled(!kept);
  label(delete_, kept      ? l10n.photoCardDeleteTooltipMarkedKeep()
                 : pending ? l10n.photoCardDeleteTooltipPendingUnlocked()
                           : l10n.photoCardDeleteTooltipMark());
  // A kept photo's locked delete button explains itself once.
  if (kept && !deleteAnchor_) deleteAnchor_ = new CoachMarkAnchor(CoachMarkId::deleteAfterKeep, delete_);
  // The QPointer becomes null when the anchor is deleted, so a later keep creates a new one.
  if (!kept && deleteAnchor_) delete deleteAnchor_.data();
  if (keepOnly_) label(keepOnly_, l10n.photoCardKeepOnlyThisTooltip());
}

// The preferred width is 108 with three buttons or 72 with two; the minimum width of 0 is what
// lets a layout squeeze the row below that.
QSize PhotoActionButtons::sizeHint() const {
  const int count = keepOnly_ ? 3 : 2;
  return QSize(count * SymbolButton::kMinSide, SymbolButton::kMinSide);
}

void PhotoActionButtons::resizeEvent(QResizeEvent*) { layoutButtons(); }

void PhotoActionButtons::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) refresh();
  QWidget::changeEvent(event);
}

void PhotoActionButtons::layoutButtons() {
  QList<SymbolButton*> buttons{keep_, delete_};
  if (keepOnly_) buttons.append(keepOnly_);
  const int count = int(buttons.size());
  const qreal needed = count * SymbolButton::kMinSide;
  // Narrower than the buttons: the whole row shrinks.
  const qreal scale = std::min<qreal>(1.0, width() / needed);
  const qreal side = SymbolButton::kMinSide * scale;
  const qreal gap = (width() - side * count) / (count + 1);  // evenly, edges included
  const qreal top = (height() - side) / 2;
  for (int i = 0; i < count; ++i) {
    // The scale must be passed on with the geometry, because the button sizes its symbol and wash
    // by it and not by its own rectangle.
    buttons[i]->setScale(scale);
    buttons[i]->setGeometry(QRectF(gap + i * (side + gap), top, side, side).toRect());
  }
}

}  // namespace zandel
