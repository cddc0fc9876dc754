// The engine benchmark (not a test): cold scan and cached rescan speed, peak
// memory, grouping of 100,000 photos' features, and precision and recall per
// variant class of the labelled corpus that make-corpus.sh builds, alone and
// with a full backup copy beside it.
//
//   zandel_bench <corpus folder>            the standard runs
//   zandel_bench <corpus folder> cold <folder>
//     one cold scan and a cached rescan of <folder> (relative to the corpus),
//     in a process of its own so that the peak memory is that scan's
//   zandel_bench <corpus folder> flags
//     grades the blur and screenshot flags on <corpus>/flags (make-flag-set.sh)
//   zandel_bench <corpus folder> features <folder>
//     the measures of every photo under <folder>, as tab-separated lines
//
// Like the program, the bench sets the process's memory policy first and
// gives freed memory back after each scan (runner/memory_policy.h);
// ZANDEL_BENCH_PLAIN_HEAP=1 leaves the C library's heap as it comes.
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
#include "memory_policy.h"
#include "photo/file_type.h"
#include "photo/image_library.h"
#include "photo/photo_decoder.h"
#include "photo/photo_features.h"
#include "photo/screenshot_detector.h"
#include "scan/scan_job.h"
#include "store/photo_store.h"

namespace fs = std::filesystem;
using namespace zandel::engine;

