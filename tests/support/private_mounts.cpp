/*
 * Starts the test program a second time under `unshare`, narrowed to one test, and judges that run
 * by its exit code and output. The environment variable set for the child is what makes
 * insidePrivateMounts() true there, so the inner run does the mounting instead of starting yet
 * another child.
 */
#include "support/private_mounts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace zandel::testing {

bool insidePrivateMounts() { return !qEnvironmentVariableIsEmpty(kInsideNamespace); }

QStringList unshareArguments() {
  QStringList arguments{QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private")};
#ifndef _WIN32
  // An ordinary user may make a mount namespace only together with a user namespace, in which it
  // is mapped to root.
  if (::geteuid() != 0) arguments << QStringLiteral("--map-root-user");
#endif
  return arguments;
}

QString whyNoPrivateMounts() {
#ifdef _WIN32
  return QStringLiteral("mount namespaces are a Linux facility");
#else
  if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty()) return QStringLiteral("no unshare tool");
  // Finding the tool does not prove that the system permits its use, so a harmless command is run
  // with the same options as the real test.
  QProcess probe;
  probe.start(QStringLiteral("unshare"), unshareArguments() << QStringLiteral("true"));
  if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
    return QStringLiteral("unshare may not create a mount namespace here: ") +
           QString::fromLocal8Bit(probe.readAllStandardError()).trimmed();
  }
  return {};
#endif
}

void runInPrivateMounts(const char* test, int timeoutMs) {
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kInsideNamespace), QStringLiteral("1"));
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QStringLiteral("unshare"), unshareArguments() << QCoreApplication::applicationFilePath()
                                                            << QStringLiteral("--gtest_filter=") + test);
  EXPECT_TRUE(child.waitForFinished(timeoutMs));
  const QString output = QString::fromLocal8Bit(child.readAll());
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  // A skip inside the namespace would pass nothing.
  EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

}  // namespace zandel::testing
