#include "scan/folder_walker.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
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

// A link: on Windows a reparse point that names another place (a symbolic
// link, a junction), as the trash's file steps tell it. Cloud placeholders
// carry reparse points of their own and are no links, nor is a folder where a
// volume is mounted.
bool isLink(const std::filesystem::directory_entry& entry) {
  std::error_code ec;
  if (entry.is_symlink(ec)) return true;
#ifdef _WIN32
  WIN32_FIND_DATAW data{};
  const HANDLE find = FindFirstFileW(entry.path().c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
  const DWORD tag = data.dwReserved0;
  if (tag == 0) return true;
  if (!IsReparseTagNameSurrogate(tag)) return false;
  if (tag != IO_REPARSE_TAG_MOUNT_POINT) return true;
  std::wstring folder = entry.path().wstring();
  if (folder.empty() || folder.back() != L'\\') folder.push_back(L'\\');
  wchar_t volume[64] = {};
  return GetVolumeNameForVolumeMountPointW(folder.c_str(), volume, 64) == 0;
#else
  return false;
#endif
}

// One file's identity, so a file reached under several names counts once.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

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
    // The root's real path: every path below it then names its file without a link on the way.
    std::error_code rootError;
    std::filesystem::path real = std::filesystem::canonical(root, rootError);
    if (rootError) return;
    std::vector<std::filesystem::path> pending{std::move(real)};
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
        if (isLink(entry)) {
          noteLink(entry);
          continue;
        }
        if (entry.is_directory(statError)) {
          if (options_.includeSubfolders) subfolders.push_back(entry.path());
          continue;
        }
        if (!entry.is_regular_file(statError)) continue;
        const auto type = fileTypeOf(entry.path());
        if (!type || !options_.fileTypes.contains(*type)) continue;
        FoundFile file;
        if (!describe(entry, file)) continue;
        file.nativePath = entry.path().native();
        file.root = rootIndex;
        file.type = *type;
        file.cloudOnly = isCloudOnly(entry.path());
        found_.files.push_back(std::move(file));
        if (onFound_) onFound_(found_.files.size());
      }
      // Depth first, in name order, so photos of one folder stay together.
      std::sort(subfolders.begin(), subfolders.end(), std::greater<>());
      for (auto& subfolder : subfolders) pending.push_back(std::move(subfolder));
    }
  }

  WalkResult take() { return std::move(found_); }

 private:
  // A link where a photo or a folder to scan could be is listed; other links
  // (to documents, say) mean nothing to the person.
  void noteLink(const std::filesystem::directory_entry& entry) {
    std::error_code ec;
    const auto type = fileTypeOf(entry.path());
    const bool photo = type && options_.fileTypes.contains(*type);
    const bool folder = options_.includeSubfolders && std::filesystem::is_directory(entry.path(), ec);
    if (photo || folder) found_.links.push_back(entry.path());
  }

  // Size and modification time of a plain file; false when it was met before
  // under another name, or cannot be read.
  bool describe(const std::filesystem::directory_entry& entry, FoundFile& file) {
#ifdef _WIN32
    std::error_code ec;
    const auto size = entry.file_size(ec);
    file.sizeBytes = ec ? 0 : static_cast<std::int64_t>(size);
    const auto time = entry.last_write_time(ec);
    file.modifiedNs = ec ? 0 : std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    return true;
#else
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (info.st_nlink > 1 &&
        !seenFiles_.insert({static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)}).second) {
      return false;
    }
    file.sizeBytes = static_cast<std::int64_t>(info.st_size);
    // On the standard library's file clock, as everything else in the engine reads modification times.
    const auto modified = std::chrono::sys_seconds(std::chrono::seconds(info.st_mtim.tv_sec)) +
                          std::chrono::nanoseconds(info.st_mtim.tv_nsec);
    file.modifiedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::file_clock::from_sys(modified).time_since_epoch())
                          .count();
    return true;
#endif
  }

  const WalkOptions& options_;
  const std::atomic<bool>& cancelled_;
  const std::function<void(std::size_t)>& onFound_;
  std::set<std::filesystem::path> excluded_;
  std::set<std::filesystem::path> visited_;
  std::set<FileIdentity> seenFiles_;
  WalkResult found_;
};

}  // namespace

WalkResult walkRoots(const std::vector<std::filesystem::path>& roots, const WalkOptions& options,
                     const std::atomic<bool>& cancelled, const std::function<void(std::size_t found)>& onFound) {
  Walker walker(options, cancelled, onFound);
  for (std::size_t i = 0; i < roots.size(); ++i) walker.walkRoot(roots[i], i);
  return walker.take();
}

}  // namespace zandel::engine
