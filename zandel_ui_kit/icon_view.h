// One icon of the set shown on its own (beside a title, in a notice), in a
// colour role of the scheme in force, so it follows a theme switch and is
// drawn for the screen's device pixel ratio.
#pragma once

#include <QWidget>

#include "zandel_ui_kit/material_icon.h"

namespace zandel {

class IconView : public QWidget {
  Q_OBJECT

 public:
  IconView(MaterialIcon icon, ColorRole role, int size, QWidget* parent = nullptr);

  MaterialIcon icon() const { return icon_; }
  void setIcon(MaterialIcon icon);
  void setRole(ColorRole role, qreal opacity = 1.0);
  QColor color() const;

  QSize sizeHint() const override { return QSize(size_, size_); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  MaterialIcon icon_;
  ColorRole role_;
  qreal opacity_ = 1.0;
  int size_;
};

}  // namespace zandel
