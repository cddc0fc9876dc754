// Open-source notices beyond the toolkit's own: producers register once at
// start-up, and the notices page asks for every entry when it opens.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace zandel {

struct LicenseEntry {
  // The components the licence text covers.
  QStringList packages;
  QString text;
  bool operator==(const LicenseEntry&) const = default;
};

class LicenseRegistry {
 public:
  using Producer = std::function<QList<LicenseEntry>()>;

  LicenseRegistry() = delete;

  static void addProducer(Producer producer);
  // Every producer asked afresh, in the order they were added.
  static QList<LicenseEntry> entries();

  static void resetForTesting();
};

}  // namespace zandel
