/*
 * Asks whether to send a diagnostics report and, on yes, stages the report and passes it on for
 * mailing. offerDiagnosticsReport logs the prompt, waits for the choice, logs the answer and then
 * continues into shareDiagnosticsBundle, which can also be called on its own. Both are coroutines
 * during which the given widget may be destroyed, so each keeps it in a QPointer taken before the
 * first wait.
 */
#include "widgets/diagnostics_prompt.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QUrl>
#include <QWidget>

#include "l10n/app_localizations.h"
#include "l10n/app_localizations_ext.h"
#include "services/app_info/package_info.h"
#include "services/diagnostics/diagnostics_bundle.h"
#include "services/diagnostics/diagnostics_log.h"
#include "services/diagnostics/session_breadcrumb.h"
#include "utils/friendly_error.h"
#include "widgets/modal_dialog.h"
#include "widgets/screen_message.h"
#include "widgets/share_sheet.h"
#include "zandel/build_config.h"
#include "zandel_ui_kit/url_opener.h"

namespace zandel {
namespace {

// A 1 by 1 rectangle measured from the screen's own corner: 1920 by 1080 gives (960, 540). Without
// any screen the 2 by 2 fallback gives (1, 1).
QRect centerOf(QWidget* context) {
  QScreen* screen = context && context->screen() ? context->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 2, 2);
  return QRect(area.width() / 2, area.height() / 2, 1, 1);
}

}  // namespace

// These strings go into the log events and into the `where` tag below, so renaming one changes
// both.
QString enumName(DiagnosticsReportReason reason) {
  return reason == DiagnosticsReportReason::commitFailed ? QStringLiteral("commitFailed")
                                                         : QStringLiteral("uncleanShutdown");
}

QCoro::Task<> offerDiagnosticsReport(QWidget* context, DiagnosticsReportReason reason, std::exception_ptr error) {
  QPointer<QWidget> screen(context);
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  DiagnosticsLog::instance().event(QStringLiteral("diagnostics_prompt_shown"),
                                   {{QStringLiteral("reason"), enumName(reason)}});
  const bool commitFailed = reason == DiagnosticsReportReason::commitFailed;
  DialogSetup setup;
  setup.objectName = QStringLiteral("diagnosticsPrompt");
  setup.title =
      commitFailed ? l10n.diagnosticsPromptCommitFailedTitle(kAppName) : l10n.diagnosticsPromptUncleanTitle(kAppName);
  QStringList parts;
  // With an error the text has two paragraphs, the error first; without one only the prompt's
  // message remains.
  if (error) parts << friendlyError(error, QStringLiteral("commit"));
  parts << (commitFailed ? l10n.diagnosticsPromptCommitFailedMessage() : l10n.diagnosticsPromptUncleanMessage());
  setup.text = parts.join(QStringLiteral("\n\n"));
  setup.buttons << DialogButton{l10n.commonLater(), QStringLiteral("diagnosticsPrompt.later"), 0,
                                DialogButton::Style::text, false}
                << DialogButton{l10n.diagnosticsPromptSendButton(), QStringLiteral("diagnosticsPrompt.send"), 1,
                                DialogButton::Style::filled, true};
  auto asking = askChoice(context, setup);
  // Only the send button's value, 1, counts as consent; any other result is a refusal.
  const bool accepted = co_await std::move(asking) == 1;
  DiagnosticsLog::instance().event(
      QStringLiteral("diagnostics_prompt_result"),
      {{QStringLiteral("reason"), enumName(reason)}, {QStringLiteral("accepted"), accepted}});
  // Comes after the answer but before the sharing, so a report that fails to go out does not keep
  // the record.
  if (reason == DiagnosticsReportReason::uncleanShutdown) SessionBreadcrumb::instance().clearPrevious();
  // `context` may dangle after the wait, while `screen` has turned null if the widget is gone; the
  // answer is logged either way.
  if (accepted && screen) {
    auto sharing =
        shareDiagnosticsBundle(screen, std::nullopt, QStringLiteral("diagnostics_prompt_") + enumName(reason));
    co_await std::move(sharing);
  }
}

QCoro::Task<bool> shareDiagnosticsBundle(QWidget* context, std::optional<QRect> origin, QString where) {
  QPointer<QWidget> screen(context);
  // Computed before the first wait, while `context` can still be used.
  const QRect anchor = origin.value_or(centerOf(context));
  try {
    const AppLocalizations& l10n = AppLocalizationsX::l10n();
    auto staging = DiagnosticsBundle::stageForSharing(l10n);
    const QString path = co_await std::move(staging);
    // The desktop has no share sheet that takes a file: the report's folder
    // opens beside a mail draft that names the file to attach.
    openExternalUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    const QString supportEmail = QString::fromUtf8(build::kSupportMail);
    // The path is written with the platform's separators, so that the user can recognise it in the
    // mail text.
    const QString body =
        l10n.settingsDiagnosticsShareBody(supportEmail) + QStringLiteral("\n\n") + QDir::toNativeSeparators(path);
    auto sharing = ShareSheet::shareText(screen, body, l10n.settingsDiagnosticsShareSubject(kAppName), anchor);
    co_await std::move(sharing);
    // Means that nothing threw on the way, not that the user sent the mail.
    co_return true;
  } catch (...) {
    // Without the widget there is nowhere to show a message, so the error is reported instead.
    // `where` is taken by value and therefore still valid here after the waits.
    if (!screen) {
      reportUnshownError(std::current_exception(), where);
      co_return false;
    }
    showScreenMessage(screen, friendlyError(std::current_exception(), where));
    co_return false;
  }
}

}  // namespace zandel
