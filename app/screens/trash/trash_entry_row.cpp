/*
 * Builds the row of one trashed photo and fills it in steps. The constructor lays out the widgets,
 * then starts the thumbnail request and the name lookup, which may finish in either order; the
 * title stays empty until the name is there. Restoring is left to the callback, so the row itself
 * changes nothing in the trash. Each resize works out the form of the restore button and the
 * shortened title again.
 */
#include "screens/trash/trash_entry_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "l10n/app_localizations_ext.h"
#include "screens/trash/trash_screen_texts.h"
#include "services/core/async.h"
#include "services/deletion/committed_delete.h"
#include "services/image_loader/image_loader.h"
#include "services/photos/original_file_name.h"
#include "shell/alive_guard.h"
#include "widgets/text_styles.h"
#include "widgets/widget_colors.h"
#include "zandel_ui_kit/material_icon.h"

namespace zandel {
namespace {

constexpr int kThumbSize = 48;
// Twice the thumbnail's side, which gives one image pixel per device pixel across at a display
// scale of 2.
constexpr int kDecodeWidth = 96;

// Crops to fill the square and rounds the corners by 4 px.
QPixmap roundedThumbnail(const QImage& image, qreal dpr) {
  // Everything up to the end of painting is in device pixels: at a scale of 1.25 the side is 60,
  // and the corner radius grows with it to 5.
  const int side = qRound(kThumbSize * dpr);
  QPixmap pixmap(side, side);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(0, 0, side, side), 4 * dpr, 4 * dpr);
  painter.setClipPath(clip);
  // Expanding makes the shorter edge fit and lets the longer one stick out. With a side of 48, a
  // 96 x 64 image becomes 72 x 48 and is drawn at x = -12, losing 12 px left and right.
  const QImage scaled = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  painter.drawImage(QPoint((side - scaled.width()) / 2, (side - scaled.height()) / 2), scaled);
  painter.end();
  // Set only after painting; set earlier, the painter would count in logical pixels and the sizes
  // above would be scaled twice.
  pixmap.setDevicePixelRatio(dpr);
  return pixmap;
}

}  // namespace

TrashEntryRow::TrashEntryRow(TrashEntryDto entry, std::function<void()> onRestore, QWidget* parent)
    : QWidget(parent), entry_(std::move(entry)) {
  setObjectName(QStringLiteral("entry-") + QString::fromStdString(entry_.entryId));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 8, 8, 8);
  layout->setSpacing(16);

  thumbnail_ = new QLabel(this);
  thumbnail_->setObjectName(QStringLiteral("trash.thumbnail"));
  thumbnail_->setFixedSize(kThumbSize, kThumbSize);
  thumbnail_->setAlignment(Qt::AlignCenter);
  layout->addWidget(thumbnail_);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("trash.entryTitle"));
  showNamesAndPaths(title_);
  // A label otherwise asks for at least the width of its text, and a long name would keep the row
  // from getting narrower.
  title_->setMinimumWidth(1);
  subtitle_ = new QLabel(formatTrashedAt(entry_.trashedAt), this);
  subtitle_->setObjectName(QStringLiteral("trash.entrySubtitle"));
  QFont smaller = subtitle_->font();
  smaller.setPointSizeF(smaller.pointSizeF() * 0.9);
  subtitle_->setFont(smaller);
  subtitle_->setForegroundRole(QPalette::PlaceholderText);  // on-surface-variant
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  layout->addLayout(texts, 1);

  restore_ = new QToolButton(this);
  restore_->setObjectName(QStringLiteral("trash.restore"));
  restore_->setAutoRaise(true);
  restore_->setIcon(materialIcon(MaterialIcon::restoreFromTrash, &ColorScheme::primary));
  restore_->setText(AppLocalizationsX::l10n().trashScreenRestoreButton());
  // Also when a narrow row shows only the icon.
  restore_->setAccessibleName(restore_->text());
  restore_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  connect(restore_, &QToolButton::clicked, this, [onRestore = std::move(onRestore)] {
    if (onRestore) onRestore();
  });
  layout->addWidget(restore_);

  // Both come last because they fill labels made above.
  loadThumbnail();
  spawnDetached(resolveName(), QStringLiteral("trash_name"));
}

void TrashEntryRow::loadThumbnail() {
  // Without a thumbnail path the trashed copy itself is decoded. An empty path ends in the
  // broken-image icon.
  const QString path = QString::fromStdString(entry_.thumbnailPath.value_or(entry_.trashPath));
  if (path.isEmpty()) {
    showThumbnail(QImage());
    return;
  }
  // The request belongs to the row: it is withdrawn when the row goes.
  thumbnailRequest_ = ImageLoader::instance().request(
      ImageKey::atWidth(path, kDecodeWidth), [this](const DecodedImage& decoded) { showThumbnail(decoded.image); });
}

void TrashEntryRow::showThumbnail(const QImage& image) {
  if (image.isNull()) {
    thumbnail_->setProperty("broken", true);
    // The icon's colour comes from the scheme, so it is drawn through the theme hook; a photo
    // needs no such redraw.
    followTheme(thumbnail_, [label = thumbnail_](const ColorScheme& scheme) {
      label->setPixmap(materialIconPixmap(MaterialIcon::brokenImage, QSize(28, 28),
                                          schemeColor(scheme.onSurfaceVariant), label->devicePixelRatioF()));
    });
    return;
  }
  thumbnail_->setPixmap(roundedThumbnail(image, devicePixelRatioF()));
}

QCoro::Task<> TrashEntryRow::resolveName() {
  // Made before the wait, because the list can be rebuilt and this row deleted meanwhile. No
  // member is touched after the wait until the guard has been asked.
  AliveGuard guard(this);
  const QString path = QString::fromStdString(entry_.originalPath);
  const OriginalFileName resolved = co_await resolveOriginalFileName(path);
  if (!guard.shown()) co_return;
  name_ = shownFileName(resolved, path, AppLocalizationsX::l10n().commonUnknown());
  folder_ = resolved.folder;
  updateTitle();
}

void TrashEntryRow::updateTitle() {
  // Photos of one name from different folders are told apart by the folder.
  title_->setToolTip(folder_.isEmpty() ? name_ : name_ + u'\n' + folder_);
  title_->setAccessibleDescription(folder_);
  // Only the label gets the shortened text. `name_` keeps the full name, so a row that widens can
  // show more of it again.
  title_->setText(title_->fontMetrics().elidedText(name_, Qt::ElideRight, std::max(1, title_->width())));
}

void TrashEntryRow::updateRestoreControl() {
  // Measured from the text and not from the button, so the choice does not depend on the form the
  // button has now. In the compact form the tooltip takes over the words.
  const int labelWidth = restore_->fontMetrics().horizontalAdvance(restore_->text());
  compact_ = compactRestoreControl(labelWidth, width());
  restore_->setToolButtonStyle(compact_ ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
  restore_->setToolTip(compact_ ? restore_->text() : QString());
}

void TrashEntryRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateRestoreControl();
  updateTitle();
}

}  // namespace zandel
