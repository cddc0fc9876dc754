// What a screen reader says for a control that shows no text of its own (an
// icon button): the text of its tooltip, never its identifier.
#pragma once

#include <QString>

class QWidget;

namespace zandel {

// Sets both; call it again when the language changes.
void setToolTipAndName(QWidget* control, const QString& text);

}  // namespace zandel
