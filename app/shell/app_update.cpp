/*
 * Keeps one update checker on the heap, left alive at exit.
 */
#include "shell/app_update.h"

namespace zandel {

UpdateChecker& appUpdateChecker() {
  static UpdateChecker* checker = new UpdateChecker(QStringLiteral("other"));
  return *checker;
}

}  // namespace zandel
