// A fresh application-support folder for one test: the preferences store and
// every process-wide service that keeps files there start over.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace zandel::testing {

class AppTestEnv {
 public:
  AppTestEnv();
  ~AppTestEnv();
  QString root() const { return dir_.path(); }
  QString filePath(const QString& relative) const { return dir_.filePath(relative); }

  // Simulates a restart of the application: process-wide services forget
  // their state and read their files again.
  static void restartServices();

 private:
  QTemporaryDir dir_;
};

}  // namespace zandel::testing
