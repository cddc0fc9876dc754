/*
 * Keeps one table for the whole process, filled from the system's languages on first use.
 */
#include "l10n/app_localizations_ext.h"

#include <QLocale>

#include <optional>

#include "l10n/locale_resolution.h"

namespace zandel {

namespace {

std::optional<AppLocalizations>& current() {
  static std::optional<AppLocalizations> table;
  return table;
}

}  // namespace

const AppLocalizations& AppLocalizationsX::l10n() {
  if (!current()) {
    current() = AppLocalizations::resolve(QString(), platformPreferredLanguages(QLocale::system().uiLanguages()));
  }
  return *current();
}

// Assigns in place, so a reference obtained earlier from l10n() reads the new table.
void AppLocalizationsX::install(const AppLocalizations& table) { current() = table; }

}  // namespace zandel
