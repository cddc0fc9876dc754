/*
 * Reads a tag from left to right into language, script and country, normalising case and
 * separators so that tags from POSIX and from Qt compare equal. A tag without a usable language
 * gives an empty, invalid result.
 */
#include "l10n/locale_tag.h"

#include <QStringList>

namespace zandel {

namespace {

// Accepts ASCII letters only, as language codes need; an empty string passes, so callers check the
// length as well.
bool allLetters(QStringView s) {
  for (QChar c : s) {
    if (!(c >= u'a' && c <= u'z') && !(c >= u'A' && c <= u'Z')) {
      return false;
    }
  }
  return true;
}

bool allDigits(QStringView s) {
  for (QChar c : s) {
    if (c < u'0' || c > u'9') {
      return false;
    }
  }
  return true;
}

// Compares exactly, so the code must already be in the case the table uses.
QString replaced(const QString& code, std::initializer_list<std::pair<const char16_t*, const char16_t*>> table) {
  for (const auto& [old, successor] : table) {
    if (code == old) {
      return QString::fromUtf16(successor);
    }
  }
  return code;
}

}  // namespace

LocaleTag LocaleTag::parse(QStringView tag) {
  QString text = tag.toString();
  // POSIX names carry an encoding and a modifier: "de_AT.UTF-8@euro".
  for (QChar mark : {u'.', u'@'}) {
    if (const qsizetype at = text.indexOf(mark); at >= 0) {
      text.truncate(at);
    }
  }
  text.replace(u'_', u'-');
  const QStringList parts = text.split(u'-');
  LocaleTag result;
  if (parts.isEmpty() || parts[0].size() < 2 || parts[0].size() > 3 || !allLetters(parts[0])) {
    return result;
  }
  result.language = replaced(parts[0].toLower(), {{u"iw", u"he"}, {u"in", u"id"}, {u"mo", u"ro"}});
  qsizetype i = 1;
  // The index moves on only when a script is found: in "zh-Hans-CN" the region is then sought at
  // position 2, in "de-AT" at position 1.
  if (i < parts.size() && parts[i].size() == 4 && allLetters(parts[i])) {
    result.script = parts[i].first(1).toUpper() + parts[i].sliced(1).toLower();
    ++i;
  }
  // A region is two letters or three digits, as in "es-419".
  if (i < parts.size() &&
      ((parts[i].size() == 2 && allLetters(parts[i])) || (parts[i].size() == 3 && allDigits(parts[i])))) {
    result.country =
        replaced(parts[i].toUpper(),
                 {{u"BU", u"MM"}, {u"DD", u"DE"}, {u"FX", u"FR"}, {u"TP", u"TL"}, {u"YD", u"YE"}, {u"ZR", u"CD"}});
  }
  return result;
}

QString LocaleTag::name() const {
  QString out = language;
  if (!script.isEmpty()) {
    out += u'_' + script;
  }
  if (!country.isEmpty()) {
    out += u'_' + country;
  }
  return out;
}

}  // namespace zandel
