// The engine's Windows file operations under Wine: durable copies, refusing
// to replace, and the name a restore takes when the old one is occupied.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>

#include "trash/file_ops.h"

namespace zandel::engine::trash {
namespace {

namespace fs = std::filesystem;

class WindowsFileOpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("zandel_win32_" + randomHexId());
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path folder_;
};

TEST_F(WindowsFileOpsTest, ADurableCopyMatchesAndARenameNeverReplaces) {
  const fs::path original = folder_ / L"caf\u00e9.jpg";
  ASSERT_FALSE(writeNewFileDurably(original, std::string(3 * 1024 * 1024 + 7, 'x')));
  EXPECT_TRUE(isPlainFile(original));
  EXPECT_TRUE(writeNewFileDurably(original, "again")) << "an existing file is never overwritten";

  const fs::path copy = folder_ / "copy.jpg";
  const std::error_code copied = copyFileDurably(original, copy);
  ASSERT_FALSE(copied) << copied.value() << " " << copied.message();
  bool same = false;
  ASSERT_FALSE(compareFiles(original, copy, same));
  EXPECT_TRUE(same);

  const std::error_code refused = renameNoReplace(copy, original);
  EXPECT_TRUE(refused);
  EXPECT_TRUE(isAlreadyExists(refused));
  EXPECT_TRUE(fs::exists(copy));
  EXPECT_EQ(firstFreeName(original).filename().wstring(), L"caf\u00e9 (2).jpg");
}

}  // namespace
}  // namespace zandel::engine::trash

#endif
