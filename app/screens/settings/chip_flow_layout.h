// A layout that lines its items up left to right and wraps them onto new
// lines (stands in for the shared flow layout until it lands).
#pragma once

#include <QLayout>
#include <QList>

namespace zandel {

class ChipFlowLayout : public QLayout {
 public:
  explicit ChipFlowLayout(QWidget* parent = nullptr, int spacing = 8);
  ~ChipFlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
  QSize minimumSize() const override;
  QSize sizeHint() const override { return minimumSize(); }
  void setGeometry(const QRect& rect) override;

 private:
  int arrange(const QRect& rect, bool apply) const;

  QList<QLayoutItem*> items_;
  int gap_;
};

}  // namespace zandel
