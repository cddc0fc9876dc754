// A short message shown at the bottom of a window for a few seconds.
#pragma once

#include <QString>

class QWidget;

namespace zandel {

// Shows `text` over the window of `context` (objectName
// "kit.transientMessage"); a newer message replaces the one shown.
void showTransientMessage(QWidget* context, const QString& text);

}  // namespace zandel
