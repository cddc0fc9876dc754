// Glue between the wire records and the engine's own types.
#pragma once

#include "text/path_text.h"

#include <filesystem>
#include <vector>

#include "grouping/grouping_report.h"
#include "scan/scan_job.h"
#include "wire/regroup_result_dto.h"
#include "wire/scan_options_dto.h"
#include "wire/scan_root_dto.h"
#include "wire/scan_summary_dto.h"

namespace zandel::engine {

// A root's path as the file system takes it (the wire carries UTF-8).

std::vector<ScanRoot> toScanRoots(const std::vector<ScanRootDto>& roots);
// Throws DeclaredError naming the first option that is not a finite number or
// lies out of its range (a NaN limit would make every comparison of the
// grouping false and its order undefined).
void checkScanOptions(const ScanOptionsDto& options);

GroupingSettings toGroupingSettings(const ScanOptionsDto& options);
ScanRequest toScanSetup(const std::vector<ScanRootDto>& roots, const ScanOptionsDto& options);

ScanSummaryDto toSummaryDto(const ScanReport& report);
RegroupResultDto toRegroupDto(const GroupingReport& report);

}  // namespace zandel::engine
