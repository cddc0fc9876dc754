/*
 * Picks the engine's data folder from environment variables, creates it and resolves its links;
 * the cache folder and the database path build on that result. Asking for the database path
 * therefore creates the data folder too, but not the database file.
 */
#include "engine_paths.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace zandel::engine {

namespace {

std::filesystem::path fromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable and an empty one both give an empty path, which callers take as "try the
  // next source".
  if (value == nullptr || *value == '\0') return {};
#ifdef _WIN32
  // Environment values are in the active code page; let the library convert.
  return std::filesystem::path(std::string(value));
#else
  return std::filesystem::path(value);
#endif
}

std::filesystem::path defaultDataDir() {
#ifdef _WIN32
  const auto appData = fromEnvironment("APPDATA");
  if (appData.empty()) return {};
  return appData / "Zandel" / "engine";
#else
  auto base = fromEnvironment("XDG_DATA_HOME");
  // A relative base would shift with the working directory, so it is passed over like an unset
  // one. With HOME=/home/u the result is then /home/u/.local/share/zandel/engine.
  if (base.empty() || base.is_relative()) {
    const auto home = fromEnvironment("HOME");
    if (home.empty()) return {};
    base = home / ".local" / "share";
  }
  return base / "zandel" / "engine";
#endif
}

std::filesystem::path ensureFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder, ec)) {
    throw std::runtime_error("Cannot create the engine folder " + folder.string() + ": " + ec.message());
  }
  // Its real place, without links: the trash's steps never follow one (trash/file_ops.h).
  auto real = std::filesystem::canonical(folder, ec);
  // If the links cannot be resolved, the folder is still usable under the path it was given.
  return ec ? folder : real;
}

}  // namespace

std::filesystem::path engineDataDir() {
  auto folder = fromEnvironment(kEngineDataDirVariable);
  if (folder.empty()) folder = defaultDataDir();
  if (folder.empty()) throw std::runtime_error("No per-user application-data folder is known");
  return ensureFolder(folder);
}

std::filesystem::path engineCacheDir() { return ensureFolder(engineDataDir() / "cache"); }

std::filesystem::path engineDatabasePath() { return engineDataDir() / "engine.sqlite3"; }

}  // namespace zandel::engine
