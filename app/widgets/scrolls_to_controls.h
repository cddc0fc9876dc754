// A scroll area of a view's own making that brings one of its controls into
// view, as `QScrollArea::ensureWidgetVisible` does; the keyboard rules ask
// it when Tab reaches a control inside it.
#pragma once

class QWidget;

namespace zandel {

class ScrollsToControls {
 public:
  virtual ~ScrollsToControls() = default;
  virtual void ensureWidgetVisible(QWidget* widget) = 0;
};

}  // namespace zandel
