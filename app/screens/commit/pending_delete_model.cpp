/*
 * Flattens the queue of photos into list rows: optional notes first, then each category's title
 * followed by its photos. photos_ and labels_ run in parallel, and a photo row stores an index
 * into them, so every change must keep all three in step. Most changes rebuild the rows inside a
 * model reset, while removePhoto edits them in place. Names, folders and changed marks are kept by
 * photo id apart from the queue, so they survive a removal and apply again when the photo returns.
 */
#include "screens/commit/pending_delete_model.h"

#include "l10n/app_localizations_ext.h"

namespace zandel {

PendingDeleteModel::PendingDeleteModel(LabelOf labelOf, QObject* parent)
    : QAbstractListModel(parent), labelOf_(std::move(labelOf)) {}

void PendingDeleteModel::setPhotos(const QList<PhotoDto>& photos) {
  beginResetModel();
  photos_ = photos;
  labels_.clear();
  labels_.reserve(photos_.size());
  // Each label is worked out once and stored, so rebuild can regroup without calling labelOf_
  // again.
  for (const PhotoDto& photo : photos_) labels_ << labelOf_(photo);
  rebuild();
  endResetModel();
}

void PendingDeleteModel::appendPhotos(const QList<PhotoDto>& photos) {
  if (photos.isEmpty()) return;
  // Sections are regrouped: a returning photo may belong to any of them.
  beginResetModel();
  for (const PhotoDto& photo : photos) {
    photos_ << photo;
    labels_ << labelOf_(photo);
  }
  rebuild();
  endResetModel();
}

// Must run inside a model reset, because it replaces all rows without telling the views.
void PendingDeleteModel::rebuild() {
  rows_.clear();
  if (synced_) rows_.append(Row{RowKind::syncedNote, {}, -1});
  if (offDrive_) rows_.append(Row{RowKind::offDriveNote, {}, -1});
  // Sections in the order of their first photo, each photo in queue order.
  QList<QString> order;
  // Labels A, B, A give the order A, B and the rows: title A, photo 0, photo 2, title B, photo 1.
  // Categories need not be adjacent in the queue.
  QHash<QString, QList<qsizetype>> members;
  for (qsizetype i = 0; i < photos_.size(); ++i) {
    auto found = members.find(labels_[i]);
    if (found == members.end()) {
      order << labels_[i];
      found = members.insert(labels_[i], {});
    }
    found->append(i);
  }
  rows_.reserve(rows_.size() + order.size() + photos_.size());
  for (const QString& label : order) {
    rows_.append(Row{RowKind::section, label, -1});
    for (qsizetype i : members.value(label)) rows_.append(Row{RowKind::photo, {}, i});
  }
}

bool PendingDeleteModel::removePhoto(std::int64_t photoId) {
  qsizetype at = -1;
  // Should an id occur twice, only its first photo in the queue is removed.
  for (qsizetype i = 0; i < photos_.size(); ++i) {
    if (photos_[i].id == photoId) {
      at = i;
      break;
    }
  }
  if (at < 0) return false;
  // Every photo has a row beneath some title, so this search succeeds and the row above it exists.
  int row = -1;
  for (int r = noteCount(); r < rows_.size(); ++r) {
    if (rows_[r].kind == RowKind::photo && rows_[r].photo == at) {
      row = r;
      break;
    }
  }
  // The section title goes with its last photo.
  const bool titleAbove = rows_[row - 1].kind == RowKind::section;
  const bool photoBelow = row + 1 < rows_.size() && rows_[row + 1].kind == RowKind::photo;
  // With title A at row 0 and its only photo at row 1, rows 0 and 1 go together. If another photo
  // follows at row 2, only row 1 goes.
  const int first = titleAbove && !photoBelow ? row - 1 : row;
  beginRemoveRows({}, first, row);
  rows_.remove(first, row - first + 1);
  photos_.remove(at);
  labels_.remove(at);
  // Photos behind the removed one moved up by one, so after removing photo 1, a row that pointed
  // at 2 must point at 1. Titles and notes hold -1 and are never above the removed index.
  for (Row& r : rows_) {
    if (r.photo > at) --r.photo;
  }
  endRemoveRows();
  return true;
}

void PendingDeleteModel::setNotes(bool synced, bool offDrive) {
  // Skips the reset when nothing changes, since a reset costs the view its current row and
  // selection.
  if (synced == synced_ && offDrive == offDrive_) return;
  beginResetModel();
  synced_ = synced;
  offDrive_ = offDrive;
  rebuild();
  endResetModel();
}

void PendingDeleteModel::setName(std::int64_t photoId, const QString& name, const QString& folder) {
  // Stored even when the photo has no row at present, so the name is ready if it is appended
  // later.
  names_.insert(photoId, name);
  folders_.insert(photoId, folder);
  for (int r = noteCount(); r < rows_.size(); ++r) {
    if (rows_[r].kind == RowKind::photo && photos_[rows_[r].photo].id == photoId) {
      emit dataChanged(index(r), index(r),
                       {Qt::DisplayRole, FolderRole, Qt::AccessibleTextRole, Qt::AccessibleDescriptionRole});
      return;
    }
  }
}

void PendingDeleteModel::markChangedSinceScan(const QList<PhotoDto>& photos) {
  for (const PhotoDto& photo : photos) changed_.insert(photo.id);
  for (int r = noteCount(); r < rows_.size(); ++r) {
    if (rows_[r].kind == RowKind::photo && changed_.contains(photos_[rows_[r].photo].id)) {
      emit dataChanged(index(r), index(r), {ChangedSinceScanRole});
    }
  }
}

PendingDeleteModel::RowKind PendingDeleteModel::kindAt(int row) const { return rows_[row].kind; }

int PendingDeleteModel::rowOfNote(RowKind note) const {
  for (int r = 0; r < noteCount(); ++r) {
    if (rows_[r].kind == note) return r;
  }
  return -1;
}

// Tests the starting row itself first, and the step must not be 0. With titles at rows 0 and 2 and
// photos at 1 and 3, starting from 2 finds 3 with step 1 and 1 with step -1.
int PendingDeleteModel::photoRowFrom(int row, int step) const {
  for (int r = row; r >= 0 && r < rows_.size(); r += step) {
    if (rows_[r].kind == RowKind::photo) return r;
  }
  return -1;
}

int PendingDeleteModel::rowCount(const QModelIndex& parent) const {
  // A flat list: rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant PendingDeleteModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const Row& row = rows_[index.row()];
  // Answered for every kind of row, as an int, because the delegate needs it before it can treat
  // the row.
  if (role == KindRole) return static_cast<int>(row.kind);
  if (row.kind == RowKind::section) return role == Qt::DisplayRole ? QVariant(row.label) : QVariant();
  if (row.kind != RowKind::photo) return {};
  const PhotoDto& photo = photos_[row.photo];
  switch (role) {
    case Qt::DisplayRole:
      // Empty until setName has supplied a name for this id.
      return names_.value(photo.id);
    case FolderRole:
    case Qt::AccessibleDescriptionRole:
      return folders_.value(photo.id);
    case Qt::AccessibleTextRole: {
      // What the row's key does, and to which photo.
      const AppLocalizations& l10n = AppLocalizationsX::l10n();
      return l10n.commonActionOnItem(l10n.commitReviewScreenRemoveFromQueueTooltip(), names_.value(photo.id));
    }
    case PhotoIdRole:
      return QVariant::fromValue<qint64>(photo.id);
    case PathRole:
      return QString::fromStdString(photo.path);
    case ThumbnailPathRole:
      // Without a stored thumbnail, the photo's own file is named as the image to decode.
      return photo.thumbnailPath ? QString::fromStdString(*photo.thumbnailPath) : QString::fromStdString(photo.path);
    case ChangedSinceScanRole:
      return changed_.contains(photo.id);
    default:
      return {};
  }
}

}  // namespace zandel
