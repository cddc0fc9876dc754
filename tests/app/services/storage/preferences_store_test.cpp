#include "services/storage/preferences_store.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include "app/app_test_env.h"

namespace zandel {
namespace {

using testing::AppTestEnv;

PreferencesStore& store() { return *QCoro::waitFor(PreferencesStore::obtain()); }

// Values that an INI file would read back as another type or another value.
TEST(PreferencesStore, ValuesSurviveARestartWithTheirTypes) {
  AppTestEnv env;
  const QStringList empty;
  const QStringList one{QStringLiteral("only")};
  const QStringList tricky{QStringLiteral("a, b"), QStringLiteral("@Variant(x)"), QString(), QStringLiteral("ü\"\\")};
  QCoro::waitFor(store().setString(QStringLiteral("text"), QStringLiteral("a, b, c")));
  QCoro::waitFor(store().setString(QStringLiteral("at"), QStringLiteral("@Invalid()")));
  QCoro::waitFor(store().setString(QStringLiteral("blank"), QString()));
  QCoro::waitFor(store().setBool(QStringLiteral("flag"), false));
  QCoro::waitFor(store().setInt(QStringLiteral("big"), -9'007'199'254'740'993LL));
  QCoro::waitFor(store().setDouble(QStringLiteral("real"), 0.8200000000000001));
  QCoro::waitFor(store().setDouble(QStringLiteral("whole"), 30.0));
  QCoro::waitFor(store().setStringList(QStringLiteral("empty"), empty));
  QCoro::waitFor(store().setStringList(QStringLiteral("one"), one));
  QCoro::waitFor(store().setStringList(QStringLiteral("tricky"), tricky));
  QCoro::waitFor(store().setString(QStringLiteral("diagnostics.installId"), QStringLiteral("abc")));

  AppTestEnv::restartServices();

  EXPECT_EQ(store().getString(QStringLiteral("text")), QStringLiteral("a, b, c"));
  EXPECT_EQ(store().getString(QStringLiteral("at")), QStringLiteral("@Invalid()"));
  EXPECT_EQ(store().getString(QStringLiteral("blank")), QString());
  EXPECT_EQ(store().getBool(QStringLiteral("flag")), false);
  EXPECT_EQ(store().getInt(QStringLiteral("big")), -9'007'199'254'740'993LL);
  EXPECT_EQ(store().getDouble(QStringLiteral("real")), 0.8200000000000001);
  EXPECT_EQ(store().getDouble(QStringLiteral("whole")), 30.0);
  EXPECT_EQ(store().getStringList(QStringLiteral("empty")), empty);
  EXPECT_EQ(store().getStringList(QStringLiteral("one")), one);
  EXPECT_EQ(store().getStringList(QStringLiteral("tricky")), tricky);
  EXPECT_EQ(store().getString(QStringLiteral("diagnostics.installId")), QStringLiteral("abc"));
}

TEST(PreferencesStore, RemovedKeyStaysRemovedAfterRestart) {
  AppTestEnv env;
  QCoro::waitFor(store().setString(QStringLiteral("language"), QStringLiteral("de")));
  QCoro::waitFor(store().remove(QStringLiteral("language")));
  EXPECT_FALSE(store().contains(QStringLiteral("language")));
  AppTestEnv::restartServices();
  EXPECT_EQ(store().getString(QStringLiteral("language")), std::nullopt);
}

TEST(PreferencesStore, ReadingAnotherTypeFails) {
  AppTestEnv env;
  QCoro::waitFor(store().setString(QStringLiteral("keep_count_small"), QStringLiteral("3")));
  EXPECT_THROW(store().getInt(QStringLiteral("keep_count_small")), PreferencesError);
  EXPECT_EQ(store().getInt(QStringLiteral("absent")), std::nullopt);
}

}  // namespace
}  // namespace zandel
