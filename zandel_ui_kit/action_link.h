// A text link that runs a callback when it is activated.
#pragma once

#include <functional>

#include "zandel_ui_kit/link_label.h"

namespace zandel {

class ActionLink : public LinkLabel {
  Q_OBJECT

 public:
  ActionLink(const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);
};

}  // namespace zandel
