/*
 * Picks the message table for a locale. resolve turns language tags into LocaleTag values, lets
 * resolveLocale choose among the supported ones, and hands the winner to lookup, which maps it to
 * a static table. The supported list is derived from the tables themselves, so the two cannot
 * drift apart.
 */
#include "l10n/app_localizations.h"

#include "l10n/locale_resolution.h"
#include "l10n/message_table.h"

namespace zandel {

namespace {

const l10n::LocaleTable* tableNamed(QStringView name) {
  for (const l10n::LocaleTable* table : l10n::catalogueTables()) {
    if (table->localeName() == name) {
      return table;
    }
  }
  return nullptr;
}

// "C", "POSIX", "C.UTF-8": the locale of untranslated messages, which are the
// English ones. It names no language, so it must not fall back to the first
// supported one.
bool isUntranslatedLocale(QString tag) {
  // "C.UTF-8" is cut to "C" before the comparison, which is exact and case-sensitive.
  for (QChar mark : {u'.', u'@'}) {
    if (const qsizetype at = tag.indexOf(mark); at >= 0) tag.truncate(at);
  }
  return tag == u"C" || tag == u"POSIX";
}

LocaleTag untranslatedLocale() { return LocaleTag{QStringLiteral("en"), QString(), QString()}; }

}  // namespace

// Parsed once, on first use. The order of the tables is kept and matters, because resolveLocale
// falls back to the first entry.
const QList<LocaleTag>& AppLocalizations::supportedLocales() {
  static const QList<LocaleTag> locales = [] {
    QList<LocaleTag> result;
    for (const l10n::LocaleTable* table : l10n::catalogueTables()) {
      result.append(LocaleTag::parse(table->localeName()));
    }
    return result;
  }();
  return locales;
}

bool AppLocalizations::isSupported(const LocaleTag& locale) {
  for (const LocaleTag& supported : supportedLocales()) {
    if (supported.language == locale.language) {
      return true;
    }
  }
  return false;
}

AppLocalizations AppLocalizations::lookup(const LocaleTag& locale) {
  const l10n::LocaleTable* table = nullptr;
  if (locale.language == u"zh" && locale.script == u"Hans") {
    table = tableNamed(u"zh_Hans");
  } else if (locale.language == u"pt" && locale.country == u"BR") {
    table = tableNamed(u"pt_BR");
  } else if (isSupported(locale)) {
    // Other scripts and countries are dropped here: pt-PT gives "pt", and zh-CN without a script
    // gives "zh".
    table = tableNamed(locale.language);
  }
  if (table == nullptr) {
    throw UnsupportedLocaleError("AppLocalizations cannot load the unsupported locale \"" +
                                 locale.name().toStdString() + "\"");
  }
  return AppLocalizations(table);
}

AppLocalizations AppLocalizations::resolve(const QString& chosenLanguage, const QStringList& systemLanguages) {
  QList<LocaleTag> preferred;
  // A chosen language replaces the system's list completely; the two are never mixed.
  for (const QString& tag : chosenLanguage.isEmpty() ? systemLanguages : QStringList{chosenLanguage}) {
    // Tested before parsing, since parse rejects "C" as too short and "POSIX" as too long. The
    // list "C", "de_DE" thus gives English, not German.
    if (isUntranslatedLocale(tag)) {
      preferred.append(untranslatedLocale());
    } else if (LocaleTag locale = LocaleTag::parse(tag); locale.isValid()) {
      preferred.append(locale);
    }
  }
  // Nothing the system names is a language: the untranslated texts.
  if (preferred.isEmpty()) return lookup(untranslatedLocale());
  // The result is taken from supportedLocales(), so an unsupported choice such as "sv" ends at the
  // first table instead of throwing.
  return lookup(resolveLocale(preferred, supportedLocales()));
}

QString AppLocalizations::localeName() const { return table_->localeName().toString(); }

}  // namespace zandel
