#include "support/animation_clock.h"

#include <QAbstractAnimation>
#include <QCoreApplication>

namespace zandel::testing {

class TestAnimationClock::Driver : public QAnimationDriver {
 public:
  // Time since the driver last started: Qt adds it to the time it started at.
  qint64 elapsed() const override { return now_ - startedAt_; }
  void step(int ms) {
    now_ += ms;
    QAnimationDriver::advance();
  }
  qint64 now_ = 0;
  qint64 startedAt_ = 0;

 protected:
  void start() override {
    startedAt_ = now_;
    QAnimationDriver::start();
  }
};

TestAnimationClock::TestAnimationClock() : driver_(std::make_unique<Driver>()) {
  // Animations started before the event loop first turned register with the
  // default driver; one turn lets the replacement take over cleanly.
  QCoreApplication::processEvents();
  driver_->install();
}

TestAnimationClock::~TestAnimationClock() { driver_->uninstall(); }

void TestAnimationClock::advance(int ms, int frameMs) {
  // Animations started since the last turn register with the timer first.
  QCoreApplication::processEvents();
  while (ms > 0) {
    const int step = std::min(ms, std::max(1, frameMs));
    driver_->step(step);
    ms -= step;
    QCoreApplication::processEvents();
  }
  QCoreApplication::processEvents();
}

long long TestAnimationClock::now() const { return driver_->now_; }

}  // namespace zandel::testing
