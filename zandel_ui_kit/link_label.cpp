/*
 * Turns a plain label into a link: a left press arms it and the release that follows fires
 * activated(), while Enter, Return and Space fire it at once.
 */
#include "zandel_ui_kit/link_label.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "zandel_ui_kit/accessible_role.h"

namespace zandel {

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  // Shows any markup in `text` literally instead of interpreting it as rich text.
  setTextFormat(Qt::PlainText);
  setForegroundRole(QPalette::Link);
  QFont underlined = font();
  underlined.setUnderline(true);
  setFont(underlined);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleRole(this, QAccessible::Link);
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    pressed_ = true;
    // Accepting the press keeps it from the parent widget, so the release is delivered here too.
    event->accept();
    return;
  }
  QLabel::mousePressEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && pressed_) {
    pressed_ = false;
    event->accept();
    // Releasing outside the label cancels the click; `pressed_` is already cleared by then.
    if (rect().contains(event->position().toPoint())) emit activated();
    return;
  }
  QLabel::mouseReleaseEvent(event);
}

void LinkLabel::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      event->accept();
      emit activated();
      return;
    default:
      QLabel::keyPressEvent(event);
  }
}

}  // namespace zandel
