// Runs a child process with a time limit on the Qt event loop.
#pragma once

#include "services/platform/platform.h"

namespace zandel {

QCoro::Task<ProcessResult> runProcessWithTimeout(QString program, QStringList arguments, int timeoutMs);

}  // namespace zandel
