// What the Linux and Windows platforms do alike through Qt.
#pragma once

#include <QProcess>
#include <QSysInfo>

#include "services/platform/platform.h"
#include "services/platform/process_runner.h"

namespace zandel {

// Holds no state of its own; each call goes straight to Qt or to the process runner.
class NativePlatformBase : public Platform {
 public:
  // Forwards without awaiting; the strings are moved on into the returned task, so callers may
  // pass temporaries.
  QCoro::Task<ProcessResult> run(QString program, QStringList arguments, int timeoutMs) override {
    return runProcessWithTimeout(std::move(program), std::move(arguments), timeoutMs);
  }

  bool startDetached(const QString& program, const QStringList& arguments) override {
    return QProcess::startDetached(program, arguments);
  }

  std::optional<QString> environment(const QString& name) const override {
    const QByteArray key = name.toLocal8Bit();
    // Presence is tested first so that a variable set to an empty text gives an empty string and
    // only an absent one gives nullopt.
    if (!qEnvironmentVariableIsSet(key.constData())) return std::nullopt;
    return qEnvironmentVariable(key.constData());
  }

  QString osVersion() const override { return QSysInfo::prettyProductName() + u' ' + QSysInfo::kernelVersion(); }
};

}  // namespace zandel
