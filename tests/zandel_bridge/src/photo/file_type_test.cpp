/*
 * Checks that a path's extension decides its type whatever the letter case, and that an unknown
 * extension or none gives no type.
 */
#include <gtest/gtest.h>

#include "photo/file_type.h"

namespace zandel::engine {
namespace {

TEST(FileTypeTest, TellsTypesByExtensionInAnyCase) {
  EXPECT_EQ(fileTypeOf("a/b.JPG"), FileType::jpeg);
  EXPECT_EQ(fileTypeOf("x.heif"), FileType::heic);
  EXPECT_EQ(fileTypeOf("x.Cr3"), FileType::raw);
  EXPECT_EQ(fileTypeOf("x.tiff"), FileType::tiff);
  EXPECT_FALSE(fileTypeOf("x.txt"));
  EXPECT_FALSE(fileTypeOf("jpg"));
}

}  // namespace
}  // namespace zandel::engine
