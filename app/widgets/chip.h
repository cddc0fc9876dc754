// A rounded chip: a filter chip (with a check mark while selected) or a
// choice chip (without one). Clicking toggles it; the owner decides whether
// the new state holds by setting `selected` again.
#pragma once

#include <QAbstractButton>

namespace zandel {

class Chip : public QAbstractButton {
  Q_OBJECT

 public:
  enum class Kind { filter, choice };

  explicit Chip(const QString& label, Kind kind = Kind::filter, QWidget* parent = nullptr);

  bool isSelected() const { return isChecked(); }
  void setSelected(bool selected);
  // A smaller chip with less padding.
  void setCompact(bool compact);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool showsCheckMark() const { return kind_ == Kind::filter && isChecked(); }
  int chipHeight() const { return compact_ ? 28 : 32; }
  int padding() const { return compact_ ? 8 : 12; }

  Kind kind_;
  bool compact_ = false;
  bool hovered_ = false;
};

}  // namespace zandel
