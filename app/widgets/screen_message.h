// A plain message bar at the bottom of the window, without an action, under
// an automation identifier; not awaited.
#pragma once

#include <QString>

class QWidget;

namespace zandel {

// Queues `text` in the message area of `context`'s window for `durationMs`;
// `id` names the bar while it is shown. Nothing when `context` is null.
void showScreenMessage(QWidget* context, const QString& text, const QString& id = {}, int durationMs = 4000);

}  // namespace zandel
