// Shared set-up of the usage tests: a store in memory, a clock the test sets
// and moves (the recorder's delayed work runs when it passes), and a usage
// service on 127.0.0.1.
#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "memory_usage_store.h"
#include "ordered_json/json_value.h"
#include "support/local_http_server.h"
#include "usage_counters/src/usage.h"
#include "usage_counters/src/usage_config.h"
#include "usage_counters/src/usage_recorder.h"

namespace zandel::testing {

class UsageFixture : public ::testing::Test {
 protected:
  void TearDown() override { Usage::resetForTesting(); }

  // The service is only reachable when `withService` is true; otherwise the
  // endpoint is empty and no request can leave.
  UsageConfig config(bool defaultOn = true, bool withService = false) {
    UsageConfig c;
    c.store = store;
    c.gate = true;
    c.defaultOn = defaultOn;
    c.version = QStringLiteral("1.1.0");
    c.locale = [this] { return locale; };
    c.clock = [this] { return now; };
    c.runLater = [this](std::chrono::milliseconds delay, std::function<void()> fire) {
      later.push_back({now.addMSecs(delay.count()), std::move(fire)});
    };
    c.sampleRoll = [this] { return roll; };
    if (withService) c.endpoint = server.baseUrl();
    return c;
  }

  std::unique_ptr<UsageRecorder> loadedRecorder(bool defaultOn = true, bool withService = false) {
    auto recorder = std::make_unique<UsageRecorder>(config(defaultOn, withService));
    QCoro::waitFor(recorder->load());
    return recorder;
  }

  // Moves the clock on, running in turn what was due meanwhile.
  void advance(std::chrono::milliseconds by) {
    const QDateTime until = now.addMSecs(by.count());
    for (;;) {
      const auto next =
          std::min_element(later.begin(), later.end(), [](const Later& a, const Later& b) { return a.due < b.due; });
      if (next == later.end() || next->due > until) break;
      now = std::max(now, next->due);
      const std::function<void()> fire = std::move(next->fire);
      later.erase(next);
      fire();
    }
    now = until;
  }

  // The stored state as JSON (null when nothing is stored).
  JsonValue stored() const {
    if (!store->text) return {};
    return JsonValue::parse(store->text->toUtf8()).value_or(JsonValue());
  }
  static QByteArray at(const JsonValue& value, std::initializer_list<const char*> path) {
    const JsonValue* node = &value;
    for (const char* key : path) {
      node = node->find(QString::fromLatin1(key));
      if (!node) return "<absent>";
    }
    return node->toJson();
  }

  struct Later {
    QDateTime due;
    std::function<void()> fire;
  };
  std::vector<Later> later;
  std::shared_ptr<MemoryUsageStore> store = std::make_shared<MemoryUsageStore>();
  LocalHttpServer server;
  QDateTime now{QDate(2026, 10, 8), QTime(12, 0)};
  UsageLocale locale = UsageLocale::de;
  int roll = 10;
};

}  // namespace zandel::testing
