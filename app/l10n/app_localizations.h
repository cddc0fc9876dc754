// The message catalogue: one table per supported locale, every text the
// application shows as a getter (fixed text) or a method (text with
// parameters), generated from the data files in l10n/data.
//
// A table is a small immutable value that points at static data; copies are
// cheap and any number of views may share one.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

#include "l10n/app_localizations_messages.h"
#include "l10n/locale_tag.h"

namespace zandel {

class UnsupportedLocaleError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class AppLocalizations : public AppLocalizationsMessages {
 public:
  // The supported locales in their declared order: de, en, es, fr, it, ja,
  // ko, pt, pt_BR, ru, zh, zh_Hans. The first one is the fallback.
  static const QList<LocaleTag>& supportedLocales();

  // True when the language is one of the ten; script and country play no part.
  static bool isSupported(const LocaleTag& locale);

  // The table for a locale: zh with script Hans gives zh_Hans, pt with
  // country BR gives pt_BR, otherwise the language's table. Fails with
  // UnsupportedLocaleError for a language outside the ten.
  static AppLocalizations lookup(const LocaleTag& locale);

  // The table to show: the chosen language tag when there is one ("zh-Hans",
  // "pt-BR"), else the best match among the system's preferred languages,
  // else the first supported locale. The C and POSIX locales stand for the
  // untranslated texts, English, as does a system that names no language.
  static AppLocalizations resolve(const QString& chosenLanguage, const QStringList& systemLanguages);

  // "de", "en", ..., "pt_BR", "zh_Hans"; also the locale of plural selection.
  QString localeName() const;

 private:
  explicit AppLocalizations(const l10n::LocaleTable* table) : AppLocalizationsMessages(table) {}
};

}  // namespace zandel
