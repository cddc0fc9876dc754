/*
 * Runs tasks that nobody awaits and turns exceptions into text. A detached task is wrapped in a
 * coroutine that catches whatever it throws and passes it to the installed handler, or to the
 * debug log when there is none. The handler sits in one static slot shared by all detached tasks
 * and is looked up when a failure happens, so one installed later still serves tasks already
 * running.
 */
#include "services/core/async.h"

#include <QDebug>

#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace zandel {
namespace {

UncaughtAsyncErrorHandler& handlerSlot() {
  static UncaughtAsyncErrorHandler handler;
  return handler;
}

QCoro::Task<> runDetached(QCoro::Task<> task, QString where) {
  try {
    co_await std::move(task);
  } catch (...) {
    auto error = std::current_exception();
    if (auto& handler = handlerSlot()) {
      try {
        handler(error, where);
      } catch (...) {
        // A throwing handler must stop here, since nobody awaits this coroutine to receive a
        // second failure.
        qWarning() << "uncaught async error handler failed";
      }
    } else {
      qWarning() << "uncaught async error" << where << describeException(error);
    }
  }
}

QString demangle(const char* name) {
  int status = 0;
  // The demangler allocates with malloc, hence free as the deleter. If it fails, the raw name is
  // used.
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  QString full = status == 0 && out ? QString::fromUtf8(out.get()) : QString::fromUtf8(name);
  // Keep the class name only: "zandel::PartialCommitException" -> "PartialCommitException".
  const int templateStart = full.indexOf(u'<');
  // Searching back from the first "<" ignores scopes inside template arguments:
  // "zandel::Box<std::string>" gives "Box<std::string>", not "string>".
  const int lastScope = full.lastIndexOf(QStringLiteral("::"), templateStart < 0 ? -1 : templateStart);
  return lastScope < 0 ? full : full.mid(lastScope + 2);
}

}  // namespace

void setUncaughtAsyncErrorHandler(UncaughtAsyncErrorHandler handler) { handlerSlot() = std::move(handler); }

void spawnDetached(QCoro::Task<> task, QString where) {
  // The returned task is dropped on purpose: QCoro keeps the coroutine alive
  // until it finishes and frees it then.
  runDetached(std::move(task), std::move(where));
}

QString describeException(std::exception_ptr error) {
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

QString exceptionTypeName(std::exception_ptr error) {
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return demangle(typeid(e).name());
  } catch (...) {
    // A thrown value not derived from std::exception, such as an int, has no object to ask, so the
    // C++ runtime names the type being handled; this works only inside the handler.
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type ? demangle(type->name()) : QStringLiteral("unknown");
  }
}

}  // namespace zandel
