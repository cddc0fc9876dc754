/*
 * Parses version strings with one anchored pattern and orders them field by field. compare() goes
 * through major, minor, patch, pre-release and build in turn, and the first difference decides.
 * isNewerVersion() parses both texts and compares them only if both are valid.
 */
#include "zandel_ui_kit/semantic_version.h"

#include <QRegularExpression>

namespace zandel {
namespace {

// Parts that read as integers compare as numbers, below any text part.
int compareParts(const QStringList& a, const QStringList& b) {
  // With "beta.2" and "beta.11" the first parts tie and 2 < 11 gives -1; compared as text, "11"
  // would come first.
  for (qsizetype i = 0; i < a.size() && i < b.size(); ++i) {
    bool aNumeric = false;
    bool bNumeric = false;
    const qint64 aNumber = a[i].toLongLong(&aNumeric);
    const qint64 bNumber = b[i].toLongLong(&bNumeric);
    if (aNumeric && bNumeric) {
      if (aNumber != bNumber) return aNumber < bNumber ? -1 : 1;
    } else if (aNumeric != bNumeric) {
      return aNumeric ? -1 : 1;
    } else if (const int byText = QString::compare(a[i], b[i], Qt::CaseSensitive); byText != 0) {
      return byText < 0 ? -1 : 1;
    }
  }
  // All shared parts are equal, so the longer list is greater: "beta" is below "beta.1".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

template <typename T>
int three(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

std::optional<SemanticVersion> SemanticVersion::parse(const QString& text) {
  // Static, so the pattern is compiled once; anchoring rejects text with anything before or after
  // the version.
  static const QRegularExpression kForm(
      QRegularExpression::anchoredPattern(QStringLiteral("([0-9]+)\\.([0-9]+)\\.([0-9]+)"
                                                         "(?:-([0-9A-Za-z-]+(?:\\.[0-9A-Za-z-]+)*))?"
                                                         "(?:\\+([0-9A-Za-z-]+(?:\\.[0-9A-Za-z-]+)*))?")));
  const QRegularExpressionMatch match = kForm.match(text);
  if (!match.hasMatch()) return std::nullopt;
  SemanticVersion version;
  bool okMajor = false, okMinor = false, okPatch = false;
  version.major_ = match.captured(1).toLongLong(&okMajor);
  version.minor_ = match.captured(2).toLongLong(&okMinor);
  version.patch_ = match.captured(3).toLongLong(&okPatch);
  if (!okMajor || !okMinor || !okPatch) return std::nullopt;  // beyond 64 bits
  // Splitting an absent group would give a list with one empty part, and compare() would no longer
  // see the version as a release.
  if (match.hasCaptured(4)) version.preRelease_ = match.captured(4).split(u'.');
  if (match.hasCaptured(5)) version.build_ = match.captured(5).split(u'.');
  return version;
}

int SemanticVersion::compare(const SemanticVersion& other) const {
  // Zero means a tie and falls through to the next field; any other result is returned at once.
  if (const int c = three(major_, other.major_)) return c;
  if (const int c = three(minor_, other.minor_)) return c;
  if (const int c = three(patch_, other.patch_)) return c;
  // A release is greater than its pre-releases.
  if (preRelease_.isEmpty() != other.preRelease_.isEmpty()) return preRelease_.isEmpty() ? 1 : -1;
  if (const int c = compareParts(preRelease_, other.preRelease_)) return c;
  // With build metadata is greater than without.
  if (build_.isEmpty() != other.build_.isEmpty()) return build_.isEmpty() ? -1 : 1;
  return compareParts(build_, other.build_);
}

bool isNewerVersion(const QString& latest, const QString& current) {
  const auto a = SemanticVersion::parse(latest);
  const auto b = SemanticVersion::parse(current);
  return a && b && a->compare(*b) > 0;
}

}  // namespace zandel
