/*
 * Maps a path's extension to a file type by lowercasing it and looking it up in a fixed table.
 * Only the name is used and the file is never opened, so a wrongly named file gets the type its
 * name claims.
 */
#include "photo/file_type.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace zandel::engine {

namespace {

// Names are lowercase and without the dot, as the lookup compares them after folding. The array's
// size is written out, so it must grow with each added entry.
constexpr std::array<std::pair<std::string_view, FileType>, 44> kExtensions{{
    {"jpg", FileType::jpeg}, {"jpeg", FileType::jpeg}, {"jpe", FileType::jpeg},  {"jfif", FileType::jpeg},
    {"png", FileType::png},  {"heic", FileType::heic}, {"heif", FileType::heic}, {"hif", FileType::heic},
    {"tif", FileType::tiff}, {"tiff", FileType::tiff}, {"webp", FileType::webp}, {"bmp", FileType::bmp},
    {"dib", FileType::bmp},  {"dng", FileType::raw},   {"cr2", FileType::raw},   {"cr3", FileType::raw},
    {"crw", FileType::raw},  {"nef", FileType::raw},   {"nrw", FileType::raw},   {"arw", FileType::raw},
    {"srf", FileType::raw},  {"sr2", FileType::raw},   {"raf", FileType::raw},   {"orf", FileType::raw},
    {"rw2", FileType::raw},  {"rwl", FileType::raw},   {"pef", FileType::raw},   {"srw", FileType::raw},
    {"x3f", FileType::raw},  {"3fr", FileType::raw},   {"fff", FileType::raw},   {"iiq", FileType::raw},
    {"mef", FileType::raw},  {"mos", FileType::raw},   {"erf", FileType::raw},   {"kdc", FileType::raw},
    {"dcr", FileType::raw},  {"mrw", FileType::raw},   {"raw", FileType::raw},   {"k25", FileType::raw},
    {"ari", FileType::raw},  {"cap", FileType::raw},   {"gpr", FileType::raw},   {"rwz", FileType::raw},
}};

}  // namespace

std::optional<FileType> fileTypeOf(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  // The size includes the dot, so one to five letters pass. No extension, or a lone dot, stops
  // here, before the erase below.
  if (extension.size() < 2 || extension.size() > 6) return std::nullopt;
  extension.erase(0, 1);
  // Folds only A to Z, so the result does not depend on the process's locale, and other bytes stay
  // as they are.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  for (const auto& [name, type] : kExtensions) {
    if (name == extension) return type;
  }
  return std::nullopt;
}

}  // namespace zandel::engine
