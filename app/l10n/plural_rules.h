// The CLDR plural categories of whole numbers, by ICU's rules.
#pragma once

#include <QStringView>
#include <QtGlobal>

namespace zandel::l10n {

enum class PluralCategory { Zero, One, Two, Few, Many, Other };

// The category of `count` under the rules of the locale's language: the part
// of the name before the first underscore ("pt_BR" follows pt, "zh_Hans" zh).
// A negative count is read as its absolute value; a language ICU has no rules
// for gets Other for every count.
PluralCategory pluralCategory(QStringView localeName, qint64 count);

}  // namespace zandel::l10n
