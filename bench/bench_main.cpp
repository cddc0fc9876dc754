// The engine benchmark (not a test): cold scan and cached rescan speed, peak
// memory, grouping of 100,000 photos' features, and precision and recall per
// variant class of the labelled corpus that make-corpus.sh builds, alone and
// with a full backup copy beside it.
//
//   zandel_bench <corpus folder>            the standard runs
//   zandel_bench <corpus folder> cold <folder>
//     one cold scan and a cached rescan of <folder> (relative to the corpus),
//     in a process of its own so that the peak memory is that scan's
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "grouping/grouping_report.h"
#include "scan/scan_job.h"
#include "store/photo_store.h"

namespace fs = std::filesystem;
using namespace zandel::engine;

namespace {

double peakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

ScanRequest defaultSetup(const fs::path& root) {
  ScanRequest request;
  request.roots = {{root, false}};
  return request;  // the defaults are the application's default settings
}

double groupingSeconds = 0;  // of the last scan

ScanReport scan(const ScanRequest& request, PhotoStore& store, const fs::path& thumbnails, double& seconds) {
  ScanJob job(request, store, thumbnails);
  const auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point grouping = start;
  auto report = job.run([&](const ScanProgress& progress) {
    if (std::string(progress.phase) == "grouping" && progress.current == 0) grouping = std::chrono::steady_clock::now();
    return true;
  });
  const auto end = std::chrono::steady_clock::now();
  seconds = std::chrono::duration<double>(end - start).count();
  groupingSeconds = std::chrono::duration<double>(end - grouping).count();
  if (!report) {
    std::fprintf(stderr, "scan cancelled\n");
    std::exit(1);
  }
  return *report;
}

ScanReport scan(const fs::path& root, PhotoStore& store, const fs::path& thumbnails, double& seconds) {
  return scan(defaultSetup(root), store, thumbnails, seconds);
}

struct Outcome {
  std::int64_t group = -1;  // -1: in no group
  bool exactGroup = false;
  bool burst = false;
  bool unusable = false;
  bool screenshot = false;
};

// A group as names relative to the labelled corpus (a backup's copies fold
// onto the library's names) with its flags.
struct NamedGroup {
  std::set<std::string> names;
  bool exact = false;
  bool burst = false;
  bool operator<(const NamedGroup& other) const {
    return std::tie(names, exact, burst) < std::tie(other.names, other.exact, other.burst);
  }
};

// Grades the library photos of a scan of `library` (and, when given, of its
// backup copy `backup`): a variant counts as found when it shares a group with
// its own original (an exact copy: any group with it; a burst frame: a group
// flagged as burst with another frame), and as precise when its group holds no
// photo of another source. Returns the similar groups and bursts.
std::set<NamedGroup> gradeLabelled(const fs::path& corpus, const fs::path& library, const fs::path& backup,
                                   const ScanReport& report) {
  const bool verbose = std::getenv("ZANDEL_BENCH_VERBOSE") != nullptr;
  // The labelled name of a scanned path, and whether it is the library's own.
  const auto nameOf = [&](const std::string& path, bool& own) {
    const fs::path file(path);
    const auto inside = [&](const fs::path& root) {
      const auto relative = file.lexically_relative(root);
      return !relative.empty() && *relative.begin() != "..";
    };
    own = !(!backup.empty() && inside(backup));
    return (fs::path("labelled") / file.lexically_relative(own ? library : backup)).string();
  };
  std::map<std::string, Outcome> outcomes;
  std::map<std::int64_t, std::vector<std::string>> members;
  std::set<NamedGroup> named;
  for (const auto& group : report.grouping.groups) {
    NamedGroup seen{{}, group.exact, group.burst};
    for (const auto& photo : group.photos) {
      bool own = false;
      const std::string relative = nameOf(photo.path, own);
      seen.names.insert(relative);
      members[group.id].push_back(relative);
      if (own) outcomes[relative] = {group.id, group.exact, group.burst, photo.unusable, photo.isScreenshot};
    }
    if (!group.exact) named.insert(std::move(seen));
  }
  for (const auto* list : {&report.grouping.screenshots, &report.grouping.unusable, &report.grouping.ungrouped}) {
    for (const auto& photo : *list) {
      bool own = false;
      const std::string relative = nameOf(photo.path, own);
      if (own) outcomes[relative] = {-1, false, false, photo.unusable, photo.isScreenshot};
    }
  }
  std::map<std::string, std::pair<std::string, std::string>> labels;  // path -> class, source
  std::ifstream in(corpus / "labels.tsv");
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string path, kind, source;
    std::getline(fields, path, '\t');
    std::getline(fields, kind, '\t');
    std::getline(fields, source, '\t');
    if (path.rfind("labelled/", 0) == 0) labels[path] = {kind, source};
  }
  const auto sourceOf = [&](const std::string& path) {
    const auto found = labels.find(path);
    return found == labels.end() ? std::string("?") : found->second.second;
  };

