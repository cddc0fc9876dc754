// The one asynchronous contract of the application: QCoro::Task on the UI thread.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>

namespace zandel {

// Receives the failure of a task that nobody awaits. Start-up installs a
// handler that logs it as "uncaught_async_error"; until then failures go to
// the debug console.
using UncaughtAsyncErrorHandler = std::function<void(std::exception_ptr, const QString& where)>;
void setUncaughtAsyncErrorHandler(UncaughtAsyncErrorHandler handler);

// Runs a task without awaiting it. A failure is handed to the uncaught-error
// handler instead of being dropped silently.
void spawnDetached(QCoro::Task<> task, QString where = {});

// The text form of a failure held in an exception pointer, and its type name.
QString describeException(std::exception_ptr error);
QString exceptionTypeName(std::exception_ptr error);

}  // namespace zandel
