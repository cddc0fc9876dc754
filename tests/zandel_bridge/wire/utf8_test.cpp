/*
 * Runs a table of byte strings through the UTF-8 check and the repair, and requires that whatever
 * the repair returns passes the check.
 */
#include <gtest/gtest.h>

#include "wire/utf8.h"

namespace zandel {
namespace {

TEST(Utf8Test, RejectsAndRepairsMalformedSequences) {
  struct Case {
    std::string text;
    bool valid;
    std::string repaired;
  };
  // Each byte that can't be used gets its own EF BF BD (U+FFFD): the cut-off E2 82 becomes two of
  // them, not one.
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

}  // namespace
}  // namespace zandel
