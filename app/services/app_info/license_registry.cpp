/*
 * Keeps one process-wide list of callbacks and builds the notices by running them on each request,
 * so nothing is cached here.
 */
#include "services/app_info/license_registry.h"

namespace zandel {
namespace {

// Built on first use, so it exists however early a producer is added.
QList<LicenseRegistry::Producer>& producers() {
  static QList<LicenseRegistry::Producer> list;
  return list;
}

}  // namespace

void LicenseRegistry::addProducer(Producer producer) { producers().append(std::move(producer)); }

QList<LicenseEntry> LicenseRegistry::entries() {
  QList<LicenseEntry> all;
  for (const Producer& producer : producers()) all += producer();
  return all;
}

void LicenseRegistry::resetForTesting() { producers().clear(); }

}  // namespace zandel
