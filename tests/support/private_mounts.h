// Tests that mount file systems (a tmpfs as a second drive) run themselves
// again inside a mount namespace of their own under `unshare`, so nothing
// outside the test sees the mounts; where that is not allowed they skip.
//
//   if (!testing::insidePrivateMounts()) {
//     if (const QString reason = testing::whyNoPrivateMounts(); !reason.isEmpty()) GTEST_SKIP() << ...;
//     testing::runInPrivateMounts("Suite.Test");
//     return;
//   }
//   ... mount and test ...
#pragma once

#include <QString>
#include <QStringList>

namespace zandel::testing {

// Set in the environment of the run inside the namespace.
inline constexpr char kInsideNamespace[] = "ZANDEL_TEST_PRIVATE_MOUNTS";

bool insidePrivateMounts();
// The `unshare` options of a private mount namespace (mapped to root when
// not root already).
QStringList unshareArguments();
// Why this machine cannot give a test a mount namespace; empty when it can.
QString whyNoPrivateMounts();
// Runs the test named `test` ("Suite.Test") again inside a mount namespace
// of its own and expects it to pass (not to skip).
void runInPrivateMounts(const char* test, int timeoutMs = 600000);

}  // namespace zandel::testing
