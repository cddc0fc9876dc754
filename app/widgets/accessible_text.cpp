/*
 * Writes one text to both places, so tooltip and spoken name agree.
 */
#include "widgets/accessible_text.h"

#include <QWidget>

namespace zandel {

void setToolTipAndName(QWidget* control, const QString& text) {
  control->setToolTip(text);
  control->setAccessibleName(text);
}

}  // namespace zandel
