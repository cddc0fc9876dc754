// A clock for animations in tests: while it exists, every Qt animation (and
// every `AnimationDelay`) runs on it instead of on the wall clock, and moves
// only when the test advances it. (A QPauseAnimation running alone is timed by
// a wall-clock timer in Qt: waits use `AnimationDelay` instead.)
#pragma once

#include <memory>

namespace zandel::testing {

class TestAnimationClock {
 public:
  TestAnimationClock();
  ~TestAnimationClock();
  TestAnimationClock(const TestAnimationClock&) = delete;
  TestAnimationClock& operator=(const TestAnimationClock&) = delete;

  // Moves time on by `ms` in frames of at most `frameMs`, letting animations
  // see each frame, then handles the events those frames posted.
  void advance(int ms, int frameMs = 16);
  long long now() const;

 private:
  class Driver;
  std::unique_ptr<Driver> driver_;
};

}  // namespace zandel::testing
