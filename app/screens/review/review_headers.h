// The pieces above and between a tab's photos: the sort control, the
// grouping button, the list header that places them, a group's header with
// its suggested-keeper button, and the empty state.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include "services/settings/app_settings.h"
#include "wire/group_dto.h"

namespace zandel {

// The screen connects both signals to ReviewState and hands the stored mode and direction back
// through setMode, so a click changes what is shown by way of the settings. allowSimilarity is
// false for the exact-duplicates tab and true for the similar and bursts tabs.
class SortModeHeader : public QWidget {
  Q_OBJECT

 public:
  explicit SortModeHeader(bool allowSimilarity, QWidget* parent = nullptr);
  void setMode(ReviewSortMode mode, bool ascending);

 signals:
  void modeChanged(zandel::ReviewSortMode mode);
  void directionToggled();

 private:
  bool allowSimilarity_;
  // Stands only until the first setMode, which the screen calls whenever it refreshes its chrome.
  ReviewSortMode mode_ = ReviewSortMode::potentialSpaceSavings;
  QToolButton* sort_;
  QToolButton* direction_;
};

class GroupingButton : public QWidget {
  Q_OBJECT

 public:
  explicit GroupingButton(QWidget* parent = nullptr);
  // The screen passes the number of visible similar groups, and busy while the state is
  // reclustering.
  void setState(const QString& label, int groupCount, bool busy);

 signals:
  void pressed();

 private:
  QPushButton* button_;
  QProgressBar* strip_;
};

class ListHeader : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWideFrom = 600;
  // grouping may be null: only the similar tab has a grouping button, and the exact and bursts
  // tabs pass nullptr.
  ListHeader(SortModeHeader* sort, GroupingButton* grouping, QWidget* parent = nullptr);
  int heightAt(int width) const;
  SortModeHeader* sort() const { return sort_; }
  // Null on a header that was built without a grouping button, so check it before use.
  GroupingButton* grouping() const { return grouping_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  SortModeHeader* sort_;
  GroupingButton* grouping_;
};

class GroupHeader : public QWidget {
  Q_OBJECT

 public:
  explicit GroupHeader(QWidget* parent = nullptr);
  void bind(const QString& title, int suggestedCount, int screenWidth);

 signals:
  void acceptSuggestionRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* title_;
  QToolButton* accept_;
  int maxAcceptWidth_ = 300;
};

class EmptyReviewState : public QWidget {
  Q_OBJECT

 public:
  explicit EmptyReviewState(QWidget* parent = nullptr);
  void setText(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* text_;
};

}  // namespace zandel
