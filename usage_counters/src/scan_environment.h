// What a finished scan reports for the weekly environment record.
#pragma once

#include <chrono>

#include "usage_counters/src/format_tally.h"
#include "usage_counters/src/names.h"

namespace zandel {

struct ScanEnvironment {
  UsageDeviceClass deviceClass = UsageDeviceClass::desktop;
  qint64 ramBytes = 0;  // installed memory; 0 when unknown
  qint64 photos = 0;    // photos in the scanned folders
  std::chrono::microseconds scanDuration{0};
  FormatTally tally;
};

}  // namespace zandel
