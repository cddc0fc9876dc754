/*
 * Carries out copies, comparisons, renames, listings and deletions through Win32 calls and reports
 * their outcome as std::error_code. The steps that open, create, move or delete by path first call
 * refuseLinks, which walks the whole path through firstLinkIn and isLink, and touch the disk only
 * after it passes. New files are created exclusively, written, closed and, if anything failed
 * after creation, deleted again. Windows codes keep the system category while link refusals carry
 * a generic one, and the small predicates further down tell callers which case they have. No state
 * is kept between calls.
 */
#ifdef _WIN32

#include <windows.h>

#include <chrono>
#include <vector>

#include "trash/chunk_reader.h"
#include "trash/file_ops.h"
#include "trash/folder_visit.h"

namespace zandel::engine::trash {
namespace {

// Call this straight after the failing function: the value belongs to the thread, and a further
// Windows call may overwrite it. The system category is what isCrossDevice and isAlreadyExists
// look for when they test raw codes.
std::error_code lastError() { return {static_cast<int>(::GetLastError()), std::system_category()}; }

std::error_code linkOnTheWay() { return std::make_error_code(std::errc::too_many_symbolic_link_levels); }

// A folder where a volume is mounted leads to that volume, not elsewhere on this one: not a link.
bool isVolumeMountPoint(const fs::path& path) {
  std::wstring text = path.wstring();
  // The volume query needs a trailing backslash, so `D:\photos` is asked about as `D:\photos\`.
  if (text.empty() || text.back() != L'\\') text.push_back(L'\\');
  wchar_t volume[64] = {};
  return ::GetVolumeNameForVolumeMountPointW(text.c_str(), volume, 64) != 0;
}

// A reparse point that names another place: a symbolic link, a junction, a
// WSL link. Cloud placeholders (OneDrive) carry reparse points of their own
// and are no links, nor is a folder where a volume is mounted. A reparse
// point without a tag (Wine shows POSIX links so) counts as a link: refusing
// is safe, following is not.
bool isLinkFound(const WIN32_FIND_DATAW& data, const fs::path& path) {
  // This test has to come first: dwReserved0 holds a reparse tag only when the attribute is set.
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
  const DWORD tag = data.dwReserved0;
  if (tag == 0) return true;
  if (!IsReparseTagNameSurrogate(tag)) return false;
  // Junctions and mounted volumes share this one tag, so only the extra volume query can tell them
  // apart. Other name surrogates, such as symbolic links, are links without that query.
  return tag != IO_REPARSE_TAG_MOUNT_POINT || !isVolumeMountPoint(path);
}

bool isLink(const fs::path& path) {
  WIN32_FIND_DATAW data{};
  // The find call describes the entry itself and does not follow it, and it delivers the reparse
  // tag that isLinkFound needs.
  const HANDLE find = ::FindFirstFileW(path.c_str(), &data);
  // A name that is not there counts as no link, which lets the target of a copy or a folder yet to
  // be made pass the check.
  if (find == INVALID_HANDLE_VALUE) return false;
  ::FindClose(find);
  return isLinkFound(data, path);
}

// Windows has no way to open a folder below another without following its
// links, so every step looks first: the gap is what the platform allows.
std::error_code refuseLinks(const fs::path& path) {
  // ".." would climb out of the folder it names.
  for (const fs::path& part : path.lexically_normal()) {
    // Normalising has already folded inner pairs: `a\..\b` arrives as `b` and passes, while `..\b`
    // keeps its first part and is refused.
    if (part == "..") return std::make_error_code(std::errc::invalid_argument);
  }
  return firstLinkIn(path) ? linkOnTheWay() : std::error_code{};
}

// Sole owner of a Windows file handle. Copying is forbidden because two owners would close the
// same handle twice.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE get() const { return handle_; }
  explicit operator bool() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Closes early so that the caller sees an error the destructor would swallow. The member is
  // cleared first, so the destructor does not close the handle again. Call it only while a handle
  // is held.
  std::error_code close() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return ::CloseHandle(handle) ? std::error_code{} : lastError();
  }

 private:
  HANDLE handle_;
};

// 1 MiB: the size of the copy buffer and the upper limit of a single write.
constexpr DWORD kChunk = 1 << 20;

