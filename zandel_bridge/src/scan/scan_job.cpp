#include "scan/scan_job.h"

#include "text/path_text.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "dispatch/budgeted_queue.h"
#include "dispatch/parallel_for.h"
#include "photo/decode_cost.h"
#include "photo/image_library.h"
#include "photo/photo_decoder.h"
#include "photo/thumbnail_writer.h"
#include "scan/folder_walker.h"
#include "wire/utf8.h"

namespace zandel::engine {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kProgressInterval = std::chrono::milliseconds(100);
constexpr const char* kLinkSkipped = "A link, not followed: only what lies inside the chosen folders is scanned";

std::string lowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return text;
}

// Posts progress at most every kProgressInterval (always when forced) and
// turns a refused post into cancellation.
class ProgressReporter {
 public:
  ProgressReporter(const ProgressSink& sink, std::atomic<bool>& cancelled) : sink_(sink), cancelled_(cancelled) {}

  void report(const char* phase, std::int64_t current, std::int64_t total, bool force = false) {
    if (cancelled_.load()) return;
    const auto now = Clock::now();
    if (!force && now - last_ < kProgressInterval) return;
    last_ = now;
    if (sink_ && !sink_(ScanProgress{phase, current, total})) cancelled_.store(true);
  }

 private:
  const ProgressSink& sink_;
  std::atomic<bool>& cancelled_;
  Clock::time_point last_{};
};

// Runs body(i) for i < count on worker threads while this thread reports
// progress as phase `phase`, counting from `base` towards `total`. A body
// answers how many photos its step finished (a photo may take two steps).
void runReporting(std::size_t count, const std::function<std::int64_t(std::size_t)>& body, ProgressReporter& reporter,
                  const char* phase, std::int64_t base, std::int64_t total, std::atomic<bool>& cancelled) {
  if (count == 0) return;
  std::atomic<std::int64_t> done{0};
  std::mutex mutex;
  std::condition_variable finished;
  bool over = false;
  std::exception_ptr failure;
  std::thread workers([&] {
    try {
      parallelFor(count, [&](std::size_t i) {
        if (!cancelled.load(std::memory_order_relaxed)) done.fetch_add(body(i), std::memory_order_relaxed);
      });
    } catch (...) {
      failure = std::current_exception();
    }
    std::lock_guard lock(mutex);
    over = true;
    finished.notify_all();
  });
  {
    std::unique_lock lock(mutex);
    while (!finished.wait_for(lock, kProgressInterval, [&] { return over; })) {
      lock.unlock();
      reporter.report(phase, base + done.load(), total);
      lock.lock();
    }
  }
  workers.join();
  if (failure) std::rethrow_exception(failure);
}

// Empties a vector and hands back its memory (clear() keeps it): a scan of a
// million files holds several such lists one after another.
template <class T>
void release(std::vector<T>& list) {
  std::vector<T>().swap(list);
}

struct Candidate {
  FoundFile file;
  StoredPhoto stored;
  bool hashNeeded = false;
  bool decodeNeeded = false;
  std::optional<std::size_t> twin;  // an exact copy whose measures serve this one
  DecodeStatus status = DecodeStatus::ok;
  std::string problem;
  bool measured = false;  // features or hash changed: save them
};

}  // namespace

ScanJob::ScanJob(ScanRequest request, PhotoStore& store, std::filesystem::path thumbnailFolder)
    : request_(std::move(request)), store_(store), thumbnailFolder_(std::move(thumbnailFolder)) {}

