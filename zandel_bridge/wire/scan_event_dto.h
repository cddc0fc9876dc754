// One event of the scan stream: progress within a phase, or the finished
// scan's summary. A tagged union on the wire (progress 0, done 1).
#pragma once

#include "wire/scan_summary_dto.h"
#include "wire/wire_hash.h"

#include <cstdint>
#include <string>
#include <variant>

namespace zandel {

class ScanEventDto {
 public:
  struct Progress {
    std::string phase{};  // "scanning", "analyzing" or "grouping"
    std::int64_t current = 0;
    std::int64_t total = 0;

    bool operator==(const Progress&) const = default;
  };
  struct Done {
    ScanSummaryDto summary{};

    bool operator==(const Done&) const = default;
  };

  static ScanEventDto progress(std::string phase, std::int64_t current, std::int64_t total) {
    return ScanEventDto(Progress{std::move(phase), current, total});
  }
  static ScanEventDto done(ScanSummaryDto summary) { return ScanEventDto(Done{std::move(summary)}); }

  ScanEventDto(Progress progress) : value_(std::move(progress)) {}
  ScanEventDto(Done done) : value_(std::move(done)) {}

  bool isProgress() const { return std::holds_alternative<Progress>(value_); }
  bool isDone() const { return std::holds_alternative<Done>(value_); }
  // The variant's fields; only valid for the variant held.
  const Progress& asProgress() const { return std::get<Progress>(value_); }
  const Done& asDone() const { return std::get<Done>(value_); }
  const std::variant<Progress, Done>& value() const { return value_; }

  // "ScanEventDto.progress(phase: scanning, current: 3, total: 10)" or
  // "ScanEventDto.done(summary: ...)"; for logs only.
  std::string toString() const;

  bool operator==(const ScanEventDto&) const = default;

 private:
  std::variant<Progress, Done> value_;
};

}  // namespace zandel

template <>
struct std::hash<zandel::ScanEventDto> {
  std::size_t operator()(const zandel::ScanEventDto& e) const {
    if (e.isProgress()) {
      const auto& p = e.asProgress();
      return zandel::wire_hash::combined(0, p.phase, p.current, p.total);
    }
    return zandel::wire_hash::combined(1, e.asDone().summary);
  }
};
