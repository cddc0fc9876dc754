/*
 * Gives each button a size, a hand cursor and a style sheet built from a colour scheme. The sheet
 * comes from a lambda that captures nothing and uses just the scheme passed to it, so it can be
 * run again for another scheme. The selectors name widget classes: the tonal icon and text looks
 * cover QToolButton too, the other three only QPushButton.
 */
#include "widgets/button_styles.h"

#include <QAbstractButton>

#include "widgets/widget_colors.h"

namespace zandel {

// Style sheets keep the colours they are given, so each is made from the
// scheme in force and made again when the theme switches. None changes with
// the focus: the focus ring shows it around the button, and a border that
// grew on focus would squeeze the label.

void styleFilledButton(QAbstractButton* button) {
  // The corner radius of 20 is half this height, which makes the ends half circles. Change the two
  // together.
  button->setMinimumHeight(40);
  button->setCursor(Qt::PointingHandCursor);
  setThemedStyleSheet(button, [](const ColorScheme& c) {
    // The places %1 to %5 take the colours in argument order, filled in one pass. In each sheet
    // the disabled rule follows the hover rule, and of two equally specific rules the later one
    // wins.
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: none; border-radius: 20px; padding: 8px 24px;"
               " font-weight: 500; }"
               "QPushButton:hover { background: %3; }"
               "QPushButton:disabled { background: %4; color: %5; }")
        .arg(cssColor(c.primary), cssColor(c.onPrimary), cssColor(stateLayer(c.primary, c.onPrimary, 0.08)),
             cssColor(c.onSurface, 0.12), cssColor(c.onSurface, 0.38));
  });
}

void styleOutlinedButton(QAbstractButton* button) {
  button->setMinimumHeight(40);
  button->setCursor(Qt::PointingHandCursor);
  setThemedStyleSheet(button, [](const ColorScheme& c) {
    // With no fill of its own, the button shows the surface behind it, and hover lays a faint
    // primary tint of 0.08 over that. The border keeps its width in each state, so the label does
    // not shift.
    return QStringLiteral(
               "QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 20px;"
               " padding: 8px 24px; font-weight: 500; }"
               "QPushButton:hover { background: %3; }"
               "QPushButton:disabled { color: %4; border-color: %5; }")
        .arg(cssColor(c.primary), cssColor(c.outline), cssColor(c.primary, 0.08), cssColor(c.onSurface, 0.38),
             cssColor(c.onSurface, 0.12));
  });
}

void styleTonalButton(QAbstractButton* button) {
  button->setMinimumHeight(40);
  button->setCursor(Qt::PointingHandCursor);
  setThemedStyleSheet(button, [](const ColorScheme& c) {
    // Hover is worked out from the button's own fill and label colour, so it stays opaque if they
    // are, unlike the outlined tint.
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: none; border-radius: 20px; padding: 8px 16px;"
               " font-weight: 500; }"
               "QPushButton:hover { background: %3; }"
               "QPushButton:disabled { background: %4; color: %5; }")
        .arg(cssColor(c.secondaryContainer), cssColor(c.onSecondaryContainer),
             cssColor(stateLayer(c.secondaryContainer, c.onSecondaryContainer, 0.08)), cssColor(c.onSurface, 0.12),
             cssColor(c.onSurface, 0.38));
  });
}

void styleTonalIconButton(QAbstractButton* button) {
  // Fixed rather than a minimum: a layout that stretched the button would turn the circle of
  // radius 20 into a pill.
  button->setFixedSize(40, 40);
  // A 24-pixel icon leaves 8 pixels on each side of the 40, so the sheet sets no padding.
  button->setIconSize(QSize(24, 24));
  button->setCursor(Qt::PointingHandCursor);
  setThemedStyleSheet(button, [](const ColorScheme& c) {
    // Only the background is styled here; the icon keeps the colours it was made with.
    return QStringLiteral(
               "QPushButton, QToolButton { background: %1; border: none; border-radius: 20px; padding: 0px; }"
               "QPushButton:hover, QToolButton:hover { background: %2; }"
               "QPushButton:disabled, QToolButton:disabled { background: %3; }")
        .arg(cssColor(c.secondaryContainer), cssColor(stateLayer(c.secondaryContainer, c.onSecondaryContainer, 0.08)),
             cssColor(c.onSurface, 0.12));
  });
}

void styleTextButton(QAbstractButton* button) {
  // Lower than the other buttons, with the radius of 18 again half the height.
  button->setMinimumHeight(36);
  button->setCursor(Qt::PointingHandCursor);
  setThemedStyleSheet(button, [](const ColorScheme& c) {
    return QStringLiteral(
               "QPushButton, QToolButton { background: transparent; color: %1; border: none; border-radius: 18px;"
               " padding: 6px 12px; font-weight: 500; }"
               "QPushButton:hover, QToolButton:hover { background: %2; }"
               "QPushButton:disabled, QToolButton:disabled { color: %3; }")
        .arg(cssColor(c.primary), cssColor(c.primary, 0.08), cssColor(c.onSurface, 0.38));
  });
}

}  // namespace zandel
