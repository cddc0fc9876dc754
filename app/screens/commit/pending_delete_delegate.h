// Paints the commit list: section titles, and one card per queued photo with
// its 48 px thumbnail, its shown name above its folder, and the remove
// button; the row the keyboard is on has a ring. Note rows are
// widgets of their own; this delegate only gives them their height.
#pragma once

#include <QStyledItemDelegate>

#include <functional>
#include <map>
#include <optional>

#include "services/image_loader/image_loader.h"

namespace zandel {

class PendingDeleteDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kThumbnailSize = 48;
  static constexpr int kThumbnailDecodeWidth = 96;

  // `noteHeight` answers the height of a note row at a width. Thumbnails
  // come from `loader` (the shared one when none is given).
  PendingDeleteDelegate(std::function<int(int row, int width)> noteHeight, QObject* parent = nullptr,
                        ImageLoader* loader = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

  // Where the remove button of a photo row lies.
  static QRect removeButtonRect(const QRect& row);

 signals:
  void removeRequested(qint64 photoId);
  // A thumbnail asked for while painting has been decoded (or has failed).
  void thumbnailLoaded();

 private:
  // The decoded thumbnail: absent while loading (a load starts), a null
  // image when the file cannot be decoded.
  std::optional<QImage> thumbnail(const QString& path) const;

  ImageLoader* loader_;
  mutable std::map<QString, ImageRequest> requests_;
  std::function<int(int, int)> noteHeight_;
};

}  // namespace zandel
