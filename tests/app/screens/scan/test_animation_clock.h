// Drives every Qt animation from the test: time moves only when `advance` is
// called. Installed for the clock's lifetime.
#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>

namespace zandel::testing {

class TestAnimationClock : public QAnimationDriver {
 public:
  TestAnimationClock() { install(); }
  ~TestAnimationClock() override { uninstall(); }

  void advance(qint64 ms) {
    // In small steps, as frames would come.
    // Animations start from the event loop; let the ones just asked for begin.
    QCoreApplication::processEvents();
    for (qint64 left = ms; left > 0; left -= 16) {
      elapsed_ += std::min<qint64>(16, left);
      QAnimationDriver::advance();
      QCoreApplication::processEvents();
    }
  }
  qint64 elapsed() const override { return elapsed_; }

 private:
  qint64 elapsed_ = 0;
};

}  // namespace zandel::testing
