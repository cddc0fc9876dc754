// The program's widget style: Fusion in the theme's palette, with two things
// of its own. The keyboard focus is shown by the focus ring (`FocusRing`)
// around a control, never by a box or outline inside it; only the current
// item of a list draws its own ring. A flat icon button shows its hover and press as a
// round wash of the text colour, as the program's other buttons do, rather
// than a square frame.
#pragma once

#include <QProxyStyle>

namespace zandel {

class ZandelStyle : public QProxyStyle {
  Q_OBJECT

 public:
  ZandelStyle();

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
  // Dialog buttons carry words only: the style's stock icons are not the
  // program's.
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;

  // Makes it the application's style, once.
  static void install();
};

}  // namespace zandel
