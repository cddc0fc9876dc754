// The header of a settings card that opens and closes: the card's icon and
// title like every other card's header, and a chevron at the end that turns
// half a revolution as the card opens. It shows that it can be pressed: a
// pointing hand, a hover and press wash, a focus ring, and Space or Enter
// open and close it like a click.
#pragma once

#include <QAbstractButton>

#include "zandel_ui_kit/material_icon.h"

class QVariantAnimation;

namespace zandel {

class SectionHeaderButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kTurnMs = 200;

  SectionHeaderButton(MaterialIcon icon, const QString& title, bool open, QWidget* parent = nullptr);

  bool isOpen() const { return open_; }
  // Turns the chevron to the open or closed position, animated unless the
  // desktop asks for fewer animations.
  void setOpen(bool open, bool animate);
  // 0 closed (pointing down), 1 open (pointing up).
  double turn() const { return turn_; }
  bool hovered() const { return hovered_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QFont titleFont() const;

  MaterialIcon icon_;
  bool open_;
  double turn_;
  bool hovered_ = false;
  QVariantAnimation* turning_ = nullptr;
};

}  // namespace zandel