namespace {

// Linux gives ru_maxrss in KiB, so dividing by 1024 yields MiB. It is the process's high-water
// mark and never falls: a reading taken after a second scan still includes the peak of the first.
double peakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// Scans one root with the request's defaults. The flag beside the root is false here and true for
// the backup root that main adds. The environment can replace the decode budget, given in MiB.
ScanRequest defaultSetup(const fs::path& root) {
  ScanRequest request;
  request.roots = {{root, false}};
  if (const char* budget = std::getenv("ZANDEL_BENCH_BUDGET_MIB")) {
    // The number is widened to 64 bits before the shift, so a budget of 2048 MiB or more doesn't
    // overflow: 4096 becomes 4,294,967,296 bytes. std::stoi throws when the text doesn't begin
    // with a number.
    request.decodeBudgetBytes = std::int64_t{std::stoi(budget)} << 20;
  }
  return request;  // the defaults are the application's default settings
}

// Each scan overwrites this, so a caller that wants the value of an earlier scan has to copy it
// before starting the next, as coldScan does.
double groupingSeconds = 0;  // of the last scan

// Runs one job and measures it from outside: `seconds` covers the whole run, groupingSeconds the
// part from the start of the grouping phase to the end. A run without a report ends the process
// with status 1, so callers don't have to check for one.
ScanReport scan(const ScanRequest& request, PhotoStore& store, const fs::path& thumbnails, double& seconds) {
  ScanJob job(request, store, thumbnails);
  const auto start = std::chrono::steady_clock::now();
  // Starts out equal to the scan's start, so if the grouping phase is never announced the grouping
  // time equals the whole time.
  std::chrono::steady_clock::time_point grouping = start;
  auto report = job.run([&](const ScanProgress& progress) {
    // The phase is compared as text, and only its report at position 0 sets the mark; later
    // progress within grouping leaves it alone.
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

// What the scan said about one labelled photo. The defaults also stand for a photo the report
// doesn't hold at all, which is then graded as missed.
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
  // Being a set, it counts a photo and its backup copy once: a library group of a and b, joined by
  // the backup's a and b, still has the names a and b and compares equal to the group found
  // without the backup.
  std::set<std::string> names;
  bool exact = false;
  bool burst = false;
  // Orders by names first, then the flags, so two groups with the same names but a different burst
  // flag stay distinct. main's set_difference calls depend on this same order.
  bool operator<(const NamedGroup& other) const {
    return std::tie(names, exact, burst) < std::tie(other.names, other.exact, other.burst);
  }
};

// Pair precision and recall of grouping: of the pairs of photos that share a
// group, the share that are copies or frames of one picture (one family); of
// the pairs of one family, the share that share a group.
struct PairScore {
  // Counts of pairs, in long long because they grow with the square of the group size. With no
  // pair to judge, precision and recall are 1 instead of a division by zero.
  long long grouped = 0, right = 0, family = 0;
  double precision() const { return grouped ? double(right) / double(grouped) : 1.0; }
  double recall() const { return family ? double(right) / double(family) : 1.0; }
};

// `groups`: the family of each labelled member of each group; `families`:
// how many labelled photos were scanned of each family.
PairScore pairScore(const std::vector<std::vector<std::string>>& groups, const std::map<std::string, int>& families) {
  // Worked example: one group holds A, A, B, and the scan saw three photos of A and one of B. The
  // group has 3 pairs, 1 of them right; family A has 3 pairs and B none. Precision and recall are
  // both 1/3.
  PairScore score;
  // Gives 0 for n of 0 or 1, so empty groups and single photos add nothing.
  const auto pairs = [](long long n) { return n * (n - 1) / 2; };
  for (const auto& group : groups) {
    std::map<std::string, int> counts;
    for (const auto& family : group) ++counts[family];
    score.grouped += pairs(static_cast<long long>(group.size()));
    for (const auto& [family, count] : counts) score.right += pairs(count);
  }
  for (const auto& [family, count] : families) score.family += pairs(count);
  return score;
}

// Grades the library photos of a scan of `library` (and, when given, of its
// backup copy `backup`): a variant counts as found when it shares a group with
// its own original (an exact copy: any group with it; a burst frame: a group
// flagged as burst with another frame), and as precise when its group holds no
// photo of another source. Returns the similar groups and bursts.
std::set<NamedGroup> gradeLabelled(const fs::path& corpus, const fs::path& library, const fs::path& backup,
                                   const ScanReport& report) {
  // Runs in three steps: collect an outcome per library photo and the names per group, grade each
  // label by its class, then score pairs over the same names. The labels drive the grading, not
  // the report, so a photo the scan dropped still lowers its class's recall.
  const bool verbose = std::getenv("ZANDEL_BENCH_VERBOSE") != nullptr;
  // The labelled name of a scanned path, and whether it is the library's own.
  const auto nameOf = [&](const std::string& path, bool& own) {
    const fs::path file(path);
    const auto inside = [&](const fs::path& root) {
      // Compares the paths as text without touching the disk. A file outside the root gives a path
      // that starts with "..", and an empty result means that no relative path exists.
      const auto relative = file.lexically_relative(root);
      return !relative.empty() && *relative.begin() != "..";
    };
    // Without a backup every path counts as the library's own. With one, a file under the backup
    // folder is named as if it lay in the library: <backup>/originals/a.jpg becomes
    // labelled/originals/a.jpg, with `own` false.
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
      // Backup copies are added too, so one name can stand twice in a group. The loops over
      // members below have to cope with that.
      members[group.id].push_back(relative);
      // Only the library's photo may set the outcome. Its backup copy has the same name here and
      // would otherwise overwrite it.
      if (own) outcomes[relative] = {group.id, group.exact, group.burst, photo.unusable, photo.isScreenshot};
    }
    // Exact groups are left out of the result because a full backup gives each file an identical
    // twin, so they would differ between the two runs that main compares.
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
    // The test looks only at the start of the path and keeps the labels of the labelled folder;
    // rows for other folders of the corpus are passed over.
    if (path.rfind("labelled/", 0) == 0) labels[path] = {kind, source};
  }
  // A name without a label gets the source "?", which matches no labelled source here and so makes
  // a group count as mixed.
  const auto sourceOf = [&](const std::string& path) {
    const auto found = labels.find(path);
    return found == labels.end() ? std::string("?") : found->second.second;
  };

  // `found` is measured against `total` for recall, `clean` against `grouped` for precision, so a
  // variant in no group lowers recall but leaves precision alone.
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
    // Screenshots are graded by their flag alone; the group they may be in plays no part in this
    // class's score.
    if (kind == "screenshot") {
      score.found += outcome.screenshot;
      continue;
    }
    falseScreenshots += outcome.screenshot;
    if (outcome.screenshot && verbose) std::printf("taken for a screenshot: %s\n", path.c_str());
    // These are not variants, so they get no row in the table. They still pass the line above,
    // because a wrong screenshot flag on them counts against the screenshot class.
    if (kind == "original" || kind == "speed") continue;
    if (outcome.group < 0) {
      if (verbose) std::printf("missed (in no group): %s\n", path.c_str());
      continue;
    }
    ++score.grouped;
    // The original is found by name: the source "beach" stands for labelled/originals/beach.jpg.
    // Originals therefore have to keep that folder and extension.
    const std::string original = "labelled/originals/" + source + ".jpg";
    bool withOriginal = false;
    bool withFrame = false;
    bool clean = true;
    for (const auto& other : members[outcome.group]) {
      if (other == original) withOriginal = true;
      // Leaving out `path` keeps a burst frame from counting as its own neighbour. It also leaves
      // out the frame's backup copy, which has the same name, so a frame grouped only with its own
      // copy is not found.
      if (other != path && labels.count(other) != 0 && labels[other].first == "burst" && sourceOf(other) == source) {
        withFrame = true;
      }
      // The photo itself is among the members but shares its own source, so it can't spoil the
      // result.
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
    // Variants in no group left the loop earlier, so the last column counts flagged photos among
    // the grouped ones only.
    score.flagged += outcome.unusable;
  }
  std::printf("\n| Class | Photos | Recall | Precision | Flagged unusable |\n|---|---|---|---|---|\n");
  for (const auto& [kind, score] : scores) {
    if (kind == "original" || kind == "speed") continue;
    const double recall = score.total ? double(score.found) / score.total : 0;
    // Screenshot precision is the share of right flags among those given: 18 found and 2 false
    // give 1 - 2/20 = 0.9. The max keeps the divisor above zero when nothing was flagged, and the
    // result is then 1.
    const double precision = kind == "screenshot"
                                 ? 1.0 - double(falseScreenshots) / std::max(1, score.found + falseScreenshots)
                                 : (score.grouped ? double(score.clean) / score.grouped : 1.0);
    std::printf("| %s | %d | %.3f | %.3f | %d |\n", kind.c_str(), score.total, recall, precision, score.flagged);
  }
  std::printf("\nPhotos of other classes taken for screenshots: %d\n", falseScreenshots);
  // Pairs: a burst's frames are a family of their own (another view than the
  // original), each screenshot its own picture.
  const auto familyOf = [&](const std::string& path) {
    // The source "beach" yields the family "beach" for its original and variants, and
    // "beach/burst" for its burst frames. An unlabelled path is a family of its own.
    const auto found = labels.find(path);
    if (found == labels.end()) return path;
    if (found->second.first == "burst") return found->second.second + "/burst";
    if (found->second.first == "screenshot") return path;
    return found->second.second;
  };
  std::map<std::string, int> families;
  for (const auto& [path, label] : labels) {
    // Only photos with an outcome count here, so an unreadable file doesn't lower pair recall,
    // though it does lower the recall of its class above.
    if (outcomes.count(path) != 0) ++families[familyOf(path)];
  }
  std::vector<std::vector<std::string>> grouped;
  for (const auto& [id, names] : members) {
    std::vector<std::string> group;
    for (const auto& name : names) {
      // The same condition as for `families`, so that the pairs in groups and the pairs per family
      // are counted over the same photos.
      if (labels.count(name) != 0 && outcomes.count(name) != 0) group.push_back(familyOf(name));
    }
    grouped.push_back(std::move(group));
  }
  if (backup.empty()) {  // with a backup, its copies make pairs of their own
    const PairScore pairs = pairScore(grouped, families);
    std::printf(
        "Pairs in one group: %lld, of one picture: %lld; pairs of one picture: %lld; pair precision %.4f, "
        "recall %.4f\n",
        pairs.grouped, pairs.right, pairs.family, pairs.precision(), pairs.recall());
  }
  int bursts = 0;
  for (const auto& group : named) bursts += group.burst;
  std::printf("Similar groups: %zu, of them bursts: %d\n", named.size(), bursts);
  return named;
}

// One cold scan and a cached rescan of `folder`, with this process's peak memory.
void coldScan(const fs::path& folder, const fs::path& data) {
  // Both scans share this store and the thumbnail folder, which makes the second a cached rescan.
  // The caller has to pass an empty data folder for the first to be cold.
  PhotoStore store(data / "engine.sqlite3");
  const fs::path thumbnails = data / "cache" / "thumbnails";
  double cold = 0, warm = 0;
  const ScanReport first = scan(folder, store, thumbnails, cold);
  const double coldGrouping = groupingSeconds;
  // Read before the rescan starts, since the mark can only rise; the rescan's figure in the output
  // line covers both scans.
  const double peak = peakRssMb();
  if (std::getenv("ZANDEL_BENCH_PLAIN_HEAP") == nullptr) zandel::runner::returnFreedMemory();
  const ScanReport second = scan(folder, store, thumbnails, warm);
  // The files per second include the unreadable ones, which the scan also had to open. Group
  // counts come from the rescan, photo and error counts from the cold scan.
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
  // The fixed seed gives the same photos in each run, so times can be compared between builds.
  // Adding or moving a call to random() changes the photos that follow.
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
    f.laplacianVariance = 50 + double(random() % 2000);
    f.hasCameraMetadata = true;
    // Indices 9, 19, 29 and so on become near copies. The features set above are overwritten as
    // well, so a copy also takes over the size and capture time of its source.
    if (i % 10 == 9) {
      // Picks one of up to 50 photos before this one, which are already filled in. For i = 9 the
      // offset is 0 to 7 and the source 1 to 8; for i = 99 the source is 49 to 98. As i is at
      // least 9 here, the modulus is never zero. The source can itself be a near copy.
      f = photos[i - 1 - random() % std::min<std::size_t>(i - 1, 50)].features;
      // Flips two random bits of the hash, or just one when both draws hit the same bit.
      f.perceptualHash ^= (std::uint64_t{1} << (random() % 64)) | (std::uint64_t{1} << (random() % 64));
      // Shifts each level by -3 to +3. The remainder is cast to int before the subtraction so that
      // it can go negative, and the clamp stops 254 + 3 from wrapping round to 1.
      for (auto& v : f.grey16) v = static_cast<std::uint8_t>(std::clamp<int>(v + int(random() % 7) - 3, 0, 255));
      f.deriveRanks();
      continue;
    }
    f.perceptualHash = random();
    // Smooth random pictures: a few random gradients.
    const double a = double(random() % 200) / 100 - 1, b = double(random() % 200) / 100 - 1;
    // A phase from 0 to 6.27, just under a full turn, so the wave starts at a different point in
    // each picture.
    const double c = double(random() % 628) / 100;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        // Subtracting 7.5 centres the gradients on the 16 by 16 grid. Each reaches about 56 at the
        // edge, so with the wave of 30 the sum can leave 0 to 255. The clamp below is needed
        // because converting a double outside the target's range is undefined.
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
  // The clock starts after the photos are built, so only groupPhotos is timed. The peak memory
  // printed below still includes the photos themselves.
  const auto start = std::chrono::steady_clock::now();
  const auto report = groupPhotos(photos, settings);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("| Grouping 100,000 photos' features | %.2f s | %zu groups | peak memory %.0f MiB |\n\n", seconds,
              report.groups.size(), peakRssMb());
}

// --- The blur and screenshot set ---------------------------------------------

struct FlagTruth {
  // One row of the flag set's labels. A `blurred` of '-' means the row has no verdict on blur and
  // is left out of the blur score; `screenshot` has no such third state, and whatever isn't '1'
  // counts as no screenshot.
  std::string kind;
  std::string source;
  char blurred = '-';
  char screenshot = '0';
  bool heldOut = false;
};

// `blur` holds the photo's measured sharpness and serves the verbose messages only; the grading
// uses the flags.
struct FlagOutcome {
  std::int64_t group = -1;
  bool unusable = false;
  bool screenshot = false;
  double blur = 0;
};

// Each add raises exactly one of the four counts, so their sum is the number of photos graded.
// Precision is 1 when nothing was flagged, and recall is 1 when there was nothing to find.
struct Confusion {
  int truePositive = 0, falsePositive = 0, falseNegative = 0, trueNegative = 0;
  void add(bool truth, bool flagged) {
    (truth ? (flagged ? truePositive : falseNegative) : (flagged ? falsePositive : trueNegative))++;
  }
  double precision() const {
    return truePositive + falsePositive ? double(truePositive) / (truePositive + falsePositive) : 1.0;
  }
  double recall() const {
    return truePositive + falseNegative ? double(truePositive) / (truePositive + falseNegative) : 1.0;
  }
};

// Grades the flags of a scan of <corpus>/flags at the default settings: blur
// and screenshot precision and recall (all, tuning part, held-out part), the
// flags per class, re-saved screenshots found beside their originals, and
// groups that mix a screenshot with another picture.
void gradeFlags(const fs::path& corpus, const fs::path& data) {
  const bool verbose = std::getenv("ZANDEL_BENCH_VERBOSE") != nullptr;
  const fs::path root = corpus / "flags";
  std::map<std::string, FlagTruth> truths;
  std::ifstream in(root / "labels.tsv");
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string path, kind, source, blurred, screenshot, split;
    std::getline(fields, path, '\t');
    std::getline(fields, kind, '\t');
    std::getline(fields, source, '\t');
    std::getline(fields, blurred, '\t');
    std::getline(fields, screenshot, '\t');
    std::getline(fields, split, '\t');
    // Missing columns fall back to "not judged" for blur and "no" for screenshot, and a split
    // other than "held" belongs to the tuning part.
    truths[path] = {kind, source, blurred.empty() ? '-' : blurred[0], screenshot.empty() ? '0' : screenshot[0],
                    split == "held"};
  }
  PhotoStore store(data / "flags.sqlite3");
  double seconds = 0;
  const ScanReport report = scan(root, store, data / "cache" / "flag-thumbnails", seconds);
  std::map<std::string, FlagOutcome> outcomes;
  std::map<std::int64_t, std::vector<std::string>> members;
  // Paths in this label file are relative to the flags folder itself, so the outcomes need the
  // same form to be found by name.
  const auto relative = [&](const std::string& path) { return fs::path(path).lexically_relative(root).string(); };
  for (const auto& group : report.grouping.groups) {
    for (const auto& photo : group.photos) {
      outcomes[relative(photo.path)] = {group.id, photo.unusable, photo.isScreenshot, photo.sharpness};
      members[group.id].push_back(relative(photo.path));
    }
  }
  // Has to run after the loop over the groups: try_emplace keeps an entry that is already there,
  // and so the group number survives.
  for (const auto* list : {&report.grouping.screenshots, &report.grouping.unusable, &report.grouping.ungrouped}) {
    for (const auto& photo : *list) {
      // A grouped screenshot is listed twice; its group counts.
      outcomes.try_emplace(relative(photo.path), FlagOutcome{-1, photo.unusable, photo.isScreenshot, photo.sharpness});
    }
  }
  std::printf("\nFlags set: %zu labelled files, %lld photos scanned, %zu unreadable, %.1f s\n", truths.size(),
              (long long)report.totalPhotos, report.decodeErrors.size(), seconds);

  // Each photo is added at index 0 and at either 1 or 2, so the first entry is the sum of the
  // other two.
  Confusion blur[3], shots[3];  // all, tuning part, held-out part
  struct ClassCount {
    int photos = 0, blurredTruth = 0, blurFlags = 0, shotTruth = 0, shotFlags = 0;
  };
  std::map<std::string, ClassCount> classes;
  int copies = 0, copiesFound = 0;
  for (const auto& [path, truth] : truths) {
    const auto found = outcomes.find(path);
    // A labelled file that the scan didn't deliver is named in the output and left out of the
    // counts, unlike in gradeLabelled, where it counts as missed.
    if (found == outcomes.end()) {
      std::printf("not scanned: %s\n", path.c_str());
      continue;
    }
    const FlagOutcome& outcome = found->second;
    ClassCount& count = classes[truth.kind];
    ++count.photos;
    // Raised for photos without a blur verdict too, so the class table can show more flags than
    // blurred photos while the precision above it stays untouched.
    count.blurFlags += outcome.unusable;
    count.shotFlags += outcome.screenshot;
    count.shotTruth += truth.screenshot == '1';
    if (truth.blurred != '-') {
      const bool blurred = truth.blurred == '1';
      count.blurredTruth += blurred;
      for (const int part : {0, truth.heldOut ? 2 : 1}) blur[part].add(blurred, outcome.unusable);
      if (verbose && blurred != outcome.unusable) {
        std::printf("blur %s: %s (%.1f)\n", blurred ? "missed" : "wrongly flagged", path.c_str(), outcome.blur);
      }
    }
    const bool screenshot = truth.screenshot == '1';
    for (const int part : {0, truth.heldOut ? 2 : 1}) shots[part].add(screenshot, outcome.screenshot);
    if (verbose && screenshot != outcome.screenshot) {
      std::printf("screenshot %s: %s\n", screenshot ? "missed" : "wrongly flagged", path.c_str());
    }
    if (truth.kind == "screenshot_copy") {
      ++copies;
      bool beside = false;
      // Without this check, operator[] would add an empty group -1 to `members`.
      if (outcome.group >= 0) {
        for (const auto& other : members[outcome.group]) {
          const auto t = truths.find(other);
          // Only a photo of the kind "screenshot" with the same source counts; a second re-saved
          // copy beside this one is not enough.
          beside = beside || (t != truths.end() && t->second.kind == "screenshot" && t->second.source == truth.source);
        }
      }
      copiesFound += beside;
      if (verbose && !beside) std::printf("copy not grouped with its screenshot: %s\n", path.c_str());
    }
  }
  int mixed = 0, screenshotGroups = 0;
  for (const auto& [id, names] : members) {
    std::set<std::string> sources;
    bool anyShot = false;
    for (const auto& name : names) {
      const auto t = truths.find(name);
      // Unlabelled files are skipped, so they can't turn a group into a mixed one.
      if (t == truths.end()) continue;
      sources.insert(t->second.source);
      anyShot = anyShot || t->second.screenshot == '1';
    }
    screenshotGroups += anyShot;
    // A screenshot and its re-saved copies share a source and give one entry; two or more mean
    // that another picture is in the group.
    if (anyShot && sources.size() > 1) {
      ++mixed;
      if (verbose) {
        std::printf("group mixing a screenshot with another picture:");
        for (const auto& name : names) std::printf(" %s", name.c_str());
        std::printf("\n");
      }
    }
  }
  std::printf("\n| Flag | Part | Positives | Flagged | Precision | Recall |\n|---|---|---|---|---|---|\n");
  // The names follow the index order of `blur` and `shots`.
  const char* parts[3] = {"all", "tuning", "held out"};
  for (int part = 0; part < 3; ++part) {
    const Confusion& c = blur[part];
    std::printf("| blurred | %s | %d | %d | %.3f | %.3f |\n", parts[part], c.truePositive + c.falseNegative,
                c.truePositive + c.falsePositive, c.precision(), c.recall());
  }
  for (int part = 0; part < 3; ++part) {
    const Confusion& c = shots[part];
    std::printf("| screenshot | %s | %d | %d | %.3f | %.3f |\n", parts[part], c.truePositive + c.falseNegative,
                c.truePositive + c.falsePositive, c.precision(), c.recall());
  }
  std::printf(
      "\n| Class | Photos | Blurred | Flagged blurred | Screenshots | Flagged screenshots |\n"
      "|---|---|---|---|---|---|\n");
  for (const auto& [kind, c] : classes) {
    std::printf("| %s | %d | %d | %d | %d | %d |\n", kind.c_str(), c.photos, c.blurredTruth, c.blurFlags, c.shotTruth,
                c.shotFlags);
  }
  std::printf("\nRe-saved screenshots grouped with their original: %d of %d\n", copiesFound, copies);
  // Copies of one picture (one source) in one group, and different pictures
  // apart; per class, the photos that share a group with another photo of
  // their source, and those whose group holds another source.
  std::map<std::string, int> families;
  // The family here is simply the source; burst frames get no family of their own as they do in
  // gradeLabelled.
  for (const auto& [path, truth] : truths) {
    if (outcomes.count(path) != 0) ++families[truth.source];
  }
  std::vector<std::vector<std::string>> grouped;
  std::map<std::string, std::pair<int, int>> withFamily;  // class -> found, mixed
  for (const auto& [id, names] : members) {
    std::vector<std::string> group;
    for (const auto& name : names) {
      const auto t = truths.find(name);
      if (t != truths.end()) group.push_back(t->second.source);
    }
    if (verbose && std::set<std::string>(group.begin(), group.end()).size() > 1) {
      std::printf("group of several pictures:");
      for (const auto& name : names) std::printf(" %s", name.c_str());
      std::printf("\n");
    }
    for (const auto& name : names) {
      const auto t = truths.find(name);
      if (t == truths.end()) continue;
      // The count includes the photo itself, so more than 1 means a copy is beside it. In a group
      // A, A, B both A photos have a copy and B has none, and all three are in a group with
      // another picture.
      const auto same = std::count(group.begin(), group.end(), t->second.source);
      withFamily[t->second.kind].first += same > 1;
      const bool mixedGroup = static_cast<std::size_t>(same) != group.size();
      withFamily[t->second.kind].second += mixedGroup;
      if (verbose && mixedGroup) std::printf("in a group with another picture: %s\n", name.c_str());
    }
    // `group` is emptied by the move, so the loops that count in it have to come first.
    grouped.push_back(std::move(group));
  }
  if (verbose) {
    for (const auto& [path, truth] : truths) {
      // A picture with one scanned photo has no copy to stand beside. The lookup adds a 0 for a
      // source that wasn't scanned, which makes no pairs in the score below.
      if (families[truth.source] < 2) continue;
      const auto found = outcomes.find(path);
      bool beside = false;
      if (found != outcomes.end() && found->second.group >= 0) {
        for (const auto& other : members[found->second.group]) {
          const auto t = truths.find(other);
          beside = beside || (other != path && t != truths.end() && t->second.source == truth.source);
        }
      }
      if (!beside) std::printf("apart from its copies: %s\n", path.c_str());
    }
  }
  if (verbose) {
    // Copies of one picture spread over several groups.
    std::map<std::string, std::map<std::int64_t, std::vector<std::string>>> spread;
    for (const auto& [path, truth] : truths) {
      const auto found = outcomes.find(path);
      if (found != outcomes.end() && found->second.group >= 0)
        spread[truth.source][found->second.group].push_back(path);
    }
    for (const auto& [source, groups] : spread) {
      if (groups.size() < 2) continue;
      std::printf("copies of %s in %zu groups:", source.c_str(), groups.size());
      for (const auto& [id, names] : groups) {
        std::printf(" [");
        for (const auto& name : names) std::printf(" %s", name.c_str());
        std::printf(" ]");
      }
      std::printf("\n");
    }
  }
  const PairScore pairs = pairScore(grouped, families);
  std::printf(
      "Pairs in one group: %lld, of one picture: %lld; pairs of one picture: %lld; pair precision %.4f, "
      "recall %.4f\n",
      pairs.grouped, pairs.right, pairs.family, pairs.precision(), pairs.recall());
  std::printf("\n| Class | Photos | Grouped with a copy | In a group with another picture |\n|---|---|---|---|\n");
  for (const auto& [kind, c] : classes) {
    // Classes without a grouped photo have no entry yet, and the lookup supplies two zeros.
    std::printf("| %s | %d | %d | %d |\n", kind.c_str(), c.photos, withFamily[kind].first, withFamily[kind].second);
  }
  std::printf("Groups holding a screenshot: %d, of them mixing it with another picture: %d\n", screenshotGroups, mixed);
}

// The measures of every photo under `folder`, one tab-separated line each.
void dumpFeatures(const fs::path& folder) {
  // Comes before the first decodePhoto. Unlike the scans, this run decodes the photos directly,
  // without a store or a job.
  startImageLibrary();
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Files whose type isn't recognised are dropped here, which is why the loop below can
    // dereference fileTypeOf without a check.
    if (entry.is_regular_file() && fileTypeOf(entry.path())) files.push_back(entry.path());
  }
  // Directory iteration has no defined order; sorting keeps the lines in the same order between
  // runs, so two outputs can be compared.
  std::sort(files.begin(), files.end());
  std::printf(
      "path\twidth\theight\tcamera\tlaplacianVariance\tfineDetail\tflatShare\tcolourVariety\tedgeShare\t"
      "lineShare\ttextShare\tpanelShare\tsoftware\tscreenSize\ttype\tevidence\tgrainShare\tframed\tcameraSize\tgrey32"
      "\n");
  for (const auto& file : files) {
    const DecodedPhoto decoded = decodePhoto(file, *fileTypeOf(file));
    // Photos that can't be decoded are left out without a message, so the output can have fewer
    // lines than the folder has photos.
    if (decoded.status != DecodeStatus::ok) continue;
    const PhotoFeatures f = measurePhoto(decoded);
    // The fields have to stay in the order of the header above. The line ends in a tab because the
    // last column is printed separately.
    std::printf("%s\t%lld\t%lld\t%d\t%.3f\t%.3f\t%.4f\t%.4f\t%.4f\t%.4f\t%.4f\t%.4f\t%d\t%d\t%d\t%.3f\t%.4f\t%d\t%d\t",
                file.lexically_relative(folder).c_str(), (long long)f.pixelWidth, (long long)f.pixelHeight,
                f.hasCameraMetadata ? 1 : 0, f.laplacianVariance, f.fineDetail, f.flatShare, f.colourVariety,
                f.edgeShare, f.lineShare, f.textShare, f.panelShare, static_cast<int>(f.software),
                isScreenSize(f.pixelWidth, f.pixelHeight) ? 1 : 0, static_cast<int>(*fileTypeOf(file)),
                screenshotEvidence(f, *fileTypeOf(file), file.filename().string()), f.grainShare, f.framed ? 1 : 0,
                isCameraSize(f.pixelWidth, f.pixelHeight) ? 1 : 0);
    // Two hex digits for each level with nothing between them, so the whole small picture fits in
    // one column.
    for (const auto level : f.grey32) std::printf("%02x", level);
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <corpus folder> [cold <folder> | flags | features <folder>]\n", argv[0]);
    return 2;
  }
  // Comes before the bench's folders, stores and scans are set up, so that their memory is already
  // under the policy.
  if (std::getenv("ZANDEL_BENCH_PLAIN_HEAP") == nullptr) zandel::runner::applyMemoryPolicy();
  // Stdout is fully buffered when it goes to a pipe; line buffering lets a parent bench show each
  // result when it is ready. It has to be set before the first output.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const fs::path corpus = fs::absolute(argv[1]);
  // The process number keeps this folder apart from those of the child runs below. Removing it
  // first clears what an earlier process with the same number may have left, so the cold scans
  // start without cached data.
  const fs::path data = fs::temp_directory_path() / ("zandel-bench-" + std::to_string(::getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  // Set before the first store or scan exists, so the engine's data goes to the temporary folder.
  setenv("ZANDEL_ENGINE_DATA_DIR", data.c_str(), 1);
  // The modes need the exact number of arguments; whatever doesn't match falls through to the
  // standard runs.
  if (argc == 4 && std::string(argv[2]) == "cold") {
    coldScan(corpus / argv[3], data);
    // The store lives inside coldScan and is closed by now, so its database isn't removed while
    // open.
    fs::remove_all(data);
    return 0;
  }
  if (argc == 3 && std::string(argv[2]) == "flags") {
    gradeFlags(corpus, data);
    fs::remove_all(data);
    return 0;
  }
  if (argc == 4 && std::string(argv[2]) == "features") {
    dumpFeatures(corpus / argv[3]);
    fs::remove_all(data);
    return 0;
  }
  std::printf("| Measure | Time | Result | Memory |\n|---|---|---|---|\n");
  benchGrouping();
  {
    // One store serves the runs in this block, and each scan of a new folder is cold because its
    // photos aren't in the store yet. The block closes it before the data folder is removed.
    PhotoStore store(data / "engine.sqlite3");
    const fs::path thumbnails = data / "cache" / "thumbnails";
    double cold = 0, warm = 0;
    if (fs::exists(corpus / "many")) {
      const ScanReport many = scan(corpus / "many", store, thumbnails, cold);
      // Taken between the two scans so that the first table row shows the cold scan's peak, not
      // that of the rescan.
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
      // Rebuilds the library's tree: <library>/originals/a.jpg goes to <backup>/originals/a.jpg.
      // gradeLabelled relies on the equal relative paths to fold the copies onto their originals.
      const fs::path target = backup / entry.path().lexically_relative(library);
      if (entry.is_directory()) {
        fs::create_directories(target);
      } else {
        fs::create_directories(target.parent_path());
        // Throws if the target exists, which can't happen here because the data folder was emptied
        // at the start.
        fs::copy_file(entry.path(), target);
      }
    }
    ScanRequest both = defaultSetup(library);
    both.roots.push_back({backup, true});
    double backupSeconds = 0;
    // The library's photos are already in the store, so mainly the backup's copies are new, and
    // the time is not that of a cold scan of both.
    const ScanReport withBackup = scan(both, store, thumbnails, backupSeconds);
    std::printf("\nLabelled corpus with a full backup copy: %lld photos, %zu groups, %.1f s\n",
                (long long)withBackup.totalPhotos, withBackup.grouping.groups.size(), backupSeconds);
    const auto backed = gradeLabelled(corpus, library, backup, withBackup);
    std::vector<NamedGroup> onlyAlone, onlyBacked;
    // Needs both ranges sorted by NamedGroup's own order, which std::set provides. A group that
    // only gained a name counts on both sides: a, b is alone only, and a, b, c is with the backup
    // only.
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
  // Frees the space of the database, thumbnails and backup copy before the scale scans create
  // their own.
  fs::remove_all(data);

  // The scale sets, each cold scan in a process of its own so that its peak
  // memory is its own.
  std::printf("\nScale sets (each in a process of its own):\n\n");
  for (const char* set : {"scale/1x", "scale/2x", "scale/4x", "progressive/360", "large/48", "mixed"}) {
    // The scale sets are optional; one that isn't in the corpus is passed over without a message.
    if (!fs::exists(corpus / set)) continue;
    // The single quotes keep a program or corpus path with spaces together as one shell argument.
    std::string command = "'";
    command += fs::absolute(argv[0]).string();
    command += "' '";
    command += corpus.string();
    command += "' cold ";
    command += set;
    if (FILE* child = popen(command.c_str(), "r")) {
      // A longer line arrives in several pieces, which are printed one after another, so nothing
      // is lost.
      char line[1024];
      while (std::fgets(line, sizeof line, child) != nullptr) std::printf("%s", line);
      // Waits for the child to end, so the next set starts only when this scan is over and the two
      // don't compete for the machine.
      pclose(child);
    }
  }
  return 0;
}
