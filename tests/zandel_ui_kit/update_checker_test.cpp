/*
 * Runs the update checker against an HTTP server on this machine and looks at where each check
 * ends. A case sets the server's answer, builds a checker with the fixture's options, waits for
 * the check() coroutine, and then reads status, release and product name as well as the requests
 * the server recorded. Failures have no status of their own: bad answers, time-outs and
 * unreachable sites end as up to date, so the other values are needed to tell them apart.
 */
#include <QCoro/QCoroTask>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "support/local_http_server.h"
#include "zandel_ui_kit/update_checker.h"

namespace zandel {
namespace {

using namespace std::chrono_literals;
using testing::HttpRequest;
using testing::HttpResponse;
using testing::LocalHttpServer;

// The argument goes in as raw JSON without quotes, so a case can pass an object, null or a quoted
// text as the platform's member.
QByteArray manifestWith(const QByteArray& windowsMember) {
  return R"({"schemaVersion":1,"id":"zandel","productName":"Zandel Pro","windows-x64":)" + windowsMember + "}";
}

class UpdateCheckerTest : public ::testing::Test {
 protected:
  UpdateChecker::Options options(std::chrono::milliseconds timeout = 5000ms) const {
    // Filled by position, so the order must match the members of Options. The version 1.1.0 and
    // build 7 are what the manifests below are compared with and what the request must carry.
    return {server.baseUrl().toString(), QStringLiteral("1.1.0"), QStringLiteral("7"), timeout};
  }
  void answer(int status, QByteArray body) {
    // Captures copies, so the handler stays valid after this call returns. Calling answer() again
    // changes what later requests get.
    server.setHandler([status, body](const HttpRequest&) { return HttpResponse{status, body}; });
  }

