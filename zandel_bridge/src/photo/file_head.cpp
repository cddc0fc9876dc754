#include "photo/file_head.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace zandel::engine {

FileHead::FileHead(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::array<char, 12> head{};
  file.read(head.data(), static_cast<std::streamsize>(head.size()));
  head_.assign(head.data(), static_cast<std::size_t>(std::max<std::streamsize>(0, file.gcount())));
  if (!at(0, "\xFF\xD8")) return;
  // A small JPEG without a start-of-scan marker has no picture to decode:
  // libjpeg stops at its header. Noise named ".jpg" is told apart this way.
  constexpr std::streamoff kSmall = 64 * 1024;
  file.clear();
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  if (size < 0 || size > kSmall) return;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  file.seekg(0);
  file.read(bytes.data(), static_cast<std::streamsize>(size));
  jpegWithoutScan_ = file.gcount() == size && bytes.find("\xFF\xDA") == std::string::npos;
}

bool FileHead::mayBeImage() const {
  using namespace std::string_view_literals;
  return at(0, "\xFF\xD8"sv) || at(0, "\x89PNG\r\n\x1A\n"sv) || (at(0, "RIFF"sv) && at(8, "WEBP"sv)) ||
         at(0, "II*\0"sv) || at(0, "MM\0*"sv) || at(0, "II+\0"sv) || at(0, "MM\0+"sv) || at(4, "ftyp"sv) ||
         at(0, "BM"sv);
}

}  // namespace zandel::engine
