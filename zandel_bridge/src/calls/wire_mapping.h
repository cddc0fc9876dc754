// Glue between the wire records and the engine's own types.
#pragma once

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
std::filesystem::path pathFromUtf8(const std::string& text);

std::vector<ScanRootSpec> toRootSpecs(const std::vector<ScanRootDto>& roots);
GroupingSettings toGroupingSettings(const ScanOptionsDto& options);
ScanSpec toScanSpec(const std::vector<ScanRootDto>& roots, const ScanOptionsDto& options);

ScanSummaryDto toSummaryDto(const ScanReport& report);
RegroupResultDto toRegroupDto(const GroupingReport& report);

}  // namespace zandel::engine