std::optional<ScanReport> ScanJob::run(const ProgressSink& progress) {
  // Without the image library no photo could be measured: say so instead of
  // reporting every photo as unreadable.
  if (auto problem = imageLibraryProblem()) throw DeclaredError(*problem);
  // However the scan ends, the decoders' spare memory goes back.
  struct ReleaseDecoderMemory {
    ~ReleaseDecoderMemory() { releaseDecoderMemory(); }
  } releaseAtEnd;
  const auto started = Clock::now();
  ProgressReporter reporter(progress, cancelled_);
  ScanReport report;

  // Walk.
  reporter.report("scanning", 0, 0, true);
  std::vector<std::filesystem::path> roots;
  for (const auto& root : request_.roots) roots.push_back(root.path);
  WalkOptions walk;
  walk.includeSubfolders = request_.includeSubfolders;
  walk.excludedFolders = request_.excludedFolders;
  walk.excludedFolders.push_back(thumbnailFolder_);
  walk.fileTypes = request_.fileTypes;
  WalkResult walked = walkRoots(roots, walk, cancelled_, [&](std::size_t found) {
    reporter.report("scanning", static_cast<std::int64_t>(found), 0);
  });
  if (cancelled_.load()) return std::nullopt;
  std::vector<FoundFile>& files = walked.files;
  for (const auto& link : walked.links) report.decodeErrors.push_back({toValidUtf8(utf8Of(link)), kLinkSkipped});
  release(walked.links);
  reporter.report("scanning", static_cast<std::int64_t>(files.size()), static_cast<std::int64_t>(files.size()), true);

  // Files the engine cannot name or read at all.
  std::vector<FoundFile> readable;
  readable.reserve(files.size());
  for (auto& file : files) {
    const std::string name = utf8Of(file.path());
    if (file.cloudOnly && !request_.forceHydrateCloudFiles) {
      ++report.dehydratedSkipped;
      report.dehydratedSkippedBytes += file.sizeBytes;
    } else if (!isValidUtf8(name)) {
      report.decodeErrors.push_back({toValidUtf8(name), "The file name is not valid UTF-8"});
    } else if (file.sizeBytes <= 0) {
      report.decodeErrors.push_back({name, "The file is empty"});
    } else {
      readable.push_back(std::move(file));
    }
  }
  release(files);

  // Stored rows: ids, cached measures, decisions.
  std::vector<FileKey> keys;
  keys.reserve(readable.size());
  for (const auto& file : readable) keys.push_back({utf8Of(file.path()), file.sizeBytes, file.modifiedNs});
  std::vector<StoredPhoto> stored = store_.lookup(keys);
  release(keys);

  std::vector<Candidate> candidates;
  candidates.reserve(readable.size());
  for (std::size_t i = 0; i < readable.size(); ++i) {
    if (stored[i].decision == "keep" && !request_.showPreviouslyKeptPhotos) {
      ++report.previouslyKeptExcluded;
      continue;
    }
    Candidate candidate;
    candidate.file = std::move(readable[i]);
    candidate.stored = std::move(stored[i]);
    candidates.push_back(std::move(candidate));
  }
  release(readable);
  release(stored);

  std::vector<std::size_t> toDecodeGuess;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    auto& candidate = candidates[i];
    std::error_code ec;
    candidate.decodeNeeded = !candidate.stored.features || candidate.stored.thumbnailPath.empty() ||
                             !std::filesystem::exists(std::filesystem::path(candidate.stored.thumbnailPath), ec);
    if (candidate.decodeNeeded) toDecodeGuess.push_back(i);
  }
  // Every photo's bytes are hashed once and kept: exact copies share their hash, and a photo deleted for
  // good must still hold the bytes the scan saw. Files whose size another shares are hashed first (their
  // copies need no decode of their own); a photo decoded anyway is hashed right after its decode, while the
  // system still holds its file in memory.
  std::unordered_map<std::int64_t, std::size_t> sizeCounts;
  for (const auto& candidate : candidates) ++sizeCounts[candidate.file.sizeBytes];
  std::vector<std::size_t> toHash;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    auto& candidate = candidates[i];
    if (candidate.stored.contentHash) continue;
    candidate.hashNeeded = true;
    if (sizeCounts[candidate.file.sizeBytes] >= 2 || !candidate.decodeNeeded) toHash.push_back(i);
  }
  sizeCounts.clear();

  // Analyse: hash, then decode what no cached copy serves. Progress counts
  // photos: one is done after its last step.
  const auto analyseTotal = static_cast<std::int64_t>(std::count_if(
      candidates.begin(), candidates.end(), [](const Candidate& c) { return c.hashNeeded || c.decodeNeeded; }));
  reporter.report("analyzing", 0, analyseTotal, true);
  runReporting(
      toHash.size(),
      [&](std::size_t k) -> std::int64_t {
        auto& candidate = candidates[toHash[k]];
        candidate.stored.contentHash = hashFileContents(candidate.file.path(), &cancelled_);
        candidate.measured = candidate.stored.contentHash.has_value();
        return candidate.decodeNeeded ? 0 : 1;
      },
      reporter, "analyzing", 0, analyseTotal, cancelled_);
  if (cancelled_.load()) return std::nullopt;

  // One decode per distinct content; the copies take its measures.
  std::map<std::pair<std::int64_t, ContentHash>, std::size_t> owners;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const auto& hash = candidates[i].stored.contentHash;
    if (!hash) continue;
    const auto key = std::make_pair(candidates[i].file.sizeBytes, *hash);
    const auto found = owners.find(key);
    if (found == owners.end()) {
      owners.emplace(key, i);
    } else if (candidates[found->second].decodeNeeded && !candidates[i].decodeNeeded) {
      found->second = i;  // a cached copy serves best
    }
  }
  std::vector<std::size_t> toDecode;
  for (const std::size_t i : toDecodeGuess) {
    auto& candidate = candidates[i];
    if (candidate.stored.contentHash) {
      const std::size_t owner = owners.at({candidate.file.sizeBytes, *candidate.stored.contentHash});
      if (owner != i) {
        candidate.twin = owner;
        continue;
      }
    }
    toDecode.push_back(i);
  }
  owners.clear();
  // Photos already done: those that only needed their hash, and the copies
  // that take the measures of another.
  const auto decodeBase = analyseTotal - static_cast<std::int64_t>(toDecode.size());
  std::error_code folderError;
  std::filesystem::create_directories(thumbnailFolder_, folderError);
  // Decodes run as their expected memory allows: a progressive JPEG holds all
  // of its coefficients whatever the scale, a small baseline JPEG next to nothing.
  BudgetedQueue decodes(toDecode.size(), request_.decodeBudgetBytes, [&](std::size_t k) {
    const auto& file = candidates[toDecode[k]].file;
    return expectedDecodeBytes(file.path(), file.type);
  });
  runReporting(
      toDecode.size(),
      [&](std::size_t) -> std::int64_t {
        std::optional<BudgetedQueue::Ticket> ticket(decodes.take());
        auto& candidate = candidates[toDecode[ticket->index()]];
        const std::filesystem::path path = candidate.file.path();
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
          candidate.status = DecodeStatus::failed;
          candidate.problem = "The file disappeared during the scan";
          return 1;
        }
        DecodedPhoto decoded = decodePhoto(path, candidate.file.type);
        // What the decode held is gone; measuring the small working image,
        // writing its thumbnail and hashing the file leave the room to the next.
        ticket.reset();
        candidate.status = decoded.status;
        if (decoded.status != DecodeStatus::ok) {
          candidate.problem = decoded.message;
          return 1;
        }
        candidate.stored.features = std::make_shared<const PhotoFeatures>(measurePhoto(decoded));
        const auto thumbnail = thumbnailFolder_ / (std::to_string(candidate.stored.id) + ".jpg");
        candidate.stored.thumbnailPath = writeThumbnail(decoded.image, thumbnail) ? utf8Of(thumbnail) : std::string();
        if (!candidate.stored.contentHash) candidate.stored.contentHash = hashFileContents(path, &cancelled_);
        candidate.measured = true;
        return 1;
      },
      reporter, "analyzing", decodeBase, analyseTotal, cancelled_);
  if (cancelled_.load()) return std::nullopt;
  reporter.report("analyzing", analyseTotal, analyseTotal, true);

  for (auto& candidate : candidates) {
    if (!candidate.twin) continue;
    const auto& owner = candidates[*candidate.twin];
    candidate.status = owner.status;
    candidate.problem = owner.problem;
    if (owner.status == DecodeStatus::ok) {
      candidate.stored.features = owner.stored.features;
      candidate.stored.thumbnailPath = owner.stored.thumbnailPath;
      candidate.measured = true;
    }
  }

  std::vector<PhotoStore::Measured> measures;
  for (const auto& candidate : candidates) {
    if (!candidate.measured) continue;
    PhotoStore::Measured measured;
    measured.id = candidate.stored.id;
    if (candidate.status == DecodeStatus::ok) {
      measured.features = candidate.stored.features;
      measured.thumbnailPath = candidate.stored.thumbnailPath;
    }
    measured.contentHash = candidate.stored.contentHash;
    measures.push_back(std::move(measured));
  }
  store_.saveMeasures(measures);
  release(measures);

  // Group.
  reporter.report("grouping", 0, 1, true);
  std::vector<GroupingPhoto> photos;
  photos.reserve(candidates.size());
  for (auto& candidate : candidates) {
    // Built once: a path splits its text into parts each time it is made.
    const std::filesystem::path path = candidate.file.path();
    const std::string name = utf8Of(path);
    switch (candidate.status) {
      case DecodeStatus::ok:
        break;
      case DecodeStatus::heicCodecMissing:
        ++report.heicCodecMissing;
        continue;
      case DecodeStatus::rawWithoutPreview:
        ++report.rawSkipped;
        continue;
      case DecodeStatus::failed:
        report.decodeErrors.push_back({name, toValidUtf8(candidate.problem)});
        continue;
    }
    if (!candidate.stored.features) continue;
    GroupingPhoto photo;
    photo.id = candidate.stored.id;
    photo.features = *candidate.stored.features;
    photo.contentHash = candidate.stored.contentHash;
    photo.sizeBytes = candidate.file.sizeBytes;
    photo.root = candidate.file.root;
    photo.lowerPriority = request_.roots[candidate.file.root].lowerPriority;
    photo.type = candidate.file.type;
    photo.folder = utf8Of(path.parent_path());
    photo.name = utf8Of(path.filename());
    photo.stem = lowerAscii(utf8Of(path.stem()));
    photo.displayPath = name;
    photo.thumbnailPath = toValidUtf8(candidate.stored.thumbnailPath);
    photo.decision = candidate.stored.decision;
    photos.push_back(std::move(photo));
  }
  release(candidates);
  report.totalPhotos = static_cast<std::int64_t>(photos.size());
  report.grouping = groupPhotos(photos, request_.grouping);
  if (cancelled_.load()) return std::nullopt;
  reporter.report("grouping", 1, 1, true);
  if (cancelled_.load()) return std::nullopt;

  std::sort(report.decodeErrors.begin(), report.decodeErrors.end(),
            [](const DecodeProblem& a, const DecodeProblem& b) { return a.path < b.path; });
  report.elapsedSeconds = std::chrono::duration<double>(Clock::now() - started).count();
  return report;
}

