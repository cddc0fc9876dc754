/*
 * Waits for the checker, then shows either the update prompt or a short message. Both objects are
 * held by guarded pointers, because either may be destroyed while the coroutine is suspended, and
 * are tested again after the wait.
 */
#include "zandel_ui_kit/check_for_updates.h"

#include <QPointer>
#include <QWidget>

#include "zandel_ui_kit/transient_message.h"
#include "zandel_ui_kit/update_checker.h"
#include "zandel_ui_kit/update_prompt_dialog.h"

namespace zandel {

QCoro::Task<> checkForUpdatesAndNotify(QWidget* context, UpdateChecker* checker, UpdateDialogStrings strings,
                                       QString upToDateText) {
  QPointer<QWidget> screen(context);
  QPointer<UpdateChecker> watched(checker);
  if (!watched) co_return;
  co_await watched->check();
  if (!screen || !screen->isVisible() || !watched) co_return;
  if (watched->status() == UpdateCheckStatus::updateAvailable && watched->release()) {
    const QString productName = watched->productName().value_or(QStringLiteral("Zandel"));
    // A copy, so the prompt doesn't depend on the checker's own release while it is open.
    const UpdateRelease release = *watched->release();
    co_await showUpdatePromptDialog(screen, productName, release, std::move(strings));
    co_return;
  }
  showTransientMessage(screen, upToDateText);
}

}  // namespace zandel
