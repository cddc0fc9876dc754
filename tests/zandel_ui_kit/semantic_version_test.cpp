/*
 * Runs a table of version pairs through isNewerVersion() and checks whether the first counts as
 * newer than the second. The result is only true or false, so equal, older and unreadable versions
 * all give false.
 */
#include <gtest/gtest.h>

#include "zandel_ui_kit/semantic_version.h"

namespace zandel {
namespace {

struct NewerCase {
  const char* latest;
  const char* current;
  bool newer;
};

// gtest finds this by argument lookup and prints the pair in place of the struct's raw bytes.
void PrintTo(const NewerCase& c, std::ostream* os) { *os << c.latest << " vs " << c.current; }

class IsNewerVersion : public ::testing::TestWithParam<NewerCase> {};

TEST_P(IsNewerVersion, ComparesAsTheUpdateCheckExpects) {
  const NewerCase& c = GetParam();
  EXPECT_EQ(isNewerVersion(QString::fromLatin1(c.latest), QString::fromLatin1(c.current)), c.newer)
      << c.latest << " vs " << c.current;
}

// Some rows need care. Text compares by character code, so Beta is below alpha because B (66)
// comes before a (97). Build metadata takes part here, although the precedence rules of Semantic
// Versioning ignore it. A malformed version on either side gives false, as with 1.2.0 against 1.1.
// The number of twenty nines is larger than 64 bits can hold and is treated as malformed, not as a
// very high version.
INSTANTIATE_TEST_SUITE_P(
    Table, IsNewerVersion,
    ::testing::Values(
        // Numbers compare as numbers, not as text.
        NewerCase{"1.2.0", "1.1.0", true}, NewerCase{"1.1.0", "1.1.0", false}, NewerCase{"1.0.9", "1.1.0", false},
        NewerCase{"1.10.0", "1.9.0", true}, NewerCase{"2.0.0", "1.99.99", true}, NewerCase{"1.1.10", "1.1.9", true},
        // A release is greater than its pre-releases.
        NewerCase{"1.2.0-beta.1", "1.1.0", true}, NewerCase{"1.1.0-beta", "1.1.0", false},
        NewerCase{"1.1.0", "1.1.0-beta", true},
        // Pre-release parts: numbers by value, below texts; a shorter list is lower.
        NewerCase{"1.0.0-beta.11", "1.0.0-beta.2", true}, NewerCase{"1.0.0-beta", "1.0.0-2", true},
        NewerCase{"1.0.0-alpha.1", "1.0.0-alpha", true}, NewerCase{"1.0.0-beta", "1.0.0-alpha", true},
        NewerCase{"1.0.0-alpha", "1.0.0-alpha.1", false}, NewerCase{"1.0.0-Beta", "1.0.0-alpha", false},
        // Build metadata counts: with it is greater than without.
        NewerCase{"1.1.0+8", "1.1.0", true}, NewerCase{"1.1.0", "1.1.0+8", false},
        NewerCase{"1.1.0+9", "1.1.0+8", true}, NewerCase{"1.1.0+8", "1.1.0+8", false},
        NewerCase{"1.1.0-beta+5", "1.1.0-beta", true},
        // Not semantic versions.
        NewerCase{"1.2", "1.1.0", false}, NewerCase{"1.2.0", "1.1", false}, NewerCase{"v1.2.0", "1.1.0", false},
        NewerCase{"1.2.0 ", "1.1.0", false}, NewerCase{"1.2.0\n", "1.1.0", false}, NewerCase{"1.2.0-", "1.1.0", false},
        NewerCase{"1.2.0-beta..1", "1.1.0", false}, NewerCase{"1.2.0+", "1.1.0", false},
        NewerCase{"1.2.0-be_ta", "1.1.0", false}, NewerCase{"", "1.1.0", false},
        NewerCase{"99999999999999999999.0.0", "1.1.0", false}));

}  // namespace
}  // namespace zandel
