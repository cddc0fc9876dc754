#include "shell/alive_guard.h"

namespace zandel {

bool AliveGuard::shown() const {
  if (widget_.isNull()) return false;
  // A page that left the navigator is marked before its deletion is posted.
  for (const QWidget* w = widget_; w; w = w->parentWidget()) {
    if (w->property("zandelPageLeft").toBool()) return false;
  }
  return true;
}

}  // namespace zandel
