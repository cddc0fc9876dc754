// Open-source notices beyond the toolkit's own: producers register once at
// start-up, and the notices page asks for every entry when it opens.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "services/app_info/third_party_licenses.h"

namespace zandel {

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
