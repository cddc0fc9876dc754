// Usage counting never raises into the application: work that nobody awaits
// runs through here and its failures are dropped.
#pragma once

#include <QCoro/QCoroTask>

namespace zandel {

void runQuietly(QCoro::Task<> task);

}  // namespace zandel