GroupingReport regroupStoredPhotos(const std::vector<std::int64_t>& ids, const std::vector<ScanRoot>& roots,
                                   const GroupingSettings& settings, PhotoStore& store) {
  std::vector<std::int64_t> unique;
  unique.reserve(ids.size());
  std::unordered_map<std::int64_t, bool> seen;
  for (const auto id : ids) {
    if (seen.emplace(id, true).second) unique.push_back(id);
  }
  // The scan stored paths below each root's real path.
  std::vector<std::string> rootKeys;
  for (const auto& root : roots) {
    std::error_code ec;
    const auto real = std::filesystem::weakly_canonical(root.path, ec);
    rootKeys.push_back(utf8Of(ec ? root.path.lexically_normal() : real));
  }

  std::vector<GroupingPhoto> photos;
  for (auto& stored : store.photosByIds(unique)) {
    if (!stored.features) continue;
    const std::filesystem::path path(stored.path);
    GroupingPhoto photo;
    photo.id = stored.id;
    photo.features = *stored.features;
    photo.contentHash = stored.contentHash;
    photo.sizeBytes = stored.sizeBytes;
    // The root the photo lies under (the longest that holds it).
    std::size_t bestLength = 0;
    photo.root = roots.size();
    for (std::size_t r = 0; r < rootKeys.size(); ++r) {
      const auto& key = rootKeys[r];
      const bool inside = stored.path.size() > key.size() && stored.path.compare(0, key.size(), key) == 0 &&
                          (key.empty() || key.back() == '/' || key.back() == '\\' || stored.path[key.size()] == '/' ||
                           stored.path[key.size()] == '\\');
      if (inside && key.size() >= bestLength) {
        bestLength = key.size();
        photo.root = r;
      }
    }
    photo.lowerPriority = photo.root < roots.size() && roots[photo.root].lowerPriority;
    photo.type = fileTypeOf(path).value_or(FileType::jpeg);
    photo.folder = utf8Of(path.parent_path());
    photo.name = utf8Of(path.filename());
    photo.stem = lowerAscii(utf8Of(path.stem()));
    photo.displayPath = toValidUtf8(utf8Of(path));
    photo.thumbnailPath = toValidUtf8(stored.thumbnailPath);
    photo.decision = stored.decision;
    photos.push_back(std::move(photo));
  }
  return groupPhotos(photos, settings);
}

}  // namespace zandel::engine
