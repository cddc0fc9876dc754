// A layout that places its items left to right and wraps them onto new rows
// when the width runs out (rows of chips), each row at the start or centred;
// items of unequal height are centred on their row.
#pragma once

#include <QLayout>
#include <QList>

namespace zandel {

class FlowLayout : public QLayout {
 public:
  explicit FlowLayout(QWidget* parent = nullptr, int horizontalSpacing = 8, int verticalSpacing = 8);
  ~FlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;

  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

  void setCentred(bool centred);

 private:
  // Lays the items out in `rect` (only measures when `apply` is false) and
  // returns the height used.
  int doLayout(const QRect& rect, bool apply) const;

  QList<QLayoutItem*> items_;
  int hSpacing_;
  int vSpacing_;
  bool centred_ = false;
};

}  // namespace zandel
