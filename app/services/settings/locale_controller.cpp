/*
 * Holds the one app-wide locale, announces real changes to it, and converts between locales and
 * tags split at "-".
 */
#include "services/settings/locale_controller.h"

#include <QStringList>

namespace zandel {

void LocaleController::setValue(std::optional<LocaleTag> locale) {
  if (locale == value_) return;
  value_ = std::move(locale);
  // Sent after the value is stored, so a listener that reads value() gets the new locale.
  emit changed();
}

LocaleController& LocaleController::instance() {
  // Lives as long as the module; never disposed.
  static LocaleController* controller = new LocaleController();
  return *controller;
}

LocaleController& appLocale() { return LocaleController::instance(); }

LocaleTag localeFromBcp47(const QString& tag) {
  const QStringList parts = tag.split(u'-');
  LocaleTag locale;
  locale.language = parts.first();
  for (qsizetype i = 1; i < parts.size(); ++i) {
    // "zh-Hant-TW" gives language "zh", script "Hant" and country "TW". bcp47FromLocale joins them
    // in that order, so "zh-TW-Hant" comes back as "zh-Hant-TW".
    if (parts[i].size() == 4) {
      locale.script = parts[i];
    } else {
      locale.country = parts[i];
    }
  }
  return locale;
}

QString bcp47FromLocale(const LocaleTag& locale) {
  QStringList parts{locale.language};
  if (!locale.script.isEmpty()) parts << locale.script;
  if (!locale.country.isEmpty()) parts << locale.country;
  return parts.join(u'-');
}

std::optional<LocaleTag> localeForLanguage(const std::optional<QString>& language) {
  if (!language) return std::nullopt;
  return localeFromBcp47(*language);
}

}  // namespace zandel
