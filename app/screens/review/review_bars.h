// The review's bottom bars: the pending-commit bar while nothing is selected,
// the batch bar while photos are. Both switch from text to icon buttons
// below 480 px of width.
#pragma once

#include <QLabel>
#include <QToolButton>
#include <QWidget>

namespace zandel {

inline constexpr int kReviewNarrowBelow = 480;

class PendingCommitBar : public QWidget {
  Q_OBJECT

 public:
  explicit PendingCommitBar(QWidget* parent = nullptr);
  void setCount(int count);
  // Off while a bulk write or a commit runs.
  void setActionsAllowed(bool allowed);
  void setNarrow(bool narrow);

 signals:
  void reviewAndCommit();
  void clearAll();

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The summary is cut to the width the layout gives it.
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  QLabel* summary_;
  QToolButton* clear_;
  QToolButton* commit_;
  int count_ = 0;
  bool allowed_ = true;
  bool narrow_ = false;
};

class BatchActionBar : public QWidget {
  Q_OBJECT

 public:
  explicit BatchActionBar(QWidget* parent = nullptr);
  void setCount(int count);
  void setActionsAllowed(bool allowed);
  void setNarrow(bool narrow);

 signals:
  void keep();
  void remove();
  void clear();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();
  QLabel* count_;
  QToolButton* keep_;
  QToolButton* delete_;
  QToolButton* clear_;
  bool narrow_ = false;
};

}  // namespace zandel