// Repeats short reads until the buffer is full or the file ends. On success, `filled` below the
// buffer size therefore means the end was reached, and 0 means nothing was left.
std::error_code readFull(HANDLE file, std::vector<char>& buffer, DWORD& filled) {
  filled = 0;
  while (filled < buffer.size()) {
    DWORD got = 0;
    if (!::ReadFile(file, buffer.data() + filled, static_cast<DWORD>(buffer.size()) - filled, &got, nullptr)) {
      return lastError();
    }
    if (got == 0) break;
    filled += got;
  }
  return {};
}

// Moves on by what was really written, not by what was asked. Content of 2.5 MiB is offered as 1
// MiB, 1 MiB and 0.5 MiB when each write is taken whole; size 0 writes nothing and succeeds.
std::error_code writeAll(HANDLE file, const char* data, size_t size) {
  while (size > 0) {
    const DWORD piece = size > kChunk ? kChunk : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!::WriteFile(file, data, piece, &written, nullptr)) return lastError();
    data += written;
    size -= written;
  }
  return {};
}

std::error_code copyInto(HANDLE in, HANDLE out, bool durably) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(in, &size)) return lastError();
  // Claiming the room first makes a full volume fail before any byte is written.
  // Filesystems that cannot reserve room (some shares, Wine) still get the copy:
  // the writes and the later comparison catch what goes wrong.
  FILE_ALLOCATION_INFO allocation{};
  allocation.AllocationSize = size;
  if (size.QuadPart > 0 && !::SetFileInformationByHandle(out, FileAllocationInfo, &allocation, sizeof allocation)) {
    // Only a full volume ends the copy here; any other refusal to reserve room is passed over.
    const DWORD code = ::GetLastError();
    if (code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL) return lastError();
  }
  std::vector<char> buffer(kChunk);
  for (;;) {
    DWORD filled = 0;
    if (auto error = readFull(in, buffer, filled)) return error;
    // An empty fill is the only regular way out. A file of 2.5 MiB gives two full buffers, one
    // half full, then this one.
    if (filled == 0) break;
    if (auto error = writeAll(out, buffer.data(), filled)) return error;
  }
  // A file system that keeps no times still takes the copy: the bytes are the photo, and they are compared.
  FILETIME created{}, accessed{}, written{};
  // The times are set after the last write, since a later write would change them again, and
  // before the flush.
  if (::GetFileTime(in, &created, &accessed, &written)) (void)::SetFileTime(out, &created, &accessed, &written);
  if (durably && !::FlushFileBuffers(out)) return lastError();
  return {};
}

std::error_code copyFile(const fs::path& from, const fs::path& to, bool durably) {
  if (auto refused = refuseLinks(from)) return refused;
  if (auto refused = refuseLinks(to)) return refused;
  // Others may read the original meanwhile, but sharing neither writing nor deletion keeps it from
  // changing under the copy. The open fails if somebody already has it open for writing.
  FileHandle in(::CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!in) return lastError();
  // CREATE_NEW refuses an existing target. The early return below then leaves that file alone, and
  // the deletion at the end can only concern a file this call created.
  FileHandle out(::CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out) return lastError();
  std::error_code error = copyInto(in.get(), out.get(), durably);
  // The close runs in either case, but its error counts only when nothing failed earlier, so the
  // first cause is reported. It must also precede the deletion: the handle shares nothing, and an
  // open one would block it.
  if (std::error_code closed = out.close(); !error) error = closed;
  if (error) ::DeleteFileW(to.c_str());
  return error;
}

}  // namespace

std::error_code copyFileDurably(const fs::path& from, const fs::path& to) { return copyFile(from, to, true); }

std::error_code copyFileLazily(const fs::path& from, const fs::path& to) { return copyFile(from, to, false); }

std::error_code writeNewFileDurably(const fs::path& path, std::string_view content) {
  if (auto refused = refuseLinks(path)) return refused;
  FileHandle out(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out) return lastError();
  // Empty content skips the writes and still leaves a new, empty file.
  std::error_code error = writeAll(out.get(), content.data(), content.size());
  if (!error && !::FlushFileBuffers(out.get())) error = lastError();
  if (std::error_code closed = out.close(); !error) error = closed;
  if (error) ::DeleteFileW(path.c_str());
  return error;
}

namespace {

// Lets compareReaders read from an open handle. It only borrows the handle, so the FileHandle it
// came from must outlive it.
class HandleReader final : public ChunkReader {
 public:
  explicit HandleReader(HANDLE file) : file_(file) {}
  std::error_code readChunk(std::vector<char>& buffer, size_t& filled) override {
    DWORD got = 0;
    std::error_code error = readFull(file_, buffer, got);
    filled = got;
    return error;
  }

