#include "widgets/screen_message.h"

#include <QLabel>
#include <QWidget>

#include "zandel_ui_kit/transient_message.h"

namespace zandel {

void showScreenMessage(QWidget* context, const QString& text, const QString& id) {
  if (!context) return;
  showTransientMessage(context, text);
  if (id.isEmpty()) return;
  if (auto* label =
          context->window()->findChild<QLabel*>(QStringLiteral("kit.transientMessage"), Qt::FindDirectChildrenOnly)) {
    label->setAccessibleName(id);
  }
}

}  // namespace zandel
