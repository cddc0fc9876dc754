// Waits, running a real event loop, until a condition holds; a condition that
// never holds fails the test instead of hanging it. The loop blocks between
// checks, so engines that answer when the loop is about to wait get their turn.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace zandel::testing {

template <typename Condition>
void waitUntil(Condition condition, int timeoutMs = 5000) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (condition()) return;
  QEventLoop loop;
  QElapsedTimer elapsed;
  elapsed.start();
  bool met = false;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    met = condition();
    if (met || elapsed.elapsed() > timeoutMs) loop.quit();
  });
  check.start(2);
  loop.exec();
  EXPECT_TRUE(met) << "condition not met within " << timeoutMs << " ms";
}

}  // namespace zandel::testing
