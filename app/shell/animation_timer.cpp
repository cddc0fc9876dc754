/*
 * Builds a one-shot wait from an animation, treating a negative time as zero. The context is both
 * parent and receiver, so destroying it cancels the callback.
 */
#include "shell/animation_timer.h"

namespace zandel {

AnimationDelay::AnimationDelay(int ms, QObject* parent) : QVariantAnimation(parent) {
  setStartValue(0);
  setEndValue(1);
  setDuration(std::max(0, ms));
}

AnimationDelay* afterAnimationDelay(QObject* context, int ms, std::function<void()> done) {
  auto* delay = new AnimationDelay(ms, context);
  QObject::connect(delay, &QAbstractAnimation::finished, context, [done = std::move(done)] { done(); });
  delay->start(QAbstractAnimation::DeleteWhenStopped);
  return delay;
}

}  // namespace zandel
