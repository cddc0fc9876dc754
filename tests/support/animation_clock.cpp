#include "support/animation_clock.h"

#include <QAbstractAnimation>
#include <QCoreApplication>

namespace zandel::testing {

class TestAnimationClock::Driver : public QAnimationDriver {
 public:
  // Counted from the driver's last start, as Qt's own driver counts: Qt
  // starts its tick count afresh whenever animations run again after all
  // had stopped, and would otherwise jump a new animation by the idle time.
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
