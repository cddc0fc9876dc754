// The review's dialogs: accept-all with its scope, clearing the pending
// deletes, and the grouping sheet with its sensitivity control.
#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <optional>

#include "screens/review/review_state.h"
#include "widgets/sensitivity_tile.h"

namespace zandel {

class AcceptAllSuggestionsDialog : public QDialog {
  Q_OBJECT

 public:
  // The result codes of the two answers; anything else is no answer.
  static constexpr int kCurrentTab = 2;
  static constexpr int kEverywhere = 3;
  AcceptAllSuggestionsDialog(const AcceptAllCounts& counts, QWidget* parent = nullptr);
  static std::optional<AcceptAllScope> scopeOf(int result);
};

class ClearPendingDeletesDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ClearPendingDeletesDialog(int count, QWidget* parent = nullptr);
};

class GroupingSheet : public QDialog {
  Q_OBJECT

 public:
  GroupingSheet(ReviewState* state, QWidget* parent = nullptr);
  SensitivityTile* tile() const { return tile_; }

 private:
  void refresh();
  ReviewState* state_;
  QLabel* level_;
  SensitivityTile* tile_ = nullptr;
  QProgressBar* strip_;
};

}  // namespace zandel