  struct Score {
    int total = 0, found = 0, grouped = 0, clean = 0, flagged = 0;
  };
  std::map<std::string, Score> scores;
  int falseScreenshots = 0;
  for (const auto& [path, label] : labels) {
    const auto& [kind, source] = label;
    const Outcome outcome = outcomes.count(path) ? outcomes[path] : Outcome{};
    Score& score = scores[kind];
    ++score.total;
    if (kind == "screenshot") {
      score.found += outcome.screenshot;
      continue;
    }
    falseScreenshots += outcome.screenshot;
    if (outcome.screenshot && verbose) std::printf("taken for a screenshot: %s\n", path.c_str());
    if (kind == "original" || kind == "speed") continue;
    if (outcome.group < 0) {
      if (verbose) std::printf("missed (in no group): %s\n", path.c_str());
      continue;
    }
    ++score.grouped;
    const std::string original = "labelled/originals/" + source + ".jpg";
    bool withOriginal = false;
    bool withFrame = false;
    bool clean = true;
    for (const auto& other : members[outcome.group]) {
      if (other == original) withOriginal = true;
      if (other != path && labels.count(other) != 0 && labels[other].first == "burst" && sourceOf(other) == source) {
        withFrame = true;
      }
      if (sourceOf(other) != source) clean = false;
    }
    if (!clean && verbose) {
      std::printf("mixed group of %s:", path.c_str());
      for (const auto& other : members[outcome.group]) std::printf(" %s", other.c_str());
      std::printf("\n");
    }
    const bool found = kind == "burst" ? withFrame && outcome.burst : withOriginal;
    score.found += found;
    if (!found && verbose) std::printf("missed: %s\n", path.c_str());
    score.clean += clean;
    score.flagged += outcome.unusable;
  }
  std::printf("\n| Class | Photos | Recall | Precision | Flagged unusable |\n|---|---|---|---|---|\n");
  for (const auto& [kind, score] : scores) {
    if (kind == "original" || kind == "speed") continue;
    const double recall = score.total ? double(score.found) / score.total : 0;
    const double precision = kind == "screenshot"
                                 ? 1.0 - double(falseScreenshots) / std::max(1, score.found + falseScreenshots)
                                 : (score.grouped ? double(score.clean) / score.grouped : 1.0);
    std::printf("| %s | %d | %.3f | %.3f | %d |\n", kind.c_str(), score.total, recall, precision, score.flagged);
  }
  std::printf("\nPhotos of other classes taken for screenshots: %d\n", falseScreenshots);
  int bursts = 0;
  for (const auto& group : named) bursts += group.burst;
  std::printf("Similar groups: %zu, of them bursts: %d\n", named.size(), bursts);
  return named;
}

// One cold scan and a cached rescan of `folder`, with this process's peak memory.
void coldScan(const fs::path& folder, const fs::path& data) {
  PhotoStore store(data / "engine.sqlite3");
  const fs::path thumbnails = data / "cache" / "thumbnails";
  double cold = 0, warm = 0;
  const ScanReport first = scan(folder, store, thumbnails, cold);
  const double coldGrouping = groupingSeconds;
  const double peak = peakRssMb();
  const ScanReport second = scan(folder, store, thumbnails, warm);
  std::printf(
      "| %s | %lld photos, %zu unreadable | cold %.2f s (%.0f files/s, grouping %.2f s) | rescan %.2f s "
      "(grouping %.2f s) | %zu groups | peak memory %.0f MiB (cold scan %.0f MiB) |\n",
      folder.filename().c_str(), (long long)first.totalPhotos, first.decodeErrors.size(), cold,
      double(first.totalPhotos + static_cast<std::int64_t>(first.decodeErrors.size())) / cold, coldGrouping, warm,
      groupingSeconds, second.grouping.groups.size(), peakRssMb(), peak);
}

