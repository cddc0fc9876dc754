// Everything the application hands to usage counting when it starts it.
#pragma once

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

#include "usage_counters/src/names.h"
#include "usage_counters/src/usage_store.h"

namespace zandel {

struct UsageConfig {
  std::shared_ptr<UsageStore> store;
  // Must be true for anything to be recorded or shown.
  bool gate = true;
  // Whether counting is on while the person has never chosen.
  bool defaultOn = false;
  UsagePlatform platform = UsagePlatform::windows;
  // The application's version text, e.g. 1.1.0.
  QString version;
  // The language that day records report; asked on every recording.
  std::function<UsageLocale()> locale;
  // One web client per request; a plain QNetworkAccessManager when empty.
  std::function<std::unique_ptr<QNetworkAccessManager>()> clientFactory;
  // The current local time; the system clock when empty.
  std::function<QDateTime()> clock;
  // Runs `fire` once, `delay` from now (the delayed save of the state); a
  // single-shot QTimer when empty. Tests fire it from their own clock.
  std::function<void(std::chrono::milliseconds delay, std::function<void()> fire)> runLater;
  // A uniformly random 0..99 from a secure source; the system's when empty.
  std::function<int()> sampleRoll;
  // The usage service's base address; empty: no request is ever made.
  QUrl endpoint;
};

}  // namespace zandel
