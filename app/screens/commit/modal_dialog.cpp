#include "screens/commit/modal_dialog.h"

#include "shell/dialogs.h"
#include "zandel_ui_kit/zandel_theme.h"

namespace zandel {

QCoro::Task<int> showModalDialog(QDialog* dialog) { return awaitDialog(dialog); }

const ColorScheme& colorSchemeOf(const QWidget* widget) {
  const bool dark = widget && widget->palette().color(QPalette::Window).lightness() < 128;
  return dark ? zandelDarkColorScheme() : zandelColorScheme();
}

}  // namespace zandel