 private:
  HANDLE file_;
};

}  // namespace

std::error_code compareFileContents(const fs::path& original, const fs::path& copy, bool cutShort, bool& result) {
  // Stays false on each early return, so the result means something only when no error comes back.
  result = false;
  if (auto refused = refuseLinks(original)) return refused;
  if (auto refused = refuseLinks(copy)) return refused;
  FileHandle first(::CreateFileW(original.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!first) return lastError();
  FileHandle second(::CreateFileW(copy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!second) return lastError();
  LARGE_INTEGER a{}, b{};
  if (!::GetFileSizeEx(first.get(), &a) || !::GetFileSizeEx(second.get(), &b)) return lastError();
  HandleReader left(first.get()), right(second.get());
  return compareReaders(a.QuadPart, left, b.QuadPart, right, cutShort, result);
}

std::error_code renameNoReplace(const fs::path& from, const fs::path& to) {
  // Without MOVEFILE_REPLACE_EXISTING an existing target is refused, and
  // without MOVEFILE_COPY_ALLOWED another volume is refused too.
  if (auto refused = refuseLinks(from)) return refused;
  if (auto refused = refuseLinks(to)) return refused;
  if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return lastError();
  return {};
}

std::error_code syncDirectory(const fs::path& folder) { return refuseLinks(folder); }

// Accepts both forms of the error: the raw Windows code as lastError delivers it, and the portable
// condition.
bool isCrossDevice(const std::error_code& error) {
  return (error.category() == std::system_category() && error.value() == ERROR_NOT_SAME_DEVICE) ||
         error == std::errc::cross_device_link;
}

bool isAlreadyExists(const std::error_code& error) {
  return (error.category() == std::system_category() &&
          (error.value() == ERROR_ALREADY_EXISTS || error.value() == ERROR_FILE_EXISTS)) ||
         error == std::errc::file_exists;
}

// Recognises the code that linkOnTheWay makes, so the two must change together.
bool isLinkRefusal(const std::error_code& error) { return error == std::errc::too_many_symbolic_link_levels; }

// Looks from the root outwards and stops at the first link, so nothing is looked up beyond it. For
// `C:\a\b` it checks `C:\a`, then `C:\a\b`; the root itself is not checked, but the last part is.
std::optional<fs::path> firstLinkIn(const fs::path& path) {
  const fs::path normal = path.lexically_normal();
  fs::path reached = normal.root_path();
  for (const fs::path& part : normal.relative_path()) {
    if (part.empty() || part == ".") continue;
    reached /= part;
    if (isLink(reached)) return reached;
  }
  return std::nullopt;
}

std::error_code removeFile(const fs::path& path) {
  if (auto refused = refuseLinks(path)) return refused;
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return lastError();
  // Gives a folder an error of its own instead of the general denial DeleteFileW would answer
  // with.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return std::make_error_code(std::errc::is_a_directory);
  if (!::DeleteFileW(path.c_str())) return lastError();
  return {};
}

std::error_code replaceFile(const fs::path& from, const fs::path& to) {
  if (auto refused = refuseLinks(from)) return refused;
  if (auto refused = refuseLinks(to)) return refused;
  // An existing target is replaced here, unlike in renameNoReplace. Copying is not allowed, so a
  // target on another volume fails with a code isCrossDevice recognises.
  if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return lastError();
  }
  return {};
}

std::error_code readSmallFile(const fs::path& path, std::size_t limit, std::string& content) {
  content.clear();
  if (auto refused = refuseLinks(path)) return refused;
  // The reparse flag opens a link itself, not what it names, should one take the last place after
  // the check.
  FileHandle in(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!in) return lastError();
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(in.get(), &info)) return lastError();
  // Pipes and devices can be opened by name too; only a file on a disk goes on.
  if (::GetFileType(in.get()) != FILE_TYPE_DISK || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::make_error_code(std::errc::invalid_argument);
  }
  // Windows splits the size into two 32-bit halves: high 1 and low 0 make 4294967296 bytes.
  // Widening before the shift keeps the upper half.
  const std::uint64_t size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  if (size > limit) return std::make_error_code(std::errc::file_too_large);
  // One byte more than allowed tells a file that grew since.
  std::vector<char> buffer(limit + 1);
  DWORD filled = 0;
  if (auto error = readFull(in.get(), buffer, filled)) return error;
  // With a limit of 10 the buffer holds 11 bytes: 10 read are accepted, 11 mean the file outgrew
  // the size checked above.
  if (filled > limit) return std::make_error_code(std::errc::file_too_large);
  content.assign(buffer.data(), filled);
  return {};
}

