// Paints the commit list: section titles, and one card per queued photo with
// its 48 px thumbnail, its shown name and the remove button. Note rows are
// widgets of their own; this delegate only gives them their height.
#pragma once

#include <QStyledItemDelegate>

#include <functional>

namespace zandel {

class RowThumbnailLoader;

class PendingDeleteDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kThumbnailSize = 48;
  static constexpr int kThumbnailDecodeWidth = 96;

  // `noteHeight` answers the height of a note row at a width.
  PendingDeleteDelegate(RowThumbnailLoader* thumbnails, std::function<int(int row, int width)> noteHeight,
                        QObject* parent = nullptr);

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

 private:
  RowThumbnailLoader* thumbnails_;
  std::function<int(int, int)> noteHeight_;
};

}  // namespace zandel
