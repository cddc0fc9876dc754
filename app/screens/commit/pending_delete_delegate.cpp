/*
 * Draws the rows of PendingDeleteModel and turns a click on a card's button into removeRequested.
 * Painting, clicking and the tooltip all take the button's place from removeButtonRect, so the
 * visible button and its active area cannot drift apart. Thumbnails load on demand: paint asks
 * thumbnail(), which answers from the loader's cache or starts a request and later emits
 * thumbnailLoaded. The delegate neither repaints the view nor changes the model, so whoever owns
 * it has to act on both signals.
 */
#include "screens/commit/pending_delete_delegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "l10n/app_localizations_ext.h"
#include "screens/commit/pending_delete_model.h"
#include "widgets/photo_card/photo_thumbnail.h"
#include "widgets/text_styles.h"
#include "widgets/widget_colors.h"
#include "zandel_ui_kit/color_scheme.h"
#include "zandel_ui_kit/material_icon.h"

namespace zandel {
namespace {

constexpr int kPhotoRowHeight = 72;  // card of 64 plus the gap below
constexpr int kSectionHeight = 40;
// Taken off all four sides, so a 72 px row holds a 64 px card and neighbouring cards lie 8 px
// apart.
constexpr int kCardMargin = 4;
constexpr int kButtonSize = 40;

using Kind = PendingDeleteModel::RowKind;

Kind kindOf(const QModelIndex& index) { return static_cast<Kind>(index.data(PendingDeleteModel::KindRole).toInt()); }

QRect cardRect(const QRect& row) { return row.adjusted(kCardMargin, kCardMargin, -kCardMargin, -kCardMargin); }

}  // namespace

// The loader is a plain pointer that is not owned here, so it has to outlive the delegate. Without
// a noteHeight function, note rows get a height of 0.
PendingDeleteDelegate::PendingDeleteDelegate(std::function<int(int, int)> noteHeight, QObject* parent,
                                             ImageLoader* loader)
    : QStyledItemDelegate(parent),
      loader_(loader ? loader : &ImageLoader::instance()),
      noteHeight_(std::move(noteHeight)) {}

std::optional<QImage> PendingDeleteDelegate::thumbnail(const QString& path) const {
  // Decoded at twice the row's size so it stays sharp on high-density screens.
  const ImageKey key = ImageKey::atWidth(path, kThumbnailDecodeWidth);
  // A hit may hold a null image, which means the decoding failed. It is returned like any other,
  // so paint can tell a failure from a load still under way.
  if (const std::optional<DecodedImage> hit = loader_->cached(key)) return hit->image;
  // One request is held per path, so repainting a row during its load does not start a second one.
  if (!requests_.contains(path)) {
    // Painting is const, but the callback emits a signal, which needs a non-const object.
    auto* self = const_cast<PendingDeleteDelegate*>(this);
    requests_.emplace(path, loader_->request(key, [self, path](const DecodedImage&) {
      self->requests_.erase(path);
      emit self->thumbnailLoaded();
    }));
  }
  return std::nullopt;
}

// For a row at 0,0 of 400 by 72, the card covers x 4 to 395 and y 4 to 67, and its centre rounds
// down to y 35. The button then starts at x 347 and y 16 and ends at y 55, leaving 12 px above and
// below. Without the added 1 it would sit one pixel high.
QRect PendingDeleteDelegate::removeButtonRect(const QRect& row) {
  const QRect card = cardRect(row);
  return QRect(card.right() - 8 - kButtonSize, card.center().y() - kButtonSize / 2 + 1, kButtonSize, kButtonSize);
}

QSize PendingDeleteDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Before the view has a layout, the option can carry an empty rectangle. The fallback gives
  // noteHeight a usable width to measure with.
  const int width = option.rect.width() > 0 ? option.rect.width() : 400;
  switch (kindOf(index)) {
    case Kind::section:
      return {width, kSectionHeight};
    case Kind::photo:
      return {width, kPhotoRowHeight};
    case Kind::syncedNote:
    case Kind::offDriveNote:
      return {width, noteHeight_ ? noteHeight_(index.row(), width) : 0};
  }
  return {width, kPhotoRowHeight};
}

void PendingDeleteDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  const ColorScheme& colors = colorSchemeOf(option.widget);
  const Kind kind = kindOf(index);
  // Returns before the painter is saved, so there is nothing to restore. The note's own widget
  // covers this area.
  if (kind == Kind::syncedNote || kind == Kind::offDriveNote) return;
  painter->save();
  if (kind == Kind::section) {
    QFont font = option.font;
    font.setWeight(QFont::DemiBold);
    font.setPointSizeF(font.pointSizeF() * 1.05);
    painter->setFont(font);
    painter->setPen(QColor(colors.primary));
    // The text gets the band from 12 px below the row's top to 4 px above its bottom, which places
    // a title nearer to its own photos than to the section before.
    const QRect text = option.rect.adjusted(kCardMargin + 8, 12, -kCardMargin, -4);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    painter->restore();
    return;
  }

  painter->setRenderHint(QPainter::Antialiasing);
  const QRect card = cardRect(option.rect);
  painter->setPen(Qt::NoPen);
  painter->setBrush(QColor(colors.surfaceContainerLow));
  painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

  const QRect thumb(card.left() + 12, card.center().y() - kThumbnailSize / 2 + 1, kThumbnailSize, kThumbnailSize);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(thumb), 6, 6);
  painter->save();
  painter->setClipPath(clip);
  // This fill is all that shows while the image is loading, and it stays visible behind one with
  // transparent parts.
  painter->fillRect(thumb, QColor(colors.surfaceContainerHighest));
  const std::optional<QImage> image = thumbnail(index.data(PendingDeleteModel::ThumbnailPathRole).toString());
  if (image && !image->isNull()) {
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    PhotoThumbnail::drawFitted(*painter, *image, QRectF(thumb), ImageFit::cover);
  }
  // Ends the rounded clip, which would otherwise cut off everything drawn after it.
  painter->restore();
  // Only a failed decode gets the icon. A load under way has no image at all and keeps the plain
  // fill.
  if (image && image->isNull()) {
    const QRectF icon(QRectF(thumb).center() - QPointF(12, 12), QSizeF(24, 24));
    paintMaterialIcon(*painter, MaterialIcon::brokenImage, icon, QColor(colors.onSurfaceVariant));
  }

  const QRect button = removeButtonRect(option.rect);
  // The hover state covers the whole row, so the cursor's position decides whether the button
  // itself is lit.
  if (option.state & QStyle::State_MouseOver) {
    const QPoint cursor = option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint();
    if (button.contains(cursor)) {
      QColor hover(colors.onSurface);
      hover.setAlphaF(0.08);
      painter->setBrush(hover);
      painter->drawEllipse(button);
    }
  }
  paintMaterialIcon(*painter, MaterialIcon::undo, QRectF(button).adjusted(8, 8, -8, -8),
                    QColor(colors.onSurfaceVariant));

  // The name, the folder it lies in (two photos of one name are told
  // apart), and when the commit left the photo alone, a line that says so.
  const QRect text(thumb.right() + 16, card.top(), button.left() - 8 - (thumb.right() + 16), card.height());
  const QFont name = namesAndPathsFont(option.font);
  QFont folderFont = name;
  // A font sized in pixels reports a point size of -1, which cannot be scaled. The folder then
  // keeps the size of the name.
  if (folderFont.pointSizeF() > 0) folderFont.setPointSizeF(folderFont.pointSizeF() * 0.9);
  const QString folder = index.data(PendingDeleteModel::FolderRole).toString();
  const bool changed = index.data(PendingDeleteModel::ChangedSinceScanRole).toBool();
  struct Line {
    QString text;
    QFont font;
    QColor colour;
    Qt::TextElideMode elide;
  };
  QList<Line> lines{{index.data().toString(), name, QColor(colors.onSurface), Qt::ElideRight}};
  // Elided in the middle, so both the start of the path and the innermost folder stay readable.
  if (!folder.isEmpty()) lines.append({folder, folderFont, QColor(colors.onSurfaceVariant), Qt::ElideMiddle});
  if (changed) {
    lines.append({AppLocalizationsX::l10n().commitReviewScreenChangedSinceScan(), option.font, QColor(colors.error),
                  Qt::ElideRight});
  }
  // The lines are centred as one block. With heights of 16, 14 and 16 in a card whose centre is y
  // 35, the block is 46 high and starts at y 13, leaving 9 px free above and below. A missing
  // folder or notice just makes the block shorter.
  int height = 0;
  for (const Line& line : lines) height += QFontMetrics(line.font).height();
  int y = text.center().y() + 1 - height / 2;
  for (const Line& line : lines) {
    const QFontMetrics metrics(line.font);
    painter->setFont(line.font);
    painter->setPen(line.colour);
    painter->drawText(QRect(text.left(), y, text.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(line.text, line.elide, text.width()));
    y += metrics.height();
  }
  // The row the keyboard is on.
  if ((option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus()) {
    painter->setPen(QPen(QColor(colors.primary), 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), 12, 12);
  }
  painter->restore();
}

bool PendingDeleteDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) {
  // Acts on the release of the left button. Returning true marks the event as handled, while every
  // other event goes on to the base class.
  if (kindOf(index) == Kind::photo && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && removeButtonRect(option.rect).contains(mouse->position().toPoint())) {
      emit removeRequested(index.data(PendingDeleteModel::PhotoIdRole).toLongLong());
      return true;
    }
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool PendingDeleteDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
  // Only the button of a photo card has this tooltip. Elsewhere the base class decides.
  if (event->type() == QEvent::ToolTip && kindOf(index) == Kind::photo &&
      removeButtonRect(option.rect).contains(event->pos())) {
    QToolTip::showText(event->globalPos(), AppLocalizationsX::l10n().commitReviewScreenRemoveFromQueueTooltip(), view);
    return true;
  }
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace zandel
