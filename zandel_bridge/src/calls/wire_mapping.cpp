/*
 * Translates between the records of the wire format and the engine's own types, in both
 * directions. Incoming roots and options become a ScanRequest or GroupingSettings; outgoing
 * reports become summary and regroup records. Options are checked before a grouping setting is
 * copied, on the scan path and the regroup path alike. Both kinds of result build their photo and
 * group lists with the same helpers, so a change there shows in both replies.
 */
#include "calls/wire_mapping.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "dispatch/reply.h"

namespace zandel::engine {

namespace {

// Replaces NaN and infinities with 0, so the receiver cannot tell such a score from a real 0.
double finite(double value) { return std::isfinite(value) ? value : 0.0; }

PhotoDto toPhotoDto(const PhotoReport& photo) {
  PhotoDto dto;
  dto.id = photo.id;
  dto.path = photo.path;
  dto.sizeBytes = photo.sizeBytes;
  dto.blurVariance = finite(photo.sharpness);
  dto.unusable = photo.unusable;
  dto.isScreenshot = photo.isScreenshot;
  dto.secondaryScore = finite(photo.secondaryScore);
  dto.suggestedKeep = photo.suggestedKeep;
  dto.takenAt = photo.takenAt;
  dto.thumbnailPath = photo.thumbnailPath;
  dto.decision = photo.decision;
  return dto;
}

WireList<PhotoDto> toPhotoList(const std::vector<PhotoReport>& photos) {
  std::vector<PhotoDto> list;
  list.reserve(photos.size());
  for (const auto& photo : photos) list.push_back(toPhotoDto(photo));
  return makeWireList(std::move(list));
}

WireList<GroupDto> toGroupList(const std::vector<GroupReport>& groups) {
  std::vector<GroupDto> list;
  list.reserve(groups.size());
  for (const auto& group : groups) {
    GroupDto dto;
    dto.id = group.id;
    // These two texts are part of the wire format. Burst is reported separately, so a group of
    // either kind can also be a burst.
    dto.kind = group.exact ? "exact_duplicate" : "similar";
    dto.isBurst = group.burst;
    dto.photos = toPhotoList(group.photos);
    dto.similarity = finite(group.similarity);
    list.push_back(std::move(dto));
  }
  return makeWireList(std::move(list));
}

// The switch has no default, so compilers that check enum switches can point out a new preference
// left unmapped. The return after it covers a value outside the named ones and falls back to
// preferRaw.
RawJpegRule toRule(RawJpgPreferenceDto preference) {
  switch (preference) {
    case RawJpgPreferenceDto::preferRaw:
      return RawJpegRule::preferRaw;
    case RawJpgPreferenceDto::preferJpg:
      return RawJpegRule::preferJpg;
    case RawJpgPreferenceDto::noPreference:
      return RawJpegRule::noPreference;
    case RawJpgPreferenceDto::keepBoth:
      return RawJpegRule::keepBoth;
  }
  return RawJpegRule::preferRaw;
}

}  // namespace

std::vector<ScanRoot> toScanRoots(const std::vector<ScanRootDto>& roots) {
  std::vector<ScanRoot> result;
  result.reserve(roots.size());
  // Wire text is UTF-8, while a path built directly from a narrow string on Windows would be read
  // in the local code page. Order is kept, and repeated roots are not merged.
  for (const auto& root : roots) result.push_back({pathFromUtf8(root.path), root.lowerPriority});
  return result;
}

// Throws DeclaredError naming the first option that fails. Finiteness is checked for the whole
// list before any range, so a tight limit of 1e13 together with a NaN loose limit reports the
// loose one.
void checkScanOptions(const ScanOptionsDto& options) {
  const std::pair<const char*, double> limits[] = {
      {"blurVarianceThreshold", options.blurVarianceThreshold},
      {"tightVisualThreshold", options.tightVisualThreshold},
      {"looseVisualThreshold", options.looseVisualThreshold},
      {"moderateVisualThreshold", options.moderateVisualThreshold},
      {"nearDuplicateVisualThreshold", options.nearDuplicateVisualThreshold},
  };
  for (const auto& [name, value] : limits) {
    // NaN has to be caught here, since the range comparison below is false for it and would let it
    // through. Infinities get the same message.
    if (!std::isfinite(value)) throw DeclaredError(std::string("invalid scan options: ") + name + " is not a number");
  }
  // Far beyond any sensitivity's value; a keeper count of a million photos is no setting either.
  constexpr double kMaxLimit = 1e12;
  constexpr std::int64_t kMaxKeepCount = 1'000'000;
  for (const auto& [name, value] : limits) {
    // Compares the magnitude, so negative limits down to -1e12 pass as well.
    if (std::abs(value) > kMaxLimit)
      throw DeclaredError(std::string("invalid scan options: ") + name + " is out of range");
  }
  const std::pair<const char*, std::int64_t> counts[] = {{"keepCountSmall", options.keepCountSmall},
                                                         {"keepCountMedium", options.keepCountMedium},
                                                         {"keepCountLarge", options.keepCountLarge}};
  for (const auto& [name, value] : counts) {
    // Both ends are allowed: 0 and 1,000,000 pass, -1 and 1,000,001 do not.
    if (value < 0 || value > kMaxKeepCount) {
      throw DeclaredError(std::string("invalid scan options: ") + name + " is out of range");
    }
  }
}

GroupingSettings toGroupingSettings(const ScanOptionsDto& options) {
  checkScanOptions(options);
  GroupingSettings settings;
  settings.limits.tight = options.tightVisualThreshold;
  settings.limits.loose = options.looseVisualThreshold;
  settings.limits.moderate = options.moderateVisualThreshold;
  settings.limits.nearDuplicate = options.nearDuplicateVisualThreshold;
  settings.blurThreshold = options.blurVarianceThreshold;
  settings.acrossRoots = options.compareAcrossFolders;
  // Filled by position, so the order small, medium, large must match that of keepCounts.
  settings.keepCounts = {options.keepCountSmall, options.keepCountMedium, options.keepCountLarge};
  settings.rawJpegRule = toRule(options.rawJpgPreference);
  return settings;
}

// Leaves excludedFolders untouched; scanLibrary adds its entry afterwards. Invalid options throw
// from the grouping step, and no request is returned.
ScanRequest toScanSetup(const std::vector<ScanRootDto>& roots, const ScanOptionsDto& options) {
  ScanRequest request;
  request.roots = toScanRoots(roots);
  request.includeSubfolders = options.includeSubfolders;
  request.fileTypes = options.fileTypes;
  request.showPreviouslyKeptPhotos = options.showPreviouslyKeptPhotos;
  request.forceHydrateCloudFiles = options.forceHydrateCloudFiles;
  request.grouping = toGroupingSettings(options);
  return request;
}

ScanSummaryDto toSummaryDto(const ScanReport& report) {
  ScanSummaryDto dto;
  dto.totalPhotos = report.totalPhotos;
  dto.groups = toGroupList(report.grouping.groups);
  dto.screenshots = toPhotoList(report.grouping.screenshots);
  dto.unusable = toPhotoList(report.grouping.unusable);
  dto.ungrouped = toPhotoList(report.grouping.ungrouped);
  // The count and the detail list come from the same errors, so the two agree; the list is not
  // shortened here.
  dto.decodeErrors = static_cast<std::int64_t>(report.decodeErrors.size());
  std::vector<DecodeErrorDetailDto> details;
  details.reserve(report.decodeErrors.size());
  for (const auto& problem : report.decodeErrors) details.push_back({problem.path, problem.message});
  dto.decodeErrorDetails = makeWireList(std::move(details));
  dto.heicCodecMissing = report.heicCodecMissing;
  dto.rawSkipped = report.rawSkipped;
  dto.previouslyKeptExcluded = report.previouslyKeptExcluded;
  dto.dehydratedSkipped = report.dehydratedSkipped;
  dto.dehydratedSkippedBytes = report.dehydratedSkippedBytes;
  dto.elapsedSeconds = finite(report.elapsedSeconds);
  return dto;
}

// Carries the same four photo and group lists as the scan summary, without the counters and timing
// that belong to a scan.
RegroupResultDto toRegroupDto(const GroupingReport& report) {
  RegroupResultDto dto;
  dto.groups = toGroupList(report.groups);
  dto.screenshots = toPhotoList(report.screenshots);
  dto.unusable = toPhotoList(report.unusable);
  dto.ungrouped = toPhotoList(report.ungrouped);
  return dto;
}

}  // namespace zandel::engine
