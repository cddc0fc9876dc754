/*
 * Checks that an EXIF date string becomes a time in seconds, ignoring text after it, and that
 * empty, zeroed, blank, impossible or wrongly punctuated dates give nothing.
 */
#include <gtest/gtest.h>

#include "photo/exif_time.h"

namespace zandel::engine {
namespace {

TEST(ExifTimeTest, ReadsOnlyRealDates) {
  const auto taken = parseExifDateTime("2021:05:01 10:00:00");
  ASSERT_TRUE(taken);
  EXPECT_EQ(*parseExifDateTime("2021:05:01 10:00:07 (2021:05:01 10:00:07, ASCII, 20 components)"), *taken + 7);
  for (const char* bad : {"", "0000:00:00 00:00:00", "    :  :     :  :  ", "2021:13:01 10:00:00", "2021-05-01"}) {
    EXPECT_FALSE(parseExifDateTime(bad)) << bad;
  }
}

}  // namespace
}  // namespace zandel::engine
