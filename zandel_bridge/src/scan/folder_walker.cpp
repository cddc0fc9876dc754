#include "scan/folder_walker.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace zandel::engine {

namespace {

bool hidden(const std::filesystem::path& name) {
  const auto text = name.native();
  return !text.empty() && text[0] == '.';
}

bool isCloudOnly(const std::filesystem::path& path) {
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_RECALL_ON_DATA_ACCESS | FILE_ATTRIBUTE_OFFLINE)) != 0;
#else
  (void)path;
  return false;
#endif
}

std::int64_t modifiedNanoseconds(const std::filesystem::directory_entry& entry, std::error_code& ec) {
  const auto time = entry.last_write_time(ec);
  if (ec) return 0;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

class Walker {
 public:
  Walker(const WalkOptions& options, const std::atomic<bool>& cancelled,
         const std::function<void(std::size_t)>& onFound)
      : options_(options), cancelled_(cancelled), onFound_(onFound) {
    for (const auto& folder : options.excludedFolders) {
      std::error_code ec;
      auto canonical = std::filesystem::weakly_canonical(folder, ec);
      if (!ec) excluded_.insert(canonical);
    }
  }

  void walkRoot(const std::filesystem::path& root, std::size_t rootIndex) {
    std::vector<std::filesystem::path> pending{root};
    while (!pending.empty() && !cancelled_.load(std::memory_order_relaxed)) {
      const std::filesystem::path folder = std::move(pending.back());
      pending.pop_back();
      std::error_code ec;
      const auto canonical = std::filesystem::canonical(folder, ec);
      if (ec || excluded_.count(canonical) != 0 || !visited_.insert(canonical).second) continue;
      std::filesystem::directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied, ec);
      if (ec) continue;
      std::vector<std::filesystem::path> subfolders;
      for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const auto& entry = *it;
        if (hidden(entry.path().filename())) continue;
        std::error_code statError;
        if (entry.is_directory(statError)) {
          if (options_.includeSubfolders) subfolders.push_back(entry.path());
          continue;
        }
        if (!entry.is_regular_file(statError)) continue;
        const auto type = fileTypeOf(entry.path());
        if (!type || (options_.typeEnabled && !options_.typeEnabled(*type))) continue;
        FoundFile file;
        file.nativePath = entry.path().native();
        file.root = rootIndex;
        file.type = *type;
        const auto size = entry.file_size(statError);
        file.sizeBytes = statError ? 0 : static_cast<std::int64_t>(size);
        file.modifiedNs = modifiedNanoseconds(entry, statError);
        file.cloudOnly = isCloudOnly(entry.path());
        found_.push_back(std::move(file));
        if (onFound_) onFound_(found_.size());
      }
      // Depth first, in name order, so photos of one folder stay together.
      std::sort(subfolders.begin(), subfolders.end(), std::greater<>());
      for (auto& subfolder : subfolders) pending.push_back(std::move(subfolder));
    }
  }

  std::vector<FoundFile> take() { return std::move(found_); }

 private:
  const WalkOptions& options_;
  const std::atomic<bool>& cancelled_;
  const std::function<void(std::size_t)>& onFound_;
  std::set<std::filesystem::path> excluded_;
  std::set<std::filesystem::path> visited_;
  std::vector<FoundFile> found_;
};

}  // namespace

std::vector<FoundFile> walkRoots(const std::vector<std::filesystem::path>& roots, const WalkOptions& options,
                                 const std::atomic<bool>& cancelled,
                                 const std::function<void(std::size_t found)>& onFound) {
  Walker walker(options, cancelled, onFound);
  for (std::size_t i = 0; i < roots.size(); ++i) walker.walkRoot(roots[i], i);
  return walker.take();
}

}  // namespace zandel::engine
