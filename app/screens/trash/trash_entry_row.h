// One row of the trash list: the photo's thumbnail, the name it had, when it
// was trashed, and its restore control.
#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include "services/image_loader/image_loader.h"

#include <functional>

#include "wire/trash_entry_dto.h"

class QLabel;
class QToolButton;

namespace zandel {

class TrashEntryRow : public QWidget {
  Q_OBJECT

 public:
  TrashEntryRow(TrashEntryDto entry, std::function<void()> onRestore, QWidget* parent = nullptr);

  const TrashEntryDto& entry() const { return entry_; }
  bool compactRestore() const { return compact_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void loadThumbnail();
  void showThumbnail(const QImage& image);
  QCoro::Task<> resolveName();
  void updateTitle();
  void updateRestoreControl();

  TrashEntryDto entry_;
  QString name_;
  QString folder_;  // where the photo was, the home folder written as "~"
  QLabel* thumbnail_;
  ImageRequest thumbnailRequest_;
  QLabel* title_;
  QLabel* subtitle_;
  QToolButton* restore_;
  bool compact_ = false;
};

}  // namespace zandel
