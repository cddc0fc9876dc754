/*
 * Turns unhandled failures into a log entry followed by a usage count. Qt messages enter through
 * handleMessage, which logs the critical and fatal ones and passes every message on to the handler
 * that was installed before. Failed detached tasks enter through reportUncaughtAsyncError, which
 * runApplication also calls directly for a failed start-up. installErrorHandlers connects both
 * paths.
 */
#include "error_hooks.h"

#include <QtGlobal>

#include <cstdio>

#include "services/core/async.h"
#include "services/diagnostics/diagnostics_log.h"
#include "usage_counters/src/usage.h"

namespace zandel {
namespace {

QtMessageHandler& previousHandler() {
  static QtMessageHandler handler = nullptr;
  return handler;
}

// A message written while a report is being logged must not loop back.
thread_local bool reporting = false;

// Without an earlier handler the message goes to stderr in Qt's configured message pattern.
void passOn(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (QtMessageHandler previous = previousHandler()) {
    previous(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}

// Gives "function at file:line", or just the half that is known; nullopt when Qt supplied neither,
// as the context can be empty.
std::optional<QString> contextText(const QMessageLogContext& context) {
  if (!context.file && !context.function) return std::nullopt;
  QString text;
  if (context.function) text = QString::fromUtf8(context.function);
  if (context.file) {
    if (!text.isEmpty()) text += QStringLiteral(" at ");
    text += QString::fromUtf8(context.file) + u':' + QString::number(context.line);
  }
  return text;
}

QVariant optionalText(const std::optional<QString>& text) { return text ? QVariant(*text) : QVariant(); }

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if ((type != QtCriticalMsg && type != QtFatalMsg) || reporting) {
    passOn(type, context, message);
    return;
  }
  // The flag is per thread, so a critical message from another thread is still logged while this
  // one is busy.
  reporting = true;
  DiagnosticsLog::instance().error(
      QStringLiteral("framework_error"),
      type == QtFatalMsg ? QStringLiteral("QtFatalMsg") : QStringLiteral("QtCriticalMsg"), message, std::nullopt,
      {{QStringLiteral("library"), QString::fromUtf8(context.category ? context.category : "default")},
       {QStringLiteral("context"), optionalText(contextText(context))},
       {QStringLiteral("silent"), false}});
  // Comes after the logging, so that a fatal message is recorded before an earlier handler can end
  // the process.
  passOn(type, context, message);
  // Counted while the flag is still set, so a message raised by the counting is only passed on.
  Usage::count(UsageCounter::frameworkError);
  reporting = false;
}

}  // namespace

void installErrorHandlers() {
  QtMessageHandler previous = qInstallMessageHandler(handleMessage);
  // On a second call Qt returns handleMessage itself. Storing it would make passOn call back into
  // it without end.
  if (previous != handleMessage) previousHandler() = previous;
  setUncaughtAsyncErrorHandler(reportUncaughtAsyncError);
}

void reportFrameworkError(const FrameworkErrorReport& report) {
  DiagnosticsLog::instance().error(QStringLiteral("framework_error"), report.errorType, report.error, report.stackTrace,
                                   {{QStringLiteral("library"), report.library},
                                    {QStringLiteral("context"), optionalText(report.context)},
                                    {QStringLiteral("silent"), report.silent}});
  Usage::count(UsageCounter::frameworkError);
}

FrameworkErrorReport frameworkErrorFromException(std::exception_ptr error, QString context) {
  // The values follow the field order of FrameworkErrorReport, so reordering the struct changes
  // their meaning.
  return {exceptionTypeName(error),    describeException(error), std::nullopt,
          QStringLiteral("QtWidgets"), std::move(context),       false};
}

void reportUncaughtAsyncError(std::exception_ptr error, const QString& /*where*/) {
  DiagnosticsLog::instance().error(QStringLiteral("uncaught_async_error"), error);
  Usage::count(UsageCounter::uncaughtAsyncError);
}

}  // namespace zandel
