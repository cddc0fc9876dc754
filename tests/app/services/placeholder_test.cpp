/*
 * Checks that an id asked for with twelve digits has exactly twelve lowercase hex characters.
 */
#include <gtest/gtest.h>
#include <QRegularExpression>

#include "services/random_id.h"

TEST(RandomHexId, HasRequestedLengthAndDigits) {
  const QString id = zandel::randomHexId(12);
  EXPECT_EQ(id.size(), 12);
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{12}$").match(id).hasMatch());
}