// Grouping alone, on 100,000 photos' synthetic features: a tenth of them are
// near copies of another, the rest unrelated; 500 folders of 200.
void benchGrouping() {
  constexpr std::size_t kPhotos = 100'000;
  std::mt19937_64 random(7);
  std::vector<GroupingPhoto> photos(kPhotos);
  for (std::size_t i = 0; i < kPhotos; ++i) {
    GroupingPhoto& photo = photos[i];
    photo.id = static_cast<std::int64_t>(i + 1);
    photo.folder = "folder" + std::to_string(i / 200);
    photo.name = "IMG_" + std::to_string(i) + ".jpg";
    photo.stem = "img_" + std::to_string(i);
    photo.displayPath = photo.folder + "/" + photo.name;
    photo.sizeBytes = 3'000'000 + static_cast<std::int64_t>(random() % 1'000'000);
    auto& f = photo.features;
    f.pixelWidth = 4000;
    f.pixelHeight = 3000;
    f.takenAt = 1'600'000'000 + static_cast<std::int64_t>(i) * 37;
    f.blurVariance = 50 + double(random() % 2000);
    f.hasCameraMetadata = true;
    if (i % 10 == 9) {
      f = photos[i - 1 - random() % std::min<std::size_t>(i - 1, 50)].features;
      f.perceptualHash ^= (std::uint64_t{1} << (random() % 64)) | (std::uint64_t{1} << (random() % 64));
      for (auto& v : f.grey16) v = static_cast<std::uint8_t>(std::clamp<int>(v + int(random() % 7) - 3, 0, 255));
      f.deriveRanks();
      continue;
    }
    f.perceptualHash = random();
    // Smooth random pictures: a few random gradients.
    const double a = double(random() % 200) / 100 - 1, b = double(random() % 200) / 100 - 1;
    const double c = double(random() % 628) / 100;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const double v = 128 + 60 * a * (x - 7.5) / 8 + 60 * b * (y - 7.5) / 8 + 30 * std::sin(c + x * 0.7 + y * 0.3);
        f.grey16[y * 16 + x] = static_cast<std::uint8_t>(std::clamp(v + double(random() % 20), 0.0, 255.0));
      }
    }
    for (auto& v : f.colour4) v = static_cast<std::uint8_t>(random() % 256);
    f.centreHash = f.perceptualHash ^ random() ^ random();  // unrelated to the whole
    f.centreGrey16 = f.grey16;
    f.deriveRanks();
  }
  GroupingSettings settings;
  const auto start = std::chrono::steady_clock::now();
  const auto report = groupPhotos(photos, settings);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("| Grouping 100,000 photos' features | %.2f s | %zu groups | peak memory %.0f MiB |\n\n", seconds,
              report.groups.size(), peakRssMb());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <corpus folder> [cold <folder>]\n", argv[0]);
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const fs::path corpus = fs::absolute(argv[1]);
  const fs::path data = fs::temp_directory_path() / ("zandel-bench-" + std::to_string(::getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  setenv("ZANDEL_ENGINE_DATA_DIR", data.c_str(), 1);
  if (argc == 4 && std::string(argv[2]) == "cold") {
    coldScan(corpus / argv[3], data);
    fs::remove_all(data);
    return 0;
  }
  std::printf("| Measure | Time | Result | Memory |\n|---|---|---|---|\n");
  benchGrouping();
  {
    PhotoStore store(data / "engine.sqlite3");
    const fs::path thumbnails = data / "cache" / "thumbnails";
    double cold = 0, warm = 0;
    if (fs::exists(corpus / "many")) {
      const ScanReport many = scan(corpus / "many", store, thumbnails, cold);
      const double manyPeak = peakRssMb();
      const ScanReport again = scan(corpus / "many", store, thumbnails, warm);
      std::printf(
          "| Library of small photos, cold scan | %.1f s | %lld photos, %.0f photos/s | peak memory %.0f MiB |\n", cold,
          (long long)many.totalPhotos, many.totalPhotos / cold, manyPeak);
      std::printf("| Same library, cached rescan | %.1f s | %lld photos, %.0f photos/s | peak memory %.0f MiB |\n\n",
                  warm, (long long)again.totalPhotos, again.totalPhotos / warm, peakRssMb());
    }
    const ScanReport first = scan(corpus / "speed", store, thumbnails, cold);
    const ScanReport second = scan(corpus / "speed", store, thumbnails, warm);
    std::printf("| Run | Photos | Seconds | Photos/s |\n|---|---|---|---|\n");
    std::printf("| Cold scan, 12 MP JPEGs | %lld | %.2f | %.0f |\n", (long long)first.totalPhotos, cold,
                first.totalPhotos / cold);
    std::printf("| Cached rescan | %lld | %.2f | %.0f |\n", (long long)second.totalPhotos, warm,
                second.totalPhotos / warm);
    std::printf("\nPeak memory after the speed runs: %.0f MiB\n", peakRssMb());

    const fs::path library = corpus / "labelled";
    double labelledSeconds = 0;
    const ScanReport labelled = scan(library, store, thumbnails, labelledSeconds);
    std::printf(
        "\nLabelled corpus: %lld photos, %zu groups, %zu screenshots, %zu unusable, %zu ungrouped, %zu "
        "unreadable, %.1f s\n",
        (long long)labelled.totalPhotos, labelled.grouping.groups.size(), labelled.grouping.screenshots.size(),
        labelled.grouping.unusable.size(), labelled.grouping.ungrouped.size(), labelled.decodeErrors.size(),
        labelledSeconds);
    const auto alone = gradeLabelled(corpus, library, {}, labelled);

    // The same library with a full backup copy in a lower-priority root: the
    // same similar groups and bursts must come out. Real copies: a hard link
    // is the same file, which the scan counts once.
    const fs::path backup = data / "backup" / "labelled";
    for (const auto& entry : fs::recursive_directory_iterator(library)) {
      const fs::path target = backup / entry.path().lexically_relative(library);
      if (entry.is_directory()) {
        fs::create_directories(target);
      } else {
        fs::create_directories(target.parent_path());
        fs::copy_file(entry.path(), target);
      }
    }
    ScanRequest both = defaultSetup(library);
    both.roots.push_back({backup, true});
    double backupSeconds = 0;
    const ScanReport withBackup = scan(both, store, thumbnails, backupSeconds);
    std::printf("\nLabelled corpus with a full backup copy: %lld photos, %zu groups, %.1f s\n",
                (long long)withBackup.totalPhotos, withBackup.grouping.groups.size(), backupSeconds);
    const auto backed = gradeLabelled(corpus, library, backup, withBackup);
    std::vector<NamedGroup> onlyAlone, onlyBacked;
    std::set_difference(alone.begin(), alone.end(), backed.begin(), backed.end(), std::back_inserter(onlyAlone));
    std::set_difference(backed.begin(), backed.end(), alone.begin(), alone.end(), std::back_inserter(onlyBacked));
    std::printf("Similar groups and bursts that differ from the library alone: %zu without the backup, %zu with it\n",
                onlyAlone.size(), onlyBacked.size());
    if (std::getenv("ZANDEL_BENCH_VERBOSE") != nullptr) {
      for (const auto* list : {&onlyAlone, &onlyBacked}) {
        for (const auto& group : *list) {
          std::printf("%s burst=%d:", list == &onlyAlone ? "alone only" : "with backup only", group.burst);
          for (const auto& name : group.names) std::printf(" %s", name.c_str());
          std::printf("\n");
        }
      }
    }
  }
  std::printf("Peak memory of the whole run: %.0f MiB\n", peakRssMb());
  fs::remove_all(data);
  return 0;
}
