// Drives every Qt animation from the test: time moves only when the test
// says so, in frames of 16 ms, with posted events handled in between.
#pragma once

#include <QAbstractAnimation>
#include <QCoreApplication>

#include <algorithm>

namespace zandel::testing {

class ManualAnimationClock : public QAnimationDriver {
 public:
  ManualAnimationClock() { install(); }
  ~ManualAnimationClock() override { uninstall(); }

  // Counted from the driver's start, as Qt's own driver does: Qt restarts
  // its tick count whenever animations start running again.
  qint64 elapsed() const override { return now_ - startedAt_; }

  void advanceBy(qint64 ms) {
    while (ms > 0) {
      const qint64 step = std::min<qint64>(ms, 16);
      now_ += step;
      ms -= step;
      advance();
      QCoreApplication::sendPostedEvents();
    }
  }

 protected:
  void start() override {
    startedAt_ = now_;
    QAnimationDriver::start();
  }

 private:
  qint64 now_ = 0;
  qint64 startedAt_ = 0;
};

}  // namespace zandel::testing
