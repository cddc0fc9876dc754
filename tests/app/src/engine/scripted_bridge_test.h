// A fixture whose process-wide engine bridge runs on the scripted engine.
#pragma once

#include "app/src/engine/scripted_engine.h"
#include "src/engine/engine_bridge.h"

#include <QCoro/QCoroTask>
#include "support/await.h"

#include <gtest/gtest.h>

#include <exception>
#include <optional>

namespace zandel::testing {

class ScriptedBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    await(bridge.init());
    EngineBridge::setInstanceForTesting(&bridge);
  }
  void TearDown() override { EngineBridge::setInstanceForTesting(nullptr); }

  ScriptedEngine engine;
  EngineBridge bridge{[] { return ScriptedEngine::locationOf(); }};
};

// Waits for `task` and returns the failure it ended with (nullopt and a test
// failure when it succeeded or failed with another type).
template <class E, class T>
std::optional<E> failureOf(QCoro::Task<T> task) {
  try {
    await(std::move(task));
    ADD_FAILURE() << "the call succeeded";
  } catch (const E& e) {
    return e;
  } catch (const std::exception& e) {
    ADD_FAILURE() << "failed with another error: " << e.what();
  }
  return std::nullopt;
}

}  // namespace zandel::testing
