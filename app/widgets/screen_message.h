// A short message at the bottom of the window that carries an automation
// identifier, so tests and accessibility tools can tell messages apart.
#pragma once

#include <QString>

class QWidget;

namespace zandel {

// Shows `text` like the kit's transient message; `id` becomes the message's
// accessible name. Nothing when `context` is null.
void showScreenMessage(QWidget* context, const QString& text, const QString& id = {});

}  // namespace zandel
