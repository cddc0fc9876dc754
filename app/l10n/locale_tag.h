// A locale as language, script and country codes, read from a language tag
// such as "pt-BR", "zh-Hans-CN" or "de_AT.UTF-8".
#pragma once

#include <QString>
#include <QStringView>

namespace zandel {

struct LocaleTag {
  QString language;  // lower case, e.g. "zh"; empty when the tag had none
  QString script;    // title case, e.g. "Hans"; empty when absent
  QString country;   // upper case, e.g. "BR"; empty when absent

  // Reads the language, an optional script and an optional region; variants,
  // extensions and a POSIX encoding or modifier are ignored. Deprecated codes
  // are replaced by their successors ("iw" by "he", "DD" by "DE").
  static LocaleTag parse(QStringView tag);

  bool isValid() const { return !language.isEmpty(); }

  // The canonical name: language, then script and country each after an
  // underscore ("pt_BR", "zh_Hans").
  QString name() const;

  bool operator==(const LocaleTag&) const = default;
};

}  // namespace zandel
