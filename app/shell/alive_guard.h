// Coroutines of a widget outlive nothing on their own: after every co_await a
// screen asks its guard whether it may still touch itself.
//
//   AliveGuard guard(this);
//   const auto result = co_await task;
//   if (!guard.shown()) co_return;
#pragma once

#include <QPointer>
#include <QWidget>

namespace zandel {

class AliveGuard {
 public:
  explicit AliveGuard(QWidget* widget) : widget_(widget) {}

  // The widget still exists.
  bool alive() const { return !widget_.isNull(); }
  // The widget exists and its page has not left the navigator: the screen is
  // still shown (perhaps under another page), so it may change its state.
  bool shown() const;

  QWidget* widget() const { return widget_; }

 private:
  QPointer<QWidget> widget_;
};

}  // namespace zandel
