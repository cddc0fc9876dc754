/*
 * Composes a photo card from an image area above a row of decision buttons, and paints the shadow,
 * surface and border around them. Button presses go out through the callbacks, and the new state
 * comes back through the setters. Each setter ignores an unchanged value, stores a new one and
 * calls refresh() to update the image area and repaint the card.
 */
#include "widgets/photo_card/photo_card.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "services/core/async.h"
#include "widgets/paint_layer.h"
#include "widgets/photo_card/photo_action_buttons.h"
#include "widgets/photo_card/photo_card_image_area.h"
#include "widgets/reading_order.h"
#include "widgets/widget_colors.h"

namespace zandel {

PhotoCard::PhotoCard(PhotoDto photo, std::optional<PhotoAction> decision, bool selected, bool selectionMode,
                     PhotoCardCallbacks callbacks, PhotoCardOptions options, QWidget* parent)
    : QWidget(parent),
      photo_(std::move(photo)),
      decision_(decision),
      selected_(selected),
      selectionMode_(selectionMode),
      callbacks_(std::move(callbacks)),
      options_(options) {
  setObjectName(QStringLiteral("photoCard"));
  // Tab goes through one card's controls before the next card's.
  setReadingBlock(this);
  imageArea_ = new PhotoCardImageArea(this);
  buttons_ = new PhotoActionButtons(
      [this](PhotoAction action) {
        // The callback returns a coroutine task, which is started detached because a click handler
        // cannot await it. A missing callback makes the press do nothing.
        if (callbacks_.onAction) spawnDetached(callbacks_.onAction(action), QStringLiteral("photo_card_action"));
      },
      decision_, callbacks_.onKeepOnlyThis, this);
  // Only the file name is passed on, so a screen reader does not read out the whole path.
  buttons_->setSubject(QFileInfo(QString::fromStdString(photo_.path)).fileName());
  auto* column = new QVBoxLayout(this);
  // Inside the shadow's margin and the widest border.
  const int inset = kShadowMargin + 2;
  column->setContentsMargins(inset, inset, inset, inset);
  column->setSpacing(0);
  if (options_.imageHeight) {
    imageArea_->setFixedHeight(*options_.imageHeight);
    column->addWidget(imageArea_);
  } else {
    // The stretch gives the image area all the height the buttons leave.
    column->addWidget(imageArea_, 1);
  }
  column->addWidget(buttons_);
  refresh();
}

PhotoCard::~PhotoCard() = default;

PhotoThumbnail* PhotoCard::thumbnail() const { return imageArea_->thumbnail(); }

void PhotoCard::setDecision(std::optional<PhotoAction> decision) {
  if (decision_ == decision) return;
  decision_ = decision;
  // The buttons keep their own copy of the decision, so it has to be passed on along with the
  // card's.
  buttons_->setDecision(decision);
  refresh();
}

void PhotoCard::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  refresh();
}

void PhotoCard::setSelectionMode(bool selectionMode) {
  if (selectionMode_ == selectionMode) return;
  selectionMode_ = selectionMode;
  refresh();
}

void PhotoCard::refresh() {
  imageArea_->refresh();
  update();
}

QColor PhotoCard::borderColor() const {
  const ColorScheme& scheme = colorSchemeOf(this);
  // Selection wins over the decision: a selected photo marked as kept gets the primary colour. An
  // undecided one matches neither comparison below and ends at the neutral outline.
  if (selected_) return schemeColor(scheme.primary);
  if (decision_ == PhotoAction::keep) return schemeColor(scheme.keep);
  if (decision_ == PhotoAction::remove) return schemeColor(scheme.deleteAccent);
  return schemeColor(scheme.outlineVariant);
}

qreal PhotoCard::borderWidth() const { return selected_ || decision_ ? 2.0 : 1.0; }

QRectF PhotoCard::shapeRect() const {
  return QRectF(rect()).adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
}

void PhotoCard::resizeEvent(QResizeEvent*) {
  // The image is cut to the card's rounded top corners.
  const QRectF area = QRectF(imageArea_->rect());
  // The image area lies 2 inside the card's shape, so a radius of 8 - 2 = 6 keeps its corners
  // concentric with the card's.
  const qreal r = kRadius - 2;
  QPainterPath top;
  top.moveTo(area.left(), area.bottom());
  top.lineTo(area.left(), area.top() + r);
  // Angles count anticlockwise from the right, so this arc runs clockwise from the left side (180)
  // to the top (90), and the next one from the top to the right side. The bottom corners stay
  // square because the buttons follow below.
  top.arcTo(QRectF(area.left(), area.top(), 2 * r, 2 * r), 180, -90);
  top.lineTo(area.right() - r, area.top());
  top.arcTo(QRectF(area.right() - 2 * r, area.top(), 2 * r, 2 * r), 90, -90);
  top.lineTo(area.right(), area.bottom());
  top.closeSubpath();
  imageArea_->setClipShape(top);
}

void PhotoCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& scheme = colorSchemeOf(this);
  QPainterPath shape;
  shape.addRoundedRect(shapeRect(), kRadius, kRadius);
  // The order matters: the surface fill covers the part of the shadow under the card, and the
  // border goes on top of both.
  paintElevationShadow(painter, shape, elevation());
  painter.fillPath(shape, schemeColor(scheme.surfaceContainerLow));
  const qreal width = borderWidth();
  painter.setPen(QPen(borderColor(), width));
  painter.setBrush(Qt::NoBrush);
  // A pen straddles its path, so the path moves in by half the width. At width 2 it is inset by 1
  // with radius 7, and the stroke's outer edge lands on the shape's edge with radius 8.
  const qreal half = width / 2;
  painter.drawRoundedRect(shapeRect().adjusted(half, half, -half, -half), kRadius - half, kRadius - half);
}

}  // namespace zandel
