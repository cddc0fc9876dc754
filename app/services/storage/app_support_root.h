// The application-support folder, cached at start so that path tests can be
// answered synchronously, and the root of the phone-library mirror folders.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace zandel {

class AppSupportRoot {
 public:
  // Absent until `init` has completed; never changes afterwards.
  static std::optional<QString> cachedPath();
  // Fills the cached path on the first call; later calls do nothing. Fails
  // when the folder cannot be determined.
  static QCoro::Task<> init();

  static void resetForTesting();
};

// "<support>/mediastore_cache", asked afresh on every call and not created here.
QCoro::Task<QString> androidCacheRoot();

}  // namespace zandel
