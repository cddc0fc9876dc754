/*
 * Matches a person's languages against the supported ones, walking the preferences in order and
 * the closeness of the match within each. platformPreferredLanguages prepares the list beforehand,
 * because an added script tag would change the outcome.
 */
#include "l10n/locale_resolution.h"

#include <optional>

namespace zandel {

namespace {

// The first match wins, so with "zh" listed before "zh_Hans" a language-only search gives "zh".
// The pointer is valid only as long as the list.
const LocaleTag* findSupported(const QList<LocaleTag>& supported, auto matches) {
  for (const LocaleTag& locale : supported) {
    if (matches(locale)) {
      return &locale;
    }
  }
  return nullptr;
}

}  // namespace

LocaleTag resolveLocale(const QList<LocaleTag>& preferred, const QList<LocaleTag>& supported) {
  // The final fallback calls first(), which needs at least one entry.
  Q_ASSERT(!supported.isEmpty());
  std::optional<LocaleTag> languageMatch;
  for (qsizetype i = 0; i < preferred.size(); ++i) {
    const LocaleTag& wanted = preferred[i];
    if (const LocaleTag* exact = findSupported(supported, [&](const LocaleTag& s) { return s == wanted; })) {
      return *exact;
    }
    if (!wanted.script.isEmpty()) {
      if (const LocaleTag* match = findSupported(supported, [&](const LocaleTag& s) {
            return s.language == wanted.language && s.script == wanted.script;
          })) {
        return *match;
      }
    }
    if (!wanted.country.isEmpty()) {
      if (const LocaleTag* match = findSupported(supported, [&](const LocaleTag& s) {
            return s.language == wanted.language && s.country == wanted.country;
          })) {
        return *match;
      }
    }
    // A language-only match of an earlier preference stands when this one
    // has nothing closer.
    if (languageMatch) {
      return *languageMatch;
    }
    if (const LocaleTag* match =
            findSupported(supported, [&](const LocaleTag& s) { return s.language == wanted.language; })) {
      languageMatch = *match;
      // For pt-PT, pt-BR the first gives only "pt", but the next shares its language, so the loop
      // goes on and finds pt_BR exactly. For fr-CH, en-US it returns "fr" at once.
      const bool nextSameLanguage = i + 1 < preferred.size() && preferred[i + 1].language == wanted.language;
      if (i == 0 && !nextSameLanguage) {
        return *languageMatch;
      }
    }
  }
  return languageMatch.value_or(supported.first());
}

QStringList platformPreferredLanguages(const QStringList& uiLanguages) {
  QStringList result;
  LocaleTag previous;
  for (const QString& tag : uiLanguages) {
    const LocaleTag locale = LocaleTag::parse(tag);
    const bool expansion = !locale.script.isEmpty() && previous.script.isEmpty() &&
                           locale.language == previous.language && locale.country == previous.country;
    if (!expansion) {
      result.append(tag);
    }
    // Updated for dropped tags too: after zh-CN and zh-Hans-CN, a following zh-Hant-CN is compared
    // with the scripted tag and kept.
    previous = locale;
  }
  return result;
}

}  // namespace zandel
