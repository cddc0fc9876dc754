/*
 * Lets eight threads write one thumbnail at the same moment, then tries two destinations that
 * cannot work. The surviving file must decode, and no temporary file may remain.
 */
#include "photo/thumbnail_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "photo/photo_decoder.h"

namespace zandel::engine {
namespace {

TEST(ThumbnailWriterTest, ThumbnailWritesNeverShareOrLeaveTheirTemporaryFile) {
  const auto folder = std::filesystem::temp_directory_path() / ("zandel-thumbs-" + std::to_string(::getpid()));
  // Clears what an earlier run with the same process id may have left.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "taken.jpg");  // a folder where a thumbnail should go
  RgbImage image;
  image.width = 64;
  image.height = 48;
  image.pixels.assign(64 * 48 * 3, 128);
  // Two scans writing one thumbnail at once both finish with a whole file.
  std::vector<std::thread> writers;
  std::atomic<int> written{0};
  for (int i = 0; i < 8; ++i) {
    writers.emplace_back([&] { written += writeThumbnail(image, folder / "1.jpg") ? 1 : 0; });
  }
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(written.load(), 8);
  EXPECT_EQ(decodePhoto(folder / "1.jpg", FileType::jpeg).status, DecodeStatus::ok);
  // The destination is an existing folder, which a file cannot replace; the next one lies in a
  // folder that does not exist.
  EXPECT_FALSE(writeThumbnail(image, folder / "taken.jpg"));
  EXPECT_FALSE(writeThumbnail(image, folder / "missing" / "2.jpg"));
  // Runs after the failed writes so that their leftovers would be found too.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    EXPECT_NE(entry.path().extension(), ".part") << entry.path();
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zandel::engine
