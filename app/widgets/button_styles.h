// The button looks of the screens, drawn from the palette so they follow the
// theme: filled (the main action), outlined and text buttons.
#pragma once

class QAbstractButton;

namespace zandel {

void styleFilledButton(QAbstractButton* button);
void styleOutlinedButton(QAbstractButton* button);
// A quieter filled button: the raised surface with the accent text.
void styleTonalButton(QAbstractButton* button);
// A round 40-pixel icon button on the raised surface (QPushButton or QToolButton).
void styleTonalIconButton(QAbstractButton* button);
void styleTextButton(QAbstractButton* button);

}  // namespace zandel
