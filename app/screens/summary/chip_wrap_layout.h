// Lays its items out in lines that wrap at the available width, each line
// aligned to the start or centred.
#pragma once

#include <QLayout>
#include <QList>

namespace zandel {

class ChipWrapLayout : public QLayout {
 public:
  explicit ChipWrapLayout(QWidget* parent = nullptr, int spacing = 8);
  ~ChipWrapLayout() override;

  void setCentred(bool centred);
  bool centred() const { return centred_; }

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  int arrange(const QRect& rect, bool apply) const;

  QList<QLayoutItem*> items_;
  int gap_;
  bool centred_ = false;
};

}  // namespace zandel