std::error_code listFolder(const fs::path& folder, std::vector<FolderItem>& items) {
  items.clear();
  if (auto refused = refuseLinks(folder)) return refused;
  WIN32_FIND_DATAW data{};
  const HANDLE find = ::FindFirstFileW((folder / L"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return lastError();
  std::error_code error;
  do {
    const std::wstring name = data.cFileName;
    // `continue` still runs the loop condition, so the search moves on to the next entry.
    if (name == L"." || name == L"..") continue;
    FolderItem item{fs::path(name), FolderItem::Kind::file};
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) item.kind = FolderItem::Kind::folder;
    // Comes after the folder test and overrides it, because a junction also carries the directory
    // attribute. A mounted volume remains a folder.
    if (isLinkFound(data, folder / name)) item.kind = FolderItem::Kind::link;
    items.push_back(std::move(item));
  } while (::FindNextFileW(find, &data));
  // The loop ends alike at the last entry and on a failure; only this code tells them apart. It
  // has to be read before FindClose. After a failure `items` keeps what was found so far.
  if (::GetLastError() != ERROR_NO_MORE_FILES) error = lastError();
  ::FindClose(find);
  return error;
}

std::error_code removeEmptyFolder(const fs::path& folder) {
  if (auto refused = refuseLinks(folder)) return refused;
  if (!::RemoveDirectoryW(folder.c_str())) return lastError();
  return {};
}

// Creates the missing folders one by one from the root and accepts those already there, so
// repeating the call does no harm. Folders made before a failure stay.
std::error_code makeFolders(const fs::path& folder) {
  if (auto refused = refuseLinks(folder)) return refused;
  const fs::path normal = folder.lexically_normal();
  fs::path reached = normal.root_path();
  for (const fs::path& part : normal.relative_path()) {
    if (part.empty() || part == ".") continue;
    reached /= part;
    if (::CreateDirectoryW(reached.c_str(), nullptr)) continue;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return lastError();
    // The name exists, but as what is still open: a link may have appeared since the first check,
    // and a file can hold the name as well.
    if (isLink(reached)) return linkOnTheWay();
    const DWORD attributes = ::GetFileAttributesW(reached.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return std::make_error_code(std::errc::not_a_directory);
    }
  }
  return {};
}

bool isPlainFile(const fs::path& path) {
  // Cloud placeholders (OneDrive) carry a reparse point yet are plain files; links and junctions are not.
  std::error_code error;
  // symlink_status gets an error object so that it does not throw; a missing path simply has
  // another type and gives false.
  return !refuseLinks(path) && fs::symlink_status(path, error).type() == fs::file_type::regular;
}

// Gives nothing unless the path is a plain file and both its size and its time can be read, so a
// stamp is never half filled.
std::optional<FileStamp> stampOf(const fs::path& path) {
  if (!isPlainFile(path)) return std::nullopt;
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (error) return std::nullopt;
  const auto time = fs::last_write_time(path, error);
  if (error) return std::nullopt;
  return FileStamp{static_cast<std::int64_t>(size),
                   std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count()};
}

// Tells whether the path is an existing folder. Access rights are not looked at.
bool canChangeFolder(const fs::path& folder) {
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Finds the root of the volume holding the path: `C:\` for `C:\a\b.jpg`, or the mount folder when
// another volume is mounted on the way.
std::optional<fs::path> volumeRootOf(const fs::path& path) {
  wchar_t root[MAX_PATH + 1] = {};
  if (!::GetVolumePathNameW(path.c_str(), root, MAX_PATH + 1)) return std::nullopt;
  return fs::path(root);
}

bool isVolumeMounted(const fs::path& root) {
  std::wstring text = root.wstring();
  if (!text.empty() && text.back() != L'\\') text.push_back(L'\\');
  // Only success matters, so no details are requested. The root must end in a backslash: `D:` is
  // asked about as `D:\`.
  return ::GetVolumeInformationW(text.c_str(), nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0) != 0;
}

// Windows opens no folder below another without following its links: every step looks first, from the root.
FolderVisit::FolderVisit() = default;
FolderVisit::~FolderVisit() = default;

}  // namespace zandel::engine::trash

#endif  // _WIN32
