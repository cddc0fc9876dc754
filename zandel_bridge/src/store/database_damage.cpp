#include "store/database_damage.h"

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "text/path_text.h"
#include "trash/file_ops.h"

namespace zandel::engine {
namespace {

namespace fs = std::filesystem;

fs::path withSuffix(const fs::path& file, const std::string& suffix) {
  fs::path result = file;
  result += suffix;
  return result;
}

bool somethingAt(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path, ignored));
}

// SQLite trusts the page count in the header over the file's length; a file
// cut short is then unreadable from its first page. Telling it the pages
// that are there lets the rows before the cut be read.
void matchHeaderToLength(const fs::path& copy) {
  std::error_code error;
  const auto length = fs::file_size(copy, error);
  if (error) return;
  std::fstream file(copy, std::ios::in | std::ios::out | std::ios::binary);
  std::array<unsigned char, 100> header{};
  if (!file.read(reinterpret_cast<char*>(header.data()), header.size())) return;
  if (std::memcmp(header.data(), "SQLite format 3", 16) != 0) return;
  std::uint32_t pageSize = (header[16] << 8) | header[17];
  if (pageSize == 1) pageSize = 65536;
  if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return;
  const auto pages = static_cast<std::uint32_t>(length / pageSize);
  const std::uint32_t stated = (std::uint32_t{header[28]} << 24) | (header[29] << 16) | (header[30] << 8) | header[31];
  if (pages == 0 || stated <= pages) return;
  const unsigned char count[4] = {static_cast<unsigned char>(pages >> 24), static_cast<unsigned char>(pages >> 16),
                                  static_cast<unsigned char>(pages >> 8), static_cast<unsigned char>(pages)};
  file.seekp(28);
  file.write(reinterpret_cast<const char*>(count), 4);
}

}  // namespace

bool isDamageCode(int code) {
  const int primary = code & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || code == SQLITE_CANTOPEN_SYMLINK;
}

std::optional<std::string> damageOf(sqlite3* db) {
  sqlite3_stmt* raw = nullptr;
  const int prepared = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &raw, nullptr);
  if (prepared != SQLITE_OK) {
    sqlite3_finalize(raw);
    if (isDamageCode(prepared) || isDamageCode(sqlite3_extended_errcode(db))) return std::string(sqlite3_errmsg(db));
    return std::nullopt;  // not a verdict on the file
  }
  std::string findings;
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    const std::string line = text ? text : "";
    if (line == "ok") continue;
    if (!findings.empty()) findings += "; ";
    findings += line;
    if (findings.size() > 300) break;
  }
  const bool damagedStep = step != SQLITE_DONE && step != SQLITE_ROW && isDamageCode(step);
  std::string message = damagedStep ? sqlite3_errmsg(db) : "";
  sqlite3_finalize(raw);
  if (damagedStep) return message;
  if (!findings.empty()) return findings;
  return std::nullopt;
}

trash::Fallible<fs::path> keepAside(const fs::path& file) {
  using Result = trash::Fallible<fs::path>;
  fs::path bad = withSuffix(file, ".bad");
  for (int n = 2; somethingAt(bad) || somethingAt(withSuffix(bad, "-wal")); ++n) {
    bad = withSuffix(file, ".bad." + std::to_string(n));
  }
  std::error_code error;
  fs::rename(file, bad, error);
  if (error) return Result::failure("cannot keep " + utf8Of(file) + " aside: " + error.message());
  // The log holds the newest changes of the kept file; left in place it would be applied to the new one.
  const fs::path wal = withSuffix(file, "-wal");
  if (somethingAt(wal)) {
    fs::rename(wal, withSuffix(bad, "-wal"), error);
    if (error) {
      fs::remove(wal, error);
      if (error) return Result::failure("cannot move " + utf8Of(wal) + " aside: " + error.message());
    }
  }
  // Shared memory is rebuilt by the next opening from the files beside it; a stale one names no row.
  fs::remove(withSuffix(file, "-shm"), error);
  return bad;
}

SalvageCopy::SalvageCopy(const fs::path& keptAside) : copy_(withSuffix(keptAside, ".salvage")) {
  std::error_code error;
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(withSuffix(copy_, suffix), error);
  // Read through no link: a link kept aside in the file's place leads to no file of ours.
  if (trash::copyFileDurably(keptAside, copy_)) return;
  if (somethingAt(withSuffix(keptAside, "-wal"))) {
    // Without its log the copy is read as far as the file itself goes.
    (void)trash::copyFileDurably(withSuffix(keptAside, "-wal"), withSuffix(copy_, "-wal"));
  }
  matchHeaderToLength(copy_);
  if (sqlite3_open_v2(utf8Of(copy_).c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

SalvageCopy::~SalvageCopy() {
  sqlite3_close(db_);
  // A copy left behind is removed before the next salvage makes one.
  std::error_code ignored;
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(withSuffix(copy_, suffix), ignored);
}

std::size_t SalvageCopy::readRows(const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
  if (!db_) return 0;
  sqlite3_stmt* raw = nullptr;
  std::size_t read = 0;
  if (sqlite3_prepare_v2(db_, sql, -1, &raw, nullptr) == SQLITE_OK) {
    while (sqlite3_step(raw) == SQLITE_ROW) {
      try {
        row(raw);
        ++read;
      } catch (...) {
        // One row that makes no sense is skipped; the rest may.
      }
    }
  }
  sqlite3_finalize(raw);
  return read;
}

}  // namespace zandel::engine
