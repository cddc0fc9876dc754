/*
 * Builds the log text of a scan event, giving all progress fields but only two counts from a
 * finished scan's summary.
 */
#include "wire/scan_event_dto.h"

namespace zandel {

std::string ScanEventDto::toString() const {
  if (isProgress()) {
    const auto& p = asProgress();
    return "ScanEventDto.progress(phase: " + p.phase + ", current: " + std::to_string(p.current) +
           ", total: " + std::to_string(p.total) + ")";
  }
  const auto& s = asDone().summary;
  // A null group list prints as 0, like an empty one.
  return "ScanEventDto.done(summary: ScanSummaryDto(totalPhotos: " + std::to_string(s.totalPhotos) +
         ", groups: " + std::to_string(s.groups ? s.groups->size() : 0) + "))";
}

}  // namespace zandel
