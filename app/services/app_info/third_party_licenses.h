// The open-source notices of the engine library's components, for the
// notices page.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zandel {

// One notice: the components it covers and its text (paragraphs separated by
// blank lines).
struct LicenseEntry {
  QStringList packages;
  QString text;

  friend bool operator==(const LicenseEntry&, const LicenseEntry&) = default;
};

// The notices of the libraries the engine library is built from, in a fixed
// order. Reads nothing and never fails.
QList<LicenseEntry> engineLicenseEntries();

}  // namespace zandel
