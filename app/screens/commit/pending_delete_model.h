// The rows of the commit list: the notes first, then each section title
// followed by its photos. Sections come in the order of their first photo;
// a photo that comes back joins the end of its section, and a section that
// had emptied comes back after the others.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

#include "wire/photo_dto.h"

namespace zandel {

class PendingDeleteModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum class RowKind { syncedNote, offDriveNote, section, photo };
  enum Role { KindRole = Qt::UserRole + 1, PhotoIdRole, PathRole, ThumbnailPathRole, ChangedSinceScanRole, FolderRole };

  using LabelOf = std::function<QString(const PhotoDto&)>;

  explicit PendingDeleteModel(LabelOf labelOf, QObject* parent = nullptr);

  void setPhotos(const QList<PhotoDto>& photos);
  // Drops one photo (and its section title when it was the last); false when
  // it is not listed.
  bool removePhoto(std::int64_t photoId);
  void appendPhotos(const QList<PhotoDto>& photos);

  void setNotes(bool synced, bool offDrive);
  // The shown name of a photo and the folder it lies in, once resolved.
  void setName(std::int64_t photoId, const QString& name, const QString& folder = {});
  // Photos a commit left in place because their file changed since the scan;
  // their rows say so.
  void markChangedSinceScan(const QList<PhotoDto>& photos);

  const QList<PhotoDto>& photos() const { return photos_; }
  RowKind kindAt(int row) const;
  int rowOfNote(RowKind note) const;
  // The photo row nearest to `row` going by `step` (+1 down, -1 up), `row`
  // itself included; -1 when there is none that way.
  int photoRowFrom(int row, int step) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  struct Row {
    RowKind kind;
    QString label;         // section title, or the photo's shown name
    qsizetype photo = -1;  // index into photos_ for photo rows
  };
  void rebuild();
  int noteCount() const { return int(synced_) + int(offDrive_); }

  LabelOf labelOf_;
  QList<PhotoDto> photos_;
  QList<QString> labels_;  // section title of each photo, same order
  QHash<std::int64_t, QString> names_;
  QHash<std::int64_t, QString> folders_;
  QSet<std::int64_t> changed_;
  QList<Row> rows_;
  bool synced_ = false;
  bool offDrive_ = false;
};

}  // namespace zandel
