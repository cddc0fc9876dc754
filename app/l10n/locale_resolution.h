// Resolution of a person's preferred locales against the supported ones.
#pragma once

#include <QList>

#include "l10n/locale_tag.h"

namespace zandel {

// The supported locale that best matches the preferred ones (best first):
// an exact match, else language with script, else language with country,
// else the language alone. A language-only match of the first preference is
// taken at once unless the next preference has the same language; a later
// one waits until the following preference has been tried for a closer match.
// With no match at all, or no preference, the first supported locale wins.
LocaleTag resolveLocale(const QList<LocaleTag>& preferred, const QList<LocaleTag>& supported);

}  // namespace zandel
