// Access to the catalogue table in force.
#pragma once

#include "l10n/app_localizations.h"

namespace zandel {

class AppLocalizationsX {
 public:
  // The table in force. Until one is installed it is the table that the
  // system's preferred languages resolve to.
  static const AppLocalizations& l10n();

  // Replaces the table in force; the root view calls it whenever the
  // resolved locale changes. Views read the new texts when they rebuild.
  static void install(const AppLocalizations& table);
};

}  // namespace zandel
