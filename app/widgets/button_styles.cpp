#include "widgets/button_styles.h"

#include <QAbstractButton>

namespace zandel {

// `palette(...)` keeps the colours live when the window's palette changes.
void styleFilledButton(QAbstractButton* button) {
  button->setMinimumHeight(40);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(
      QStringLiteral("QPushButton { background: palette(highlight); color: palette(highlighted-text); border: none;"
                     " border-radius: 20px; padding: 8px 24px; font-weight: 500; }"
                     "QPushButton:hover { background: palette(link); }"
                     "QPushButton:focus { border: 2px solid palette(highlighted-text); }"
                     "QPushButton:disabled { background: palette(midlight); color: palette(mid); }"));
}

void styleOutlinedButton(QAbstractButton* button) {
  button->setMinimumHeight(40);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(
      QStringLiteral("QPushButton { background: transparent; color: palette(highlight); border: 1px solid palette(mid);"
                     " border-radius: 20px; padding: 8px 24px; font-weight: 500; }"
                     "QPushButton:hover { background: palette(alternate-base); }"
                     "QPushButton:focus { border: 2px solid palette(highlight); }"));
}

void styleTonalButton(QAbstractButton* button) {
  button->setMinimumHeight(40);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(
      QStringLiteral("QPushButton { background: palette(button); color: palette(button-text); border: none;"
                     " border-radius: 20px; padding: 8px 16px; font-weight: 500; }"
                     "QPushButton:hover { background: palette(midlight); }"
                     "QPushButton:focus { border: 2px solid palette(highlight); }"
                     "QPushButton:disabled { background: palette(alternate-base); color: palette(mid); }"));
}

void styleTextButton(QAbstractButton* button) {
  button->setMinimumHeight(36);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(
      QStringLiteral("QPushButton, QToolButton { background: transparent; color: palette(highlight); border: none;"
                     " border-radius: 18px; padding: 6px 12px; font-weight: 500; }"
                     "QPushButton:hover, QToolButton:hover { background: palette(alternate-base); }"
                     "QPushButton:focus, QToolButton:focus { border: 1px solid palette(highlight); }"));
}

}  // namespace zandel
