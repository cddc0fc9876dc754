// Where the application keeps its own files.
#pragma once

#include <QString>

namespace zandel {

class AppPaths {
 public:
  // The per-user application-support folder (created on demand by callers).
  static QString supportRoot();
  // `<support>/logs`: the diagnostics log, the session marker and staged reports.
  static QString logsDir();

  // Tests point the application at a folder of their own.
  static void overrideSupportRootForTesting(const QString& path);
};

}  // namespace zandel
