// The trash button of the app bars: opens the trash (the page that creates it
// says how) and shows a dot while the application's own trash holds many
// photos or much space; the dotted button is the anchor of the trash-badge
// coach mark.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QToolButton>

#include <functional>

#include "services/trash/trash_summary.h"

namespace zandel {

class CoachMarkAnchor;

// 20 entries or 1 GiB of stored copies.
bool trashBadgeShown(const TrashSummary& summary);

class TrashIconButton : public QToolButton {
  Q_OBJECT

 public:
  // Shows the trash over the page of `from` and finishes when it has closed.
  using TrashOpener = std::function<QCoro::Task<>(QWidget* from)>;

  explicit TrashIconButton(TrashOpener openTrash, QWidget* parent = nullptr);

  bool showBadge() const { return showBadge_; }
  // Reads the trash summary again; a failure keeps the badge as it was.
  QCoro::Task<> refresh();

  // Replaces the summary source (tests); empty restores the real one.
  static void setSummarySourceForTesting(std::function<QCoro::Task<TrashSummary>()> source);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void openTrash();
  QCoro::Task<> openTrashAndRefresh();

  TrashOpener openTrash_;
  bool showBadge_ = false;
  // While the dot shows, the button is where the trash-badge coach mark points.
  QPointer<CoachMarkAnchor> coachMark_;
};

}  // namespace zandel
