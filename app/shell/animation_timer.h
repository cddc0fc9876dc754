// A wait that runs on the animation clock, so that a pause that is part of an
// animated sequence (a hold, a rotation interval, a message's time on screen)
// moves with the animations, and tests advance it without sleeping. Qt times
// a QPauseAnimation alone with a wall-clock timer, so this is a leaf
// animation that animates nothing.
#pragma once

#include <QVariantAnimation>

#include <functional>

namespace zandel {

class AnimationDelay : public QVariantAnimation {
  Q_OBJECT

 public:
  explicit AnimationDelay(int ms = 0, QObject* parent = nullptr);

 protected:
  void updateCurrentValue(const QVariant&) override {}
};

// Calls `done` after `ms` on the animation clock unless `context` is gone or
// the returned delay is stopped first. The delay deletes itself.
AnimationDelay* afterAnimationDelay(QObject* context, int ms, std::function<void()> done);

}  // namespace zandel
