// The review's dialogs: accept-all with its scope, clearing the pending
// deletes, and the grouping sheet with its sensitivity control.
#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

#include <optional>

#include "screens/review/review_state.h"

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

// The sensitivity control of the grouping sheet: a slider with the three
// presets. `changed` follows every movement, `committed` a preset or the
// release of the slider.
class GroupingSensitivityControl : public QWidget {
  Q_OBJECT

 public:
  explicit GroupingSensitivityControl(QWidget* parent = nullptr);
  void setValue(double value);
  double value() const { return value_; }
  void setCaption(const QString& caption);
  void setLevel(const QString& level);

 signals:
  void changed(double value);
  void committed(double value);

 private:
  QSlider* slider_;
  QLabel* level_;
  QLabel* caption_;
  double value_ = 0.5;
};

class GroupingSheet : public QDialog {
  Q_OBJECT

 public:
  GroupingSheet(ReviewState* state, QWidget* parent = nullptr);
  GroupingSensitivityControl* tile() const { return tile_; }

 private:
  void refresh();
  ReviewState* state_;
  GroupingSensitivityControl* tile_;
  QProgressBar* strip_;
};

}  // namespace zandel
