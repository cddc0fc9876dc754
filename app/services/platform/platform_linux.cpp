// Linux (and other POSIX systems): the platform the project is developed and tested on.
#ifndef _WIN32

#include <QFile>
#include <QProcess>
#include <QSysInfo>

#include <cstdio>
#include <unistd.h>

#include "services/platform/platform.h"
#include "services/platform/process_runner.h"

namespace zandel {
namespace {

class LinuxPlatform final : public Platform {
 public:
  QCoro::Task<ProcessResult> run(QString program, QStringList arguments, int timeoutMs) override {
    return runProcessWithTimeout(std::move(program), std::move(arguments), timeoutMs);
  }

  bool startDetached(const QString& program, const QStringList& arguments) override {
    return QProcess::startDetached(program, arguments);
  }

  std::optional<QString> environment(const QString& name) const override {
    const QByteArray key = name.toLocal8Bit();
    if (!qEnvironmentVariableIsSet(key.constData())) return std::nullopt;
    return qEnvironmentVariable(key.constData());
  }

  QString osName() const override { return QStringLiteral("linux"); }
  QString osVersion() const override { return QSysInfo::prettyProductName() + u' ' + QSysInfo::kernelVersion(); }
  Qt::CaseSensitivity pathCaseSensitivity() const override { return Qt::CaseSensitive; }

  bool syncToDisk(QFile& file) override { return file.flush() && ::fsync(file.handle()) == 0; }

  bool replaceFile(const QString& from, const QString& to) override {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
  }
};

}  // namespace

std::unique_ptr<Platform> makeNativePlatform() { return std::make_unique<LinuxPlatform>(); }

}  // namespace zandel

#endif
