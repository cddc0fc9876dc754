/*
 * Wraps Fusion and changes how keyboard focus, flat tool buttons and dialog button icons appear.
 * drawPrimitive() paints the list item's ring and the tool button's wash itself; other drawing
 * goes on to Fusion with the keyboard focus flag cleared for the length of the call. inItemView()
 * makes the exception for lists: their flag stays, and only there is a focus rectangle drawn.
 */
#include "zandel_ui_kit/zandel_style.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include "zandel_ui_kit/zandel_theme.h"

namespace zandel {
namespace {

// Material's state layers: the content colour over the container.
constexpr double kHoverWash = 0.08;
constexpr double kPressWash = 0.12;

// Fusion marks a control reached by the keyboard in its own drawing (a
// highlighted outline, a box); the focus ring shows it already, so controls
// are drawn without that mark. The current item of a list keeps its own.
class WithoutFocusMark {
 public:
  // Changes the caller's option in place, because a copy made through the base type would lose the
  // fields of its subclass. With keep set or a null option, both constructor and destructor do
  // nothing to it. Nested guards on one option stack: the inner one saves and restores the already
  // cleared state.
  WithoutFocusMark(const QStyleOption* option, bool keep)
      : option_(keep ? nullptr : const_cast<QStyleOption*>(option)), saved_(option ? option->state : QStyle::State()) {
    if (option_) option_->state &= ~QStyle::State_KeyboardFocusChange;
  }
  ~WithoutFocusMark() {
    if (option_) option_->state = saved_;
  }
  WithoutFocusMark(const WithoutFocusMark&) = delete;
  WithoutFocusMark& operator=(const WithoutFocusMark&) = delete;

 private:
  QStyleOption* option_;
  QStyle::State saved_;
};

// Also true for a widget nested in a view, such as a cell editor. The search ends at the window,
// so a dialog opened from a list does not count; a null widget gives false.
bool inItemView(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (qobject_cast<const QAbstractItemView*>(w)) return true;
    if (w->isWindow()) break;
  }
  return false;
}

}  // namespace

ZandelStyle::ZandelStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {
  setObjectName(QStringLiteral("zandel"));
}

void ZandelStyle::install() {
  // The cast makes a second call do nothing. QApplication takes ownership of the new style.
  if (!qobject_cast<ZandelStyle*>(QApplication::style())) QApplication::setStyle(new ZandelStyle);
}

void ZandelStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
  switch (element) {
    case PE_FrameFocusRect: {
      // The current item of a focused list: a ring inside the item, since the
      // focus ring goes around the whole list.
      if (!inItemView(widget)) return;
      const bool dark = option->palette.color(QPalette::Window).lightness() < 128;
      const ColorScheme& scheme = dark ? zandelDarkColorScheme() : zandelColorScheme();
      painter->save();
      painter->setRenderHint(QPainter::Antialiasing);
      painter->setPen(QPen(QColor::fromRgba(scheme.primary), 2));
      painter->setBrush(Qt::NoBrush);
      // The 2 pixel pen is centred on its path, so an inset of 1 keeps the stroke within the item:
      // a 100 by 24 item gets a 98 by 22 path.
      painter->drawRoundedRect(QRectF(option->rect).adjusted(1, 1, -1, -1), 6, 6);
      painter->restore();
      return;
    }
    case PE_PanelButtonTool: {
      // Tool buttons that are not flat keep Fusion's panel.
      if (!(option->state & State_AutoRaise)) break;
      // State_On is included, so a checked button keeps the stronger wash.
      const bool pressed = option->state & (State_Sunken | State_On);
      const bool hovered = option->state & (State_MouseOver | State_Raised);
      // Returning without painting also suppresses Fusion's frame for an idle or disabled button.
      if (!(option->state & State_Enabled) || (!pressed && !hovered)) return;
      QColor wash = option->palette.color(QPalette::WindowText);
      wash.setAlphaF(static_cast<float>(pressed ? kPressWash : kHoverWash));
      const QRectF box(option->rect);
      // Half the shorter side: 32 by 32 gives a circle of radius 16, 48 by 32 a pill with the same
      // radius at its ends.
      const qreal radius = std::min(box.width(), box.height()) / 2.0;
      painter->save();
      painter->setRenderHint(QPainter::Antialiasing);
      painter->setPen(Qt::NoPen);
      painter->setBrush(wash);
      painter->drawRoundedRect(box, radius, radius);
      painter->restore();
      return;
    }
    default:
      break;
  }
  // Has to stay in scope until the base call returns, since its destructor puts the state back.
  const WithoutFocusMark unmarked(option, inItemView(widget));
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ZandelStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
  const WithoutFocusMark unmarked(option, inItemView(widget));
  QProxyStyle::drawControl(element, option, painter, widget);
}

void ZandelStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                     const QWidget* widget) const {
  const WithoutFocusMark unmarked(option, inItemView(widget));
  QProxyStyle::drawComplexControl(control, option, painter, widget);
}

int ZandelStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returnData) const {
  if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

}  // namespace zandel
