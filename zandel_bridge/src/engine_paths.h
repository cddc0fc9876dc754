// Where the engine keeps its own files: the per-user application-data folder.
#pragma once

#include <filesystem>

namespace zandel::engine {

// Set to a folder to make the engine keep its data there (tests, portable runs).
inline constexpr const char* kEngineDataDirVariable = "ZANDEL_ENGINE_DATA_DIR";

// The engine's data folder, created when missing: the override above when set;
// otherwise %APPDATA%\Zandel\engine on Windows and $XDG_DATA_HOME/zandel/engine
// (or ~/.local/share/zandel/engine) elsewhere, as its real path (links
// resolved). Read afresh on every call, so a changed override takes effect at
// once. Throws std::runtime_error when no folder can be determined or created.
std::filesystem::path engineDataDir();

// Disposable files (thumbnails) below the data folder, created when missing.
std::filesystem::path engineCacheDir();

// The engine's SQLite database (decisions and measured features).
std::filesystem::path engineDatabasePath();

}  // namespace zandel::engine
