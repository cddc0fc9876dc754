#include <gtest/gtest.h>

#include "photo/exif_time.h"
#include "photo/file_type.h"
#include "wire/utf8.h"

namespace zandel::engine {
namespace {

TEST(Utf8Test, RejectsAndRepairsMalformedSequences) {
  struct Case {
    std::string text;
    bool valid;
    std::string repaired;
  };
  const Case cases[] = {
      {"plain", true, "plain"},
      {"caf\xC3\xA9 \xF0\x9F\x93\xB7", true, "caf\xC3\xA9 \xF0\x9F\x93\xB7"},
      {"a\xFF"
       "b",
       false,
       "a\xEF\xBF\xBD"
       "b"},
      {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
      {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"end\xE2\x82", false, "end\xEF\xBF\xBD\xEF\xBF\xBD"},            // cut short
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isValidUtf8(c.text), c.valid) << c.text;
    EXPECT_EQ(toValidUtf8(c.text), c.repaired) << c.text;
    EXPECT_TRUE(isValidUtf8(toValidUtf8(c.text)));
  }
}

TEST(ExifTimeTest, ReadsOnlyRealDates) {
  const auto taken = parseExifDateTime("2021:05:01 10:00:00");
  ASSERT_TRUE(taken);
  EXPECT_EQ(*parseExifDateTime("2021:05:01 10:00:07 (2021:05:01 10:00:07, ASCII, 20 components)"), *taken + 7);
  for (const char* bad : {"", "0000:00:00 00:00:00", "    :  :     :  :  ", "2021:13:01 10:00:00", "2021-05-01"}) {
    EXPECT_FALSE(parseExifDateTime(bad)) << bad;
  }
}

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
