// The open-source notices of the components the program ships, for the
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

// One shipped component as the build gathered it: its name, the Debian
// packages its library files come from, those files, and the packages'
// copyright texts (or the bundled licence file).
struct ShippedComponent {
  QString label;
  QStringList packages;
  QStringList libraries;
  QStringList texts;
};

// Every component of the build's notices resource, in the build's order.
QList<ShippedComponent> shippedComponents();

// The notices of the libraries the program and its engine library are built
// from and link, one entry per component: its name first, then its packages.
// Read from the notices the build gathered; never fails.
QList<LicenseEntry> engineLicenseEntries();

}  // namespace zandel
