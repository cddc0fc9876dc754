// Resolution of a person's preferred locales against the supported ones.
#pragma once

#include <QList>
#include <QStringList>

#include "l10n/locale_tag.h"

namespace zandel {

// The supported locale that best matches the preferred ones (best first):
// an exact match, else language with script, else language with country,
// else the language alone. A language-only match of the first preference is
// taken at once unless the next preference has the same language; a later
// one waits until the following preference has been tried for a closer match.
// With no match at all, or no preference, the first supported locale wins.
LocaleTag resolveLocale(const QList<LocaleTag>& preferred, const QList<LocaleTag>& supported);

// The system's preferred languages as the platform lists them. Qt follows
// each tag with its likely-subtag expansion ("zh-CN", "zh-Hans-CN"), which
// would turn a plain zh-CN into the Simplified-script table; those added
// entries are dropped.
QStringList platformPreferredLanguages(const QStringList& uiLanguages);

}  // namespace zandel