  // Part of the fixture, so each case gets its own server and its list of requests starts empty.
  LocalHttpServer server;
};

struct ManifestCase {
  const char* name;
  int status;
  QByteArray body;
  UpdateCheckStatus expected;
  // Tells a valid manifest without news from a dropped one: both end up to date, but only the
  // valid one leaves a product name.
  bool takesProductName;
};

void PrintTo(const ManifestCase& c, std::ostream* os) { *os << c.name; }

// Adds the parameter to the plain fixture, so the table cases and the TEST_F cases share one
// setup.
class UpdateCheckerAnswers : public UpdateCheckerTest, public ::testing::WithParamInterface<ManifestCase> {};

TEST_P(UpdateCheckerAnswers, EndInTheExpectedStatus) {
  const ManifestCase& c = GetParam();
  answer(c.status, c.body);
  UpdateChecker checker(QStringLiteral("other"), options());
  // Runs an event loop until the coroutine has finished, so the status read next is the final one.
  QCoro::waitFor(checker.check());
  EXPECT_EQ(checker.status(), c.expected);
  // A release is present exactly when an update is offered; an up to date result must not leave
  // one behind.
  EXPECT_EQ(checker.release().has_value(), c.expected == UpdateCheckStatus::updateAvailable);
  EXPECT_EQ(checker.productName().has_value(), c.takesProductName);
  // One request for each check, also after an error or a broken body, so nothing is retried.
  EXPECT_EQ(server.requests().size(), 1);
}

// A version that can't be read is not an invalid manifest: "1.2" offers no update, yet the product
// name is taken. A member of the wrong type drops everything, even beside a newer version. The
// build must be written as an integer, so 7.0 and 7e0 fail although both equal 7. The oversized
// case is valid JSON with 2 MiB of notes and is refused for its length alone. The names given by
// the last argument must be unique and free of spaces and punctuation, as gtest requires.
INSTANTIATE_TEST_SUITE_P(
    Table, UpdateCheckerAnswers,
    ::testing::Values(
        ManifestCase{"newer", 200, manifestWith(R"({"latest":"1.2.0"})"), UpdateCheckStatus::updateAvailable, true},
        ManifestCase{"newerPreRelease", 200, manifestWith(R"({"latest":"1.2.0-beta.1"})"),
                     UpdateCheckStatus::updateAvailable, true},
        ManifestCase{"sameWithBuildMetadata", 200, manifestWith(R"({"latest":"1.1.0+8"})"),
                     UpdateCheckStatus::updateAvailable, true},
        ManifestCase{"same", 200, manifestWith(R"({"latest":"1.1.0"})"), UpdateCheckStatus::upToDate, true},
        ManifestCase{"older", 200, manifestWith(R"({"latest":"1.0.9"})"), UpdateCheckStatus::upToDate, true},
        ManifestCase{"preReleaseOfSame", 200, manifestWith(R"({"latest":"1.1.0-beta"})"), UpdateCheckStatus::upToDate,
                     true},
        ManifestCase{"twoNumbers", 200, manifestWith(R"({"latest":"1.2"})"), UpdateCheckStatus::upToDate, true},
        ManifestCase{"nullPlatform", 200, manifestWith("null"), UpdateCheckStatus::upToDate, true},
        ManifestCase{"otherPlatformOnly", 200,
                     R"({"schemaVersion":1,"id":"z","productName":"Zandel","macos-arm64":{"latest":"9.0.0"}})",
                     UpdateCheckStatus::upToDate, true},
        ManifestCase{"allOptionalMembers", 200,
                     manifestWith(R"({"latest":"1.2.0","build":8,"minSupported":"1.0.0","minOsVersion":"10",)"
                                  R"("mandatory":false,"rolloutPercentage":100,"releasedAt":"2026-01-01",)"
                                  R"("url":"https://example.test/d","fileSize":123,"sha256":"ab","signature":"cd",)"
                                  R"("notes":"Faster","notesUrl":"https://example.test/n","extra":[1]})"),
                     UpdateCheckStatus::updateAvailable, true},
        ManifestCase{"optionalMembersNull", 200,
                     manifestWith(R"({"latest":"1.2.0","build":null,"url":null,"notes":null})"),
                     UpdateCheckStatus::updateAvailable, true},
        // Invalid manifests: the whole answer is dropped.
        ManifestCase{"buildWithFraction", 200, manifestWith(R"({"latest":"1.2.0","build":7.0})"),
                     UpdateCheckStatus::upToDate, false},
        ManifestCase{"buildWithExponent", 200, manifestWith(R"({"latest":"1.2.0","build":7e0})"),
                     UpdateCheckStatus::upToDate, false},
        ManifestCase{"mandatoryAsText", 200, manifestWith(R"({"latest":"1.2.0","mandatory":"yes"})"),
                     UpdateCheckStatus::upToDate, false},
        ManifestCase{"latestMissing", 200, manifestWith(R"({"url":"https://example.test"})"),
                     UpdateCheckStatus::upToDate, false},
        ManifestCase{"platformIsText", 200, manifestWith(R"("1.2.0")"), UpdateCheckStatus::upToDate, false},
        ManifestCase{"noId", 200, R"({"schemaVersion":1,"productName":"Z","windows-x64":{"latest":"1.2.0"}})",
                     UpdateCheckStatus::upToDate, false},
        ManifestCase{"schemaVersionAsText", 200,
                     R"({"schemaVersion":"1","id":"z","productName":"Z","windows-x64":{"latest":"1.2.0"}})",
                     UpdateCheckStatus::upToDate, false},
        ManifestCase{"bodyIsArray", 200, "[]", UpdateCheckStatus::upToDate, false},
        ManifestCase{"malformedJson", 200, R"({"schemaVersion":1,"id":)", UpdateCheckStatus::upToDate, false},
        ManifestCase{"emptyBody", 200, "", UpdateCheckStatus::upToDate, false},
        ManifestCase{"largerThanAManifest", 200,
                     manifestWith(R"({"latest":"1.2.0","notes":")" + QByteArray(2 * 1024 * 1024, 'x') + R"("})"),
                     UpdateCheckStatus::upToDate, false},
        // Answers other than 200.
        ManifestCase{"serverError", 500, manifestWith(R"({"latest":"1.2.0"})"), UpdateCheckStatus::upToDate, false},
        ManifestCase{"notModified", 304, {}, UpdateCheckStatus::upToDate, false},
        ManifestCase{"notFound", 404, manifestWith(R"({"latest":"1.2.0"})"), UpdateCheckStatus::upToDate, false}),
    [](const ::testing::TestParamInfo<ManifestCase>& info) { return std::string(info.param.name); });

TEST_F(UpdateCheckerTest, AsksForThisPlatformVersionBuildAndChannel) {
  answer(200, manifestWith(R"({"latest":"1.2.0"})"));
  UpdateChecker checker(QStringLiteral("other channel"), options());
  QCoro::waitFor(checker.check());
  ASSERT_EQ(server.requests().size(), 1);
  const HttpRequest& request = server.requests().first();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.path, "/app/updates/manifest.json");
  // The order of the parameters is part of this check, and the space in the channel is sent as a
  // plus sign.
  EXPECT_EQ(request.query, "p=windows-x64&v=1.1.0&b=7&c=other+channel");
  EXPECT_TRUE(request.body.isEmpty());
}

TEST_F(UpdateCheckerTest, KeepsTheOfferedReleaseAndProductName) {
  answer(200, manifestWith(R"({"latest":"1.2.0","url":"https://example.test/z.msix","notes":"Faster scans"})"));
  UpdateChecker checker(QStringLiteral("other"), options());
  QSignalSpy changes(&checker, &UpdateChecker::changed);
  // The coroutine starts running when called, not when awaited, so the task is kept and the state
  // in between can be examined.
  auto task = checker.check();
  // Listeners hear of the running check before anything is awaited.
  EXPECT_EQ(checker.status(), UpdateCheckStatus::checking);
  EXPECT_EQ(changes.count(), 1);
  QCoro::waitFor(std::move(task));
  // Two signals in all: one for the start and one for the result, so status, release and product
  // name don't each send their own.
  EXPECT_EQ(changes.count(), 2);
  EXPECT_EQ(checker.status(), UpdateCheckStatus::updateAvailable);
  EXPECT_EQ(checker.release(), (UpdateRelease{QStringLiteral("1.2.0"), QStringLiteral("https://example.test/z.msix"),
                                              QStringLiteral("Faster scans")}));
  EXPECT_EQ(checker.productName(), QStringLiteral("Zandel Pro"));

  // A later failed check drops the release but keeps the product name.
  answer(500, {});
  // The same checker is used again, so this covers what a second check clears and what it keeps
  // from the first.
  QCoro::waitFor(checker.check());
  EXPECT_EQ(checker.status(), UpdateCheckStatus::upToDate);
  EXPECT_FALSE(checker.release().has_value());
  EXPECT_EQ(checker.productName(), QStringLiteral("Zandel Pro"));
}

TEST_F(UpdateCheckerTest, ASilentServerEndsUpToDateAtTheTimeOut) {
  server.setHandler([](const HttpRequest&) { return HttpResponse{200, {}, "application/json", true}; });
  // Shortened from the fixture's 5 seconds, because this check has to wait out its whole time
  // limit.
  UpdateChecker checker(QStringLiteral("other"), options(150ms));
  QCoro::waitFor(checker.check());
  EXPECT_EQ(checker.status(), UpdateCheckStatus::upToDate);
  // The request did reach the server, so the check ended while waiting for the answer and not for
  // lack of a connection.
  EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(UpdateCheckerTest, NoSiteMeansNoRequest) {
  auto noSite = options();
  noSite.siteBase.clear();
  UpdateChecker checker(QStringLiteral("other"), noSite);
  QCoro::waitFor(checker.check());
  EXPECT_EQ(checker.status(), UpdateCheckStatus::upToDate);
  // The fixture's server is running and would have recorded a request, so the empty list shows
  // that the check ended without one.
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(UpdateCheckerTest, AnUnreachableSiteEndsUpToDate) {
  auto unreachable = options();
  {
    // A second server lends a real address with a port that was free a moment ago; the fixture's
    // own server stays open and can't be used for this.
    LocalHttpServer other;
    unreachable.siteBase = other.baseUrl().toString();
  }  // its port is closed now
  UpdateChecker checker(QStringLiteral("other"), unreachable);
  QCoro::waitFor(checker.check());
  EXPECT_EQ(checker.status(), UpdateCheckStatus::upToDate);
}

TEST(UpdateCheckerDefaults, StartIdleWithTheBuildsSite) {
  // Built without options and never asked to check, so the status is idle, which is distinct from
  // the up to date that a finished check leaves.
  UpdateChecker checker(QStringLiteral("other"));
  EXPECT_EQ(checker.status(), UpdateCheckStatus::idle);
  EXPECT_FALSE(checker.release().has_value());
  EXPECT_FALSE(checker.productName().has_value());
  EXPECT_EQ(checker.channel(), QStringLiteral("other"));
}

}  // namespace
}  // namespace zandel
