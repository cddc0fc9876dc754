/*
 * Both entry points log and count a failure the same way, whatever is shown. The choice of message
 * rests on words in the error's description, not on its type.
 */
#include "utils/friendly_error.h"

#include "l10n/app_localizations_ext.h"
#include "services/core/async.h"
#include "services/diagnostics/diagnostics_log.h"
#include "usage_counters/src/usage.h"

namespace zandel {

bool looksLikeNetworkFailure(const QString& errorText) {
  const QString text = errorText.toLower();
  // The markers must be lower case, as the text is. They match inside words too, so "localhost"
  // counts as "host".
  for (const char* marker : {"timeout", "timed out", "connection", "network", "socket", "host"}) {
    if (text.contains(QLatin1String(marker))) return true;
  }
  return false;
}

QString friendlyError(std::exception_ptr error, const QString& where) {
  DiagnosticsLog::instance().error(QStringLiteral("ui_error"), error, std::nullopt, {{QStringLiteral("where"), where}});
  Usage::count(UsageCounter::uiError);
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  return looksLikeNetworkFailure(describeException(error)) ? l10n.commonErrorNetwork() : l10n.commonErrorGeneric();
}

void reportUnshownError(std::exception_ptr error, const QString& where) {
  // Shares the "ui_error" name with shown failures; only the extra "unmounted" field tells the two
  // apart.
  DiagnosticsLog::instance().error(QStringLiteral("ui_error"), error, std::nullopt,
                                   {{QStringLiteral("where"), where}, {QStringLiteral("unmounted"), true}});
  Usage::count(UsageCounter::uiError);
}

}  // namespace zandel
