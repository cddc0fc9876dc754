// One scan of the chosen folders: walk, measure (or take the cached measures),
// find exact copies, group, suggest keepers.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "grouping/grouping_report.h"
#include "store/photo_store.h"
#include "wire/file_type_set.h"

namespace zandel::engine {

// What the decodes running at once may hold together, by their expected peaks
// (see photo/decode_cost.h): three 12-megapixel HEIC photos, or ten
// progressive JPEGs of 8 megapixels, beside the baseline JPEGs of the other
// workers. A photo expected to need more than the whole budget decodes alone.
// Measured (bench/README.md): a scan peaks about 70 MiB above it; a smaller
// budget slows scans of progressive JPEGs, a larger one buys little speed.
inline constexpr std::int64_t kDefaultDecodeBudgetBytes = std::int64_t{256} << 20;

struct ScanRoot {
  std::filesystem::path path;
  bool lowerPriority = false;
};

struct ScanRequest {
  std::vector<ScanRoot> roots;
  bool includeSubfolders = true;
  FileTypeSet fileTypes = FileTypeSet::all();
  bool showPreviouslyKeptPhotos = false;
  // Read files stored online only (downloading them) instead of skipping them.
  bool forceHydrateCloudFiles = false;
  GroupingSettings grouping;
  // Folders never scanned (the engine's own data folder with its trash).
  std::vector<std::filesystem::path> excludedFolders;
  // At least 1; see kDefaultDecodeBudgetBytes.
  std::int64_t decodeBudgetBytes = kDefaultDecodeBudgetBytes;
};

struct DecodeProblem {
  std::string path;  // valid UTF-8
  std::string message;
};

struct ScanReport {
  std::int64_t totalPhotos = 0;
  GroupingReport grouping;
  std::vector<DecodeProblem> decodeErrors;
  std::int64_t heicCodecMissing = 0;
  std::int64_t rawSkipped = 0;
  std::int64_t previouslyKeptExcluded = 0;
  std::int64_t dehydratedSkipped = 0;
  std::int64_t dehydratedSkippedBytes = 0;
  double elapsedSeconds = 0;
};

struct ScanProgress {
  const char* phase = "scanning";  // "scanning", "analyzing" or "grouping"
  std::int64_t current = 0;
  std::int64_t total = 0;
};

// Receives progress; returning false cancels the scan (nobody listens).
using ProgressSink = std::function<bool(const ScanProgress&)>;

class ScanJob {
 public:
  ScanJob(ScanRequest request, PhotoStore& store, std::filesystem::path thumbnailFolder);

  // Nothing when cancelled, through the sink or cancel(). Throws
  // DeclaredError when the image library cannot work.
  std::optional<ScanReport> run(const ProgressSink& progress);

  // Stops a running scan soon; safe from any thread.
  void cancel() { cancelled_.store(true); }

 private:
  ScanRequest request_;
  PhotoStore& store_;
  std::filesystem::path thumbnailFolder_;
  std::atomic<bool> cancelled_{false};
};

// Groups photos the store knows from earlier scans again, with new settings
// and without decoding. `roots` say which root each photo lies under (lower
// priority, same-root grouping). Unknown ids are left out.
GroupingReport regroupStoredPhotos(const std::vector<std::int64_t>& ids, const std::vector<ScanRoot>& roots,
                                   const GroupingSettings& settings, PhotoStore& store);

// The native bytes of a path, as the store keys it.

}  // namespace zandel::engine
