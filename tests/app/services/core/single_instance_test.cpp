// One Zandel per user: a second start is refused and brings the first forward.
#include "services/core/single_instance.h"

#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

namespace zandel {
namespace {

QString freshKey() { return QStringLiteral("zandel-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces); }

TEST(SingleInstanceTest, ASecondStartIsRefusedAndWakesTheFirst) {
  const QString key = freshKey();
  SingleInstance first(key);
  ASSERT_TRUE(first.claim());
  QSignalSpy woken(&first, &SingleInstance::activationRequested);

  SingleInstance second(key);
  EXPECT_FALSE(second.claim());
  EXPECT_TRUE(woken.wait(5000)) << "the first instance was not asked to come forward";
}

TEST(SingleInstanceTest, TheClaimIsFreeAgainOnceTheFirstEnds) {
  const QString key = freshKey();
  {
    SingleInstance first(key);
    ASSERT_TRUE(first.claim());
  }
  SingleInstance next(key);
  EXPECT_TRUE(next.claim());
}

// A claim that cannot be written (its folder is missing) is no other
// instance: the program starts.
TEST(SingleInstanceTest, AClaimThatCannotBeWrittenDoesNotRefuseTheStart) {
  SingleInstance unwritable(QStringLiteral("no-such-folder/") + freshKey());
  EXPECT_TRUE(unwritable.claim());
}

}  // namespace
}  // namespace zandel
