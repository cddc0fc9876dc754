/*
 * Builds choice dialogs from a `DialogSetup` and reports which button was pressed.
 * `makeChoiceDialog` stacks the title, an optional scrolling text and a row of buttons, and each
 * button ends the dialog with its own result code through `done`. `askChoice` passes such a dialog
 * to `showDialog` and waits for the result. The style functions hand over a function of the colour
 * scheme instead of fixed colours.
 */
#include "widgets/modal_dialog.h"

#include "shell/dialogs.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "widgets/widget_colors.h"

namespace zandel {

// The radius of 16 is half the minimum height of 32, which rounds the ends fully. `danger` is
// captured by value because the closure may outlive this call.
void styleFilledButton(QPushButton* button, bool danger) {
  setThemedStyleSheet(button, [danger](const ColorScheme& c) {
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: none; border-radius: 16px;"
               " min-height: 32px; padding: 0px 20px; font-weight: 600; }"
               "QPushButton:disabled { background: %3; color: %4; }")
        .arg(cssColor(danger ? c.error : c.primary), cssColor(danger ? c.onError : c.onPrimary),
             cssColor(c.onSurface, 0.12), cssColor(c.onSurface, 0.38));
  });
}

void styleDialogSurface(QDialog* dialog) {
  setThemedStyleSheet(dialog, [](const ColorScheme& c) {
    return QStringLiteral("QDialog { background: %1; border: 1px solid %2; }")
        .arg(cssColor(c.surfaceContainerHigh), cssColor(c.outlineVariant));
  });
}

QDialog* makeChoiceDialog(QWidget* parent, const DialogSetup& setup) {
  auto* dialog = new QDialog(parent ? parent->window() : nullptr);
  dialog->setObjectName(setup.objectName);
  dialog->setWindowTitle(setup.title);
  styleDialogSurface(dialog);

  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(24, 24, 24, 16);
  layout->setSpacing(16);
  auto* title = new QLabel(setup.title, dialog);
  title->setObjectName(QStringLiteral("dialog.title"));
  QFont titleFont = title->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
  title->setFont(titleFont);
  title->setWordWrap(true);
  layout->addWidget(title);

  if (!setup.text.isEmpty()) {
    auto* text = new QLabel(setup.text);
    text->setObjectName(QStringLiteral("dialog.text"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setMaximumWidth(setup.maxTextWidth);
    // The minimum must not pass the maximum: a limit of 500 gives 320, one of 280 gives 280.
    text->setMinimumWidth(std::min(setup.maxTextWidth, 320));
    auto* scroll = new QScrollArea(dialog);
    // A long text the keyboard scrolls, read as the dialog's title.
    scroll->setAccessibleName(setup.title);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setWidgetResizable(true);
    scroll->setWidget(text);
    scroll->setMaximumHeight(360);
    // A text 200 high gets 204 and shows whole, while one 500 high is held at 360 and scrolls.
    scroll->setMinimumHeight(std::min(360, text->heightForWidth(setup.maxTextWidth) + 4));
    layout->addWidget(scroll);
  }

  auto* row = new QHBoxLayout;
  row->addStretch(1);
  QPushButton* focused = nullptr;
  for (const DialogButton& setupButton : setup.buttons) {
    auto* button = new QPushButton(setupButton.label, dialog);
    button->setObjectName(setupButton.objectName);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one that nobody chose.
    button->setAutoDefault(false);
    if (setupButton.style == DialogButton::Style::text) {
      button->setFlat(true);
    } else {
      styleFilledButton(button, setupButton.style == DialogButton::Style::danger);
    }
    // Copied, since `setupButton` refers into `setup`, which may be gone when the click comes.
    const int result = setupButton.result;
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, result] { dialog->done(result); });
    row->addWidget(button);
    // If several buttons ask for the focus, the last one gets it.
    if (setupButton.focused) focused = button;
  }
  layout->addLayout(row);
  if (focused) focused->setFocus();
  return dialog;
}

// `setup` is taken by value so that the coroutine keeps its own copy.
QCoro::Task<int> askChoice(QWidget* parent, DialogSetup setup) {
  QDialog* dialog = makeChoiceDialog(parent, setup);
  auto showing = showDialog(dialog);
  co_return co_await std::move(showing);
}

}  // namespace zandel
