// The look and behaviour shared by the kit's text links: the theme's primary
// colour, underlined, a pointing hand, and activation by click, Enter or Space.
#pragma once

#include <QLabel>

namespace zandel {

class LinkLabel : public QLabel {
  Q_OBJECT

 public:
  explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

 signals:
  void activated();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool pressed_ = false;
};

}  // namespace zandel
