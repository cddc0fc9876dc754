#include "services/app_info/third_party_licenses.h"

#include <gtest/gtest.h>

namespace zandel {
namespace {

TEST(EngineLicenseEntries, NameEveryComponentWithItsWholeNotice) {
  const auto entries = engineLicenseEntries();
  ASSERT_FALSE(entries.isEmpty());
  for (const auto& entry : entries) {
    EXPECT_FALSE(entry.packages.isEmpty());
    EXPECT_GT(entry.text.size(), 80);
    EXPECT_FALSE(entry.text.contains(QLatin1Char('%'))) << entry.packages.join(u',').toStdString();
  }
  EXPECT_EQ(engineLicenseEntries(), entries);  // fixed: reads nothing
}

}  // namespace
}  // namespace zandel
