// Windows: the platform the product ships for.
#ifdef _WIN32

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>

#include <io.h>
#include <windows.h>

#include "services/platform/platform.h"
#include "services/platform/process_runner.h"

namespace zandel {
namespace {

class WindowsPlatform final : public Platform {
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

  QString osName() const override { return QStringLiteral("windows"); }
  QString osVersion() const override { return QSysInfo::prettyProductName() + u' ' + QSysInfo::kernelVersion(); }
  Qt::CaseSensitivity pathCaseSensitivity() const override { return Qt::CaseInsensitive; }

  bool syncToDisk(QFile& file) override { return file.flush() && ::_commit(file.handle()) == 0; }

  bool replaceFile(const QString& from, const QString& to) override {
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    return ::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
};

}  // namespace

std::unique_ptr<Platform> makeNativePlatform() { return std::make_unique<WindowsPlatform>(); }

}  // namespace zandel

#endif
