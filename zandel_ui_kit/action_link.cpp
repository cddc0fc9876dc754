/*
 * The connection's lambda owns the callback; with an empty one, activating the link does nothing.
 */
#include "zandel_ui_kit/action_link.h"

namespace zandel {

ActionLink::ActionLink(const QString& label, std::function<void()> onTap, QWidget* parent) : LinkLabel(label, parent) {
  connect(this, &LinkLabel::activated, this, [onTap = std::move(onTap)] {
    if (onTap) onTap();
  });
}

}  // namespace zandel
