// How much of the scanned bytes the suggestions would free: a donut with one
// segment per category and the reclaimable size in its centre, a chip per
// category with its share, and behind an expander one row per category.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <vector>

#include "screens/summary/stat_row.h"

class QLabel;
class QVariantAnimation;

namespace zandel {

struct SavingsCategory {
  QString label;
  qint64 bytes = 0;
  QColor color;
};

// The donut: the track, the categories' arcs as shares of `totalBytes`, and
// the reclaimable size and percentage in the centre.
class SavingsDonut : public QWidget {
  Q_OBJECT

 public:
  explicit SavingsDonut(QWidget* parent = nullptr);
  void setData(int size, qint64 totalBytes, qint64 reclaimableBytes, std::vector<SavingsCategory> categories,
               QString percentText);
  // The same figures at another edge.
  void setEdge(int size);

  int edge() const { return size_; }
  QString centreSizeText() const;
  QString centrePercentText() const { return percentText_; }
  QString centreCaptionText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void place(int size);

  int size_ = 132;
  qint64 totalBytes_ = 0;
  qint64 reclaimableBytes_ = 0;
  std::vector<SavingsCategory> categories_;
  QString percentText_;
  QWidget* centre_ = nullptr;
};

class CategoryChip : public QWidget {
  Q_OBJECT

 public:
  CategoryChip(QColor color, QString label, double percent, QWidget* parent = nullptr);
  QString label() const { return label_; }
  QString shareText() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QColor color_;
  QString label_;
  double percent_;
};

class SavingsCard : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kExpandMs = 200;

  explicit SavingsCard(QWidget* parent = nullptr);
  // Rebuilds the figures; whether the breakdown is open stays as it was.
  void setData(qint64 totalBytes, std::vector<SavingsCategory> categories, std::vector<StatRowSetup> statRows);

  bool expanded() const { return expanded_; }
  void setExpanded(bool expanded);
  SavingsDonut* donut() const { return donut_; }

  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void layoutChildren(int width);
  int chartHeightFor(int contentWidth) const;
  int breakdownHeightFor(int contentWidth) const;
  void applyStyle();

  bool styling_ = false;
  bool expanded_ = false;
  double openness_ = 0;  // 0 closed, 1 open; animated
  QLabel* title_ = nullptr;
  QWidget* info_ = nullptr;
  SavingsDonut* donut_ = nullptr;
  QWidget* chips_ = nullptr;
  QWidget* toggle_ = nullptr;
  QWidget* breakdown_ = nullptr;
  QVariantAnimation* expandAnimation_ = nullptr;
};

}  // namespace zandel
