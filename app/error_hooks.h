// The two hooks that route every failure nobody handled into the diagnostics
// log and the usage counters: errors the UI framework reports, and failed
// tasks that nobody awaited.
#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace zandel {

// One error reported by the UI framework.
struct FrameworkErrorReport {
  QString errorType;
  QString error;
  std::optional<QString> stackTrace;
  // The reporting library, as reported.
  QString library;
  // What the framework was doing, when it says.
  std::optional<QString> context;
  bool silent = false;
};

// Installs Qt's message handler (critical and fatal messages become
// "framework_error") and the uncaught-error handler of detached tasks
// ("uncaught_async_error"). Safe to call before the log is ready: the log
// holds early lines until then.
void installErrorHandlers();

// Logs "framework_error", hands the report to the message handler that was in
// place before (for a Qt message), then counts it.
void reportFrameworkError(const FrameworkErrorReport& report);
// The report for an exception that escaped an event handler.
FrameworkErrorReport frameworkErrorFromException(std::exception_ptr error, QString context);

// Logs "uncaught_async_error" with the failure and counts it.
void reportUncaughtAsyncError(std::exception_ptr error, const QString& where);

}  // namespace zandel
