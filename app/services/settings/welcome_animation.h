// Remembers whether a scan has ever completed, which decides whether the
// scan screen plays its welcome scene by itself.
#pragma once

#include <QCoro/QCoroTask>

namespace zandel {

class WelcomeAnimation {
 public:
  static WelcomeAnimation& instance();

  QCoro::Task<> load();
  QCoro::Task<> markFirstScanDone();

  bool loaded() const { return loaded_; }
  bool firstScanDone() const { return firstScanDone_; }

  static void resetForTesting();

 private:
  WelcomeAnimation() = default;
  bool loaded_ = false;
  bool firstScanDone_ = false;
};

}  // namespace zandel
