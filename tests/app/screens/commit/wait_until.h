// Waits, running the event loop, until a condition holds; a condition that
// never holds fails the test instead of hanging it.
#pragma once

#include <gtest/gtest.h>

#include <QTest>

namespace zandel::testing {

template <typename Condition>
void waitUntil(Condition condition) {
  EXPECT_TRUE(QTest::qWaitFor(condition, 5000));
}

}  // namespace zandel::testing
