// The trash: every photo a commit moved away, how much room their stored
// copies take, restoring one to its place or into a folder, and emptying.
// Each load runs the trash maintenance first, so expired entries never show.
#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>
#include <vector>

#include "wire/trash_entry_dto.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zandel {

class TrashApi;
enum class DriveCheck;

class TrashScreen : public QWidget {
  Q_OBJECT

 public:
  explicit TrashScreen(std::shared_ptr<const TrashApi> api, QWidget* parent = nullptr);
  ~TrashScreen() override;

  // Pushes a trash screen over the page `from` is on and finishes when it
  // has left; nothing when `from` is on no page stack.
  static QCoro::Task<> openOver(QWidget* from);

  bool busy() const { return busy_; }
  const std::vector<TrashEntryDto>& entries() const { return entries_; }

  // Maintenance, then the list; run at creation and after every action.
  QCoro::Task<> load();
  QCoro::Task<> restore(TrashEntryDto entry);
  QCoro::Task<> confirmEmptyTrash();

 signals:
  // After each load, successful or not.
  void loaded();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  template <typename Action>
  QCoro::Task<> guarded(Action action);
  QCoro::Task<bool> confirmRestoreElsewhere(DriveCheck check, QString driveName, bool inRecycleBin);
  QCoro::Task<> restoreToFolder(TrashEntryDto entry);
  // Which parts show, from the busy flag and the entries; the rows change
  // only when a load brings new entries.
  void showState();
  void rebuildRows();
  void placeEmptyButton();

  std::shared_ptr<const TrashApi> api_;
  std::vector<TrashEntryDto> entries_;
  bool busy_ = true;
  qint64 storedBytes_ = 0;

  QWidget* column_;
  QProgressBar* progress_;
  QWidget* recycleNote_;
  QLabel* summary_;
  QScrollArea* list_;
  QVBoxLayout* rows_;
  QLabel* emptyMessage_;
  QPushButton* emptyButton_;
};

}  // namespace zandel
