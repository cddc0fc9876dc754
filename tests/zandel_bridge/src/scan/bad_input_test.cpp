/*
 * Fills a scan root with one good photo and many kinds of broken or misleading files, runs a whole
 * scan over it and checks the report. Small helpers write raw bytes and build a PNG with valid
 * checksums but false dimensions. One file is deleted from the progress callback, so it disappears
 * while the scan is under way.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <fstream>

#include "zandel_bridge/src/scan/scan_test_fixture.h"

namespace zandel::testing {
namespace {

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// CRC-32 as PNG uses it, one bit at a time. The subtraction gives all ones when the low bit is set
// and zero otherwise, so the polynomial is applied without a branch.
std::uint32_t crc32Of(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A PNG whose header claims `width` x `height` pixels over almost no data:
// what a decompression bomb looks like before it is decoded.
std::string claimedHugePng(std::uint32_t width, std::uint32_t height) {
  // PNG stores numbers with the high byte first: 60000 is 0xEA60 and becomes 00 00 EA 60.
  const auto be32 = [](std::uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  // The length counts the data alone, while the checksum covers the type and the data.
  const auto chunk = [&](const std::string& type, const std::string& data) {
    const std::string body = type + data;
    return be32(static_cast<std::uint32_t>(data.size())) + body + be32(crc32Of(body));
  };
  // Eight bits per channel in RGB, so 60000 x 60000 pixels would need 10.8 billion bytes once
  // decoded.
  const std::string header = be32(width) + be32(height) + std::string{8, 2, 0, 0, 0};
  // The explicit lengths matter for the data chunk: it contains zero bytes, and a plain C string
  // would end after three.
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
         chunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + chunk("IEND", "");
}

// Each kind of bad input becomes a decode error entry (or a skip) and the scan
// still delivers its summary with the good photo in it.
TEST_F(ScanTest, BadInputNeverFailsTheScan) {
  saveImage(syntheticPhoto(1), root() / "good.jpg");
  writeBytes(root() / "empty.jpg", "");
  const std::string jpeg = readBytes(root() / "good.jpg");
  writeBytes(root() / "truncated.jpg", jpeg.substr(0, jpeg.size() / 3));
  writeBytes(root() / "text.jpg", "this is not a photo at all");
  writeBytes(root() / "bomb.png", claimedHugePng(60000, 60000));
  writeBytes(root() / "svg.png", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>");
  // Written under a .png name and renamed afterwards, so the extension no longer tells the real
  // format.
  saveImage(syntheticPhoto(2), root() / "really-a-png.jpg.tmp.png");
  std::filesystem::rename(root() / "really-a-png.jpg.tmp.png", root() / "really-a-png.jpg");
  writeBytes(root() / "name-\xFF\xFE.jpg", jpeg);
  writeBytes(root() / "vanishing.jpg", jpeg + " ");  // differs from good.jpg
  std::filesystem::create_directories(root() / "loop");
  std::filesystem::create_directory_symlink(root(), root() / "loop" / "back-to-root");

  auto withMissingRoot = request();
  withMissingRoot.roots.push_back({root() / "does-not-exist", false});
  bool removed = false;
  const auto report = scan(withMissingRoot, [&](const engine::ScanProgress& progress) {
    // Waits for the analyzing phase so that the file is still there when the scan starts; the flag
    // makes the removal happen once.
    if (!removed && std::string(progress.phase) == "analyzing") {
      removed = std::filesystem::remove(root() / "vanishing.jpg");
    }
    return true;
  });
  ASSERT_TRUE(report);
  EXPECT_TRUE(removed);

  std::map<std::string, std::string> errors;
  for (const auto& problem : report->decodeErrors) {
    EXPECT_FALSE(problem.message.empty());
    errors[std::filesystem::path(problem.path).filename().string()] = problem.message;
  }
  for (const char* name :
       {"empty.jpg", "truncated.jpg", "text.jpg", "bomb.png", "svg.png", "vanishing.jpg", "back-to-root"}) {
    EXPECT_EQ(errors.count(name), 1u) << name;
  }
  EXPECT_NE(errors["bomb.png"].find("too large"), std::string::npos) << errors["bomb.png"];
  // FF and FE cannot occur in UTF-8. Each is reported as the replacement character U+FFFD, which
  // is EF BF BD in UTF-8.
  EXPECT_EQ(errors["name-\xEF\xBF\xBD\xEF\xBF\xBD.jpg"], "The file name is not valid UTF-8");
  // The seven names above plus the invalid file name make eight, so the missing root adds no entry
  // here.
  EXPECT_EQ(report->decodeErrors.size(), 8u) << "the loop's link is listed, never followed";

  EXPECT_TRUE(find(*report, "good.jpg"));
  EXPECT_TRUE(find(*report, "really-a-png.jpg")) << "a photo under the wrong extension is still read";
  EXPECT_EQ(report->totalPhotos, 2) << "every file found once despite the loop";
}

}  // namespace
}  // namespace zandel::testing
