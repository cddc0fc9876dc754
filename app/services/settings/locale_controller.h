// The app-wide language choice: a locale, or none while the system's
// languages apply. The settings screen and start-up write it; the root view
// and usage counting read it.
#pragma once

#include <QObject>
#include <QString>

#include <optional>

#include "l10n/locale_tag.h"

namespace zandel {

class LocaleController : public QObject {
  Q_OBJECT

 public:
  const std::optional<LocaleTag>& value() const { return value_; }
  // Tells the listeners only when the locale actually changes.
  void setValue(std::optional<LocaleTag> locale);

  static LocaleController& instance();

 signals:
  void changed();

 private:
  LocaleController() = default;
  std::optional<LocaleTag> value_;
};

// The app-wide notifier; created on first use with no locale.
LocaleController& appLocale();

// A language tag split at "-": the first part is the language, a later part of
// exactly four characters the script, any other later part the country (a
// later part of the same kind wins). Nothing is validated or case-converted.
LocaleTag localeFromBcp47(const QString& tag);

// The locale back as a tag: language, script and country joined by "-".
QString bcp47FromLocale(const LocaleTag& locale);

// The stored `language` setting as a locale: none stays none.
std::optional<LocaleTag> localeForLanguage(const std::optional<QString>& language);

}  // namespace zandel
