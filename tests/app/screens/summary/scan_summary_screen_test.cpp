/*
 * Drives ScanSummaryScreen through its widgets and its awaitable actions, with the outside world
 * replaced by ScanSummaryRoutes lambdas. A test builds a summary, takes scripted routes from the
 * fixture, constructs the screen and runs an action to its end with await; it then checks the
 * widget tree, the stored settings and what the lambdas wrote to RouteLog. The lambdas hold the
 * log by reference, so it is declared before the screen and outlives it. The language, the trash
 * summary source and the URL opener are set outside the screen, so tests that change them put them
 * back before they end.
 */
#include "screens/summary/scan_summary_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/accessible_names.h"
#include "app/app_test_env.h"
#include "app/desktop_input.h"
#include "app/fake_platform.h"
#include "screens/summary/savings_card.h"
#include "screens/summary/stat_row.h"
#include "shell/message_area.h"
#include "summary_fixture.h"
#include "support/await.h"
#include "widgets/trash_icon_button.h"
#include "zandel_ui_kit/url_link.h"
#include "zandel_ui_kit/url_opener.h"
#include "zandel_ui_kit/zandel_theme.h"

namespace zandel {
namespace {

using namespace zandel::testing;

QString messageText(QWidget* context) { return MessageArea::of(context)->currentText(); }

// The label is searched for from the window down, since it need not be a child of the given
// widget. With no such label the result is an empty string.
QString transientText(QWidget* context) {
  auto* label = context->window()->findChild<QLabel*>(QStringLiteral("kit.transientMessage"));
  return label ? label->text() : QString();
}

// What the routes saw, for the checks.
struct RouteLog {
  // Good for counting only: the routes delete these pages or schedule their deletion, so the
  // pointers must not be followed later.
  std::vector<QWidget*> pushed;
  // Each pair is the page that leaves, then the page that takes its place. Nothing here deletes
  // the new page, so the test that caused the replacement has to.
  std::vector<std::pair<QWidget*, QWidget*>> replaced;
  std::vector<ScanOptionsDto> rescans;
  std::vector<std::vector<ScanRootDto>> rescanRoots;
  QStringList dialogsShown;
  // This and the next field describe the latest dialog only; each new dialog overwrites them.
  bool warningShown = false;
  bool confirmEnabled = false;
};

class ScanSummaryScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { useEnglish(); }

  // Routes that never leave the test: pages are only recorded, the rescan
  // answers `outcome`, the free space is `free`, the dialog answers `answer`.
  ScanSummaryRoutes routes(RouteLog& log, RescanOutcome outcome = {}, std::optional<qint64> free = {},
                           int answer = QDialog::Accepted) {
    ScanSummaryRoutes r;
    // A route that returns no widget leaves the trash button out. That differs from a null route,
    // which makes the screen build its default button; tests that want the button set the route to
    // nullptr.
    r.trashButton = []() -> QWidget* { return nullptr; };
    r.pushPage = [&log](QWidget*, QWidget* page) -> QCoro::Task<> {
      log.pushed.push_back(page);
      // Deletion is deferred to the event loop, so the page is still alive when the awaiting
      // screen resumes.
      page->deleteLater();
      co_return;
    };
    r.replacePage = [&log](QWidget* old, QWidget* page) { log.replaced.emplace_back(old, page); };
    r.runRescan = [&log, outcome](QWidget*, QString, std::vector<ScanRootDto> roots,
                                  ScanOptionsDto options) -> QCoro::Task<RescanOutcome> {
      log.rescans.push_back(options);
      log.rescanRoots.push_back(roots);
      co_return outcome;
    };
    // An empty value stands for free space that could not be found out, which is not the same as 0
    // bytes.
    r.freeSpace = [free](QStringList) -> QCoro::Task<std::optional<qint64>> { co_return free; };
    r.showDialog = [&log, answer](QDialog* dialog) -> QCoro::Task<int> {
      log.dialogsShown << dialog->objectName();
      // Everything of interest is read from the dialog now, because it is deleted before the
      // answer goes back. The caller gets only the number and must not use the dialog after the
      // await.
      log.warningShown = dialog->findChild<QWidget*>(QStringLiteral("summary.downloadNotEnoughSpace")) != nullptr;
      auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("summary.downloadConfirmAction"));
      log.confirmEnabled = confirm && confirm->isEnabled();
      delete dialog;
      co_return answer;
    };
    return r;
  }

  // GoogleTest builds a new fixture for each test, so each one has its own environment, in place
  // before SetUp and until after the test body.
  AppTestEnv env_;
};

TEST_F(ScanSummaryScreenTest, ShowsTheTotalsAndOnlyTheSectionsThatApply) {
  RouteLog log;
  ScanSummaryDto summary = mixedSummary();
  summary.decodeErrors = 2;  // without details: no show/hide button
  ScanSummaryScreen screen({QStringLiteral("/photos")}, summary, AppSettings{}, ScanSource::folders, {}, std::nullopt,
                           routes(log));
  screen.resize(900, 700);
  screen.show();
  EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("summary.totals"))->text(),
            QStringLiteral("11 photos scanned (880 B) in 0:03"));
  EXPECT_TRUE(screen.findChild<QWidget*>(QStringLiteral("summary.skippedSection")));
  EXPECT_FALSE(screen.findChild<QWidget*>(QStringLiteral("summary.toggleSkippedFiles")));
  EXPECT_FALSE(screen.findChild<QWidget*>(QStringLiteral("summary.heicSection")));
  EXPECT_FALSE(screen.findChild<QWidget*>(QStringLiteral("summary.keptSection")));
  EXPECT_FALSE(screen.findChild<QWidget*>(QStringLiteral("summary.cloudSection")));
  EXPECT_TRUE(screen.findChild<QWidget*>(QStringLiteral("nav.settings")));
  EXPECT_TRUE(screen.findChild<QWidget*>(QStringLiteral("summary.reviewPhotos")));
}

TEST_F(ScanSummaryScreenTest, UsageNoticeShowsWhenDueAndGoesAtOnceOnEitherAnswer) {
  // Each answer gets a screen of its own, because the first click already makes the notice go
  // away.
  for (const char* answer : {"summary.usageNoticeOk", "summary.usageNoticeTurnOff"}) {
    RouteLog log;
    ScanSummaryRoutes r = routes(log);
    r.usageNoticeDue = [] { return true; };
    ScanSummaryScreen screen({}, mixedSummary(), AppSettings{}, ScanSource::folders, {}, std::nullopt, r);
    screen.show();
    auto* notice = screen.findChild<QWidget*>(QStringLiteral("summary.usageNotice"));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->findChild<QLabel*>(QStringLiteral("summary.usageNoticeBody"))
                    ->text()
                    .startsWith(QStringLiteral("Zandel sends a short daily count")));
    QTest::mouseClick(notice->findChild<QPushButton*>(QString::fromLatin1(answer)), Qt::LeftButton);
    // The pointer found before the click is used again here, so the click has to hide the notice
    // and may not delete it on the spot.
    EXPECT_FALSE(notice->isVisible()) << answer;
  }
  RouteLog log;
  ScanSummaryRoutes notDue = routes(log);
  notDue.usageNoticeDue = [] { return false; };
  ScanSummaryScreen screen({}, mixedSummary(), AppSettings{}, ScanSource::folders, {}, std::nullopt, notDue);
  // When the notice is not due it is not built at all, so the lookup by name finds nothing, not
  // even a hidden widget.
  EXPECT_FALSE(screen.findChild<QWidget*>(QStringLiteral("summary.usageNotice")));
}

TEST_F(ScanSummaryScreenTest, AppBarHoldsTheTrashButtonThenTheSettingsEntry) {
  // The default trash button asks this source for its figures; the stub answers with an empty
  // summary.
  TrashIconButton::setSummarySourceForTesting([]() -> QCoro::Task<TrashSummary> { co_return TrashSummary{}; });
  RouteLog log;
  ScanSummaryRoutes r = routes(log);
  r.trashButton = nullptr;  // the default
  ScanSummaryScreen screen({}, ScanSummaryDto{}, AppSettings{}, ScanSource::folders, {}, std::nullopt, r);
  auto* trash = screen.findChild<QWidget*>(QStringLiteral("nav.trash"));
  auto* settings = screen.findChild<QWidget*>(QStringLiteral("nav.settings"));
  ASSERT_TRUE(trash && settings);
  screen.resize(600, 400);
  screen.show();
  // Positions mean something only once the bar has been laid out, hence the resize and show before
  // this.
  EXPECT_LT(trash->x(), settings->x());
  // The gear of every app bar.
  auto* gear = qobject_cast<QAbstractButton*>(settings);
  EXPECT_EQ(gear->iconSize(), QSize(24, 24));
  EXPECT_TRUE(drawnIn(gear->icon(), QSize(24, 24), QColor::fromRgba(activeColorScheme().onSurface)));
  // Events still waiting are handled while the stub source is in place; only then is it taken
  // away.
  QCoreApplication::processEvents();
  TrashIconButton::setSummarySourceForTesting({});
}

TEST_F(ScanSummaryScreenTest, SkippedFilesOpenAndCloseByName) {
  RouteLog log;
  ScanSummaryDto summary;
  summary.decodeErrors = 1;
  summary.decodeErrorDetails = makeWireList<DecodeErrorDetailDto>({{"/photos/a/broken.jpg", "not a JPEG"}});
  ScanSummaryScreen screen({}, summary, AppSettings{}, ScanSource::folders, {}, std::nullopt, routes(log));
  screen.show();
  auto* toggle = screen.findChild<QPushButton*>(QStringLiteral("summary.toggleSkippedFiles"));
  auto* list = screen.findChild<QWidget*>(QStringLiteral("summary.skippedFiles"));
  ASSERT_TRUE(toggle && list);
  EXPECT_EQ(toggle->text(), QStringLiteral("Show which files"));
  EXPECT_FALSE(list->isVisible());
  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_EQ(toggle->text(), QStringLiteral("Hide files"));
  EXPECT_TRUE(list->isVisible());
  QStringList texts;
  for (auto* label : list->findChildren<QLabel*>()) texts << label->text();
  // Only the file name is shown, not its folder: /photos/a/broken.jpg becomes broken.jpg, followed
  // by the reason.
  EXPECT_EQ(texts, QStringList({QStringLiteral("broken.jpg"), QStringLiteral("not a JPEG")}));
}

TEST_F(ScanSummaryScreenTest, ANewLanguageRewritesThePageAndKeepsWhatWasOpen) {
  RouteLog log;
  ScanSummaryDto summary = mixedSummary();
  summary.decodeErrors = 1;
  summary.decodeErrorDetails = makeWireList<DecodeErrorDetailDto>({{"/a/b.jpg", "bad"}});
  ScanSummaryScreen screen({}, summary, AppSettings{}, ScanSource::folders, {}, std::nullopt, routes(log));
  screen.show();
  // The list is opened before the language changes, so the checks below can tell whether the
  // rewritten page remembers it; a fresh page would start closed.
  QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("summary.toggleSkippedFiles")), Qt::LeftButton);
  AppLocalizationsX::install(AppLocalizations::lookup(LocaleTag::parse(QStringLiteral("de"))));
  QEvent change(QEvent::LanguageChange);
  QCoreApplication::sendEvent(&screen, &change);
  // The rewrite may leave old widgets waiting for deletion under the same object names. They are
  // flushed here so that the lookups by name below find the new ones.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("summary.title"))->text(),
            AppLocalizationsX::l10n().scanSummaryScreenTitle());
  // The check above would also pass if the German lookup had fallen back to English; this one
  // rules that out.
  EXPECT_NE(screen.findChild<QLabel*>(QStringLiteral("summary.title"))->text(), QStringLiteral("Scan Results"));
  // Looked up again after the rewrite, since a pointer from before it may belong to a deleted
  // button.
  auto* toggle = screen.findChild<QPushButton*>(QStringLiteral("summary.toggleSkippedFiles"));
  EXPECT_EQ(toggle->text(), AppLocalizationsX::l10n().scanSummaryScreenHideSkippedFilesButton());
  EXPECT_TRUE(screen.findChild<QWidget*>(QStringLiteral("summary.skippedFiles"))->isVisible());
  useEnglish();
}

TEST_F(ScanSummaryScreenTest, TurningOnSeparateBurstsInSettingsAddsBurstsWithoutARescan) {
  RouteLog log;
  ScanSummaryRoutes r = routes(log);
  // The settings page: the person turns the bursts tab on, then goes back.
  r.pushPage = [&log](QWidget*, QWidget* page) -> QCoro::Task<> {
    log.pushed.push_back(page);
    delete page;
    AppSettings::Changes changes;
    changes.splitBurstsTab = true;
    // Only the stored record changes here; the screen is told nothing. It has to load the settings
    // again after the page closes to notice the bursts tab.
    const AppSettings stored = co_await AppSettings::load();
    co_await stored.copyWith(changes).save();
  };
  ScanSummaryScreen screen({QStringLiteral("/photos")}, mixedSummary(), AppSettings{}, ScanSource::folders, {},
                           std::nullopt, r);
  screen.show();
  // Searches the tree afresh on each call, so the same lambda serves before and after the page is
  // rebuilt.
  const auto chipLabels = [&screen] {
    QStringList labels;
    for (auto* chip : screen.findChildren<CategoryChip*>(QStringLiteral("summary.chip")))
      if (!chip->property("_q_deleted").toBool() && chip->parentWidget()) labels << chip->label();
    return labels;
  };
  EXPECT_FALSE(screen.findChild<StatRow*>(QStringLiteral("summary.row.bursts")));
  EXPECT_FALSE(chipLabels().contains(QStringLiteral("Bursts")));
  auto* similar = screen.findChild<StatRow*>(QStringLiteral("summary.row.similar"));
  // The burst still counts as a similar group here. Once split off, 2 groups and 5 photos become 1
  // group of 2 similar photos and 1 burst of 3, so the totals stay the same.
  EXPECT_EQ(similar->valueText(), QStringLiteral("2 groups \u00B7 5 photos"));

  await(screen.openSettings());
  // Rows from before the rebuild share their object names with the new ones, so they have to be
  // gone before the lookups below.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  EXPECT_EQ(log.pushed.size(), 1u);
  EXPECT_TRUE(screen.settings().splitBurstsTab);
  auto* bursts = screen.findChild<StatRow*>(QStringLiteral("summary.row.bursts"));
  ASSERT_TRUE(bursts);
  EXPECT_EQ(bursts->valueText(), QStringLiteral("1 group \u00B7 3 photos"));
  EXPECT_EQ(bursts->sizeText(), QStringLiteral("60 B"));
  EXPECT_TRUE(chipLabels().contains(QStringLiteral("Bursts")));
  EXPECT_EQ(screen.findChild<StatRow*>(QStringLiteral("summary.row.similar"))->valueText(),
            QStringLiteral("1 group \u00B7 2 photos"));
  // The new rows come from the summary the screen already holds; turning the tab on needs no scan.
  EXPECT_TRUE(log.rescans.empty());
}

TEST_F(ScanSummaryScreenTest, DownloadWarnsOnlyWhenOneByteShortAndStaysPossible) {
  struct Case {
    qint64 free;
    bool warns;
  };
  // The download needs 1000 bytes. With 999 free it is one byte short and warns; with exactly 1000
  // it fits and does not.
  for (const Case c : {Case{999, true}, Case{1000, false}}) {
    RouteLog log;
    ScanSummaryDto summary;
    summary.dehydratedSkipped = 3;
    summary.dehydratedSkippedBytes = 1000;
    ScanSummaryDto after;
    after.totalPhotos = 3;
    ScanSummaryScreen screen({QStringLiteral("/a"), QStringLiteral("/b")}, summary, AppSettings{}, ScanSource::folders,
                             {QStringLiteral("/b")}, std::nullopt,
                             routes(log, RescanOutcome{after, {}, false}, c.free));
    await(screen.downloadAndIncludeCloudFiles());
    EXPECT_EQ(log.dialogsShown, QStringList{QStringLiteral("summary.downloadConfirm")});
    EXPECT_EQ(log.warningShown, c.warns) << c.free;
    // The warning only informs: the confirm button stays enabled even when space is short, and
    // both cases go on to the rescan.
    EXPECT_TRUE(log.confirmEnabled);
    ASSERT_EQ(log.rescans.size(), 1u);
    EXPECT_TRUE(log.rescans[0].forceHydrateCloudFiles);
    ASSERT_EQ(log.rescanRoots[0].size(), 2u);
    // The flag is set by matching each root against the lower priority list, which holds only /b:
    // the first root, /a, stays normal and the second is marked.
    EXPECT_FALSE(log.rescanRoots[0][0].lowerPriority);
    EXPECT_TRUE(log.rescanRoots[0][1].lowerPriority);
    // The new result takes this page's place.
    ASSERT_EQ(log.replaced.size(), 1u);
    EXPECT_EQ(log.replaced[0].first, &screen);
    auto* next = qobject_cast<ScanSummaryScreen*>(log.replaced[0].second);
    ASSERT_TRUE(next);
    // The old summary has no photos set and the scripted outcome has 3, so this shows that the new
    // page was built from the rescan's result.
    EXPECT_EQ(next->summary().totalPhotos, 3);
    delete next;
  }
}

TEST_F(ScanSummaryScreenTest, DeclinedDownloadDoesNothing) {
  RouteLog log;
  ScanSummaryDto summary;
  summary.dehydratedSkipped = 1;
  summary.dehydratedSkippedBytes = 10;
  // Two cases in one: free space is unknown, and the person declines. The dialog still appears,
  // but nothing may follow it.
  ScanSummaryScreen screen({QStringLiteral("/a")}, summary, AppSettings{}, ScanSource::folders, {}, std::nullopt,
                           routes(log, {}, std::nullopt, QDialog::Rejected));
  await(screen.downloadAndIncludeCloudFiles());
  EXPECT_FALSE(log.warningShown) << "unknown free space never warns";
  EXPECT_TRUE(log.rescans.empty());
  EXPECT_TRUE(log.replaced.empty());
}

TEST_F(ScanSummaryScreenTest, RescanThatDoesNotSucceedKeepsThePageAndSaysWhy) {
  struct Case {
    RescanOutcome outcome;
    // Null marks the case whose expected text is the connection message, compared separately in
    // the loop.
    const char* message;
  };
  // The outcomes without a summary are told apart in turn: the last flag means the scan was
  // stopped, and an exception is judged by its text, where "connection reset" gives the connection
  // message and "disk gone" the general one. An outcome with none of these also counts as a
  // failure and must not pass in silence.
  const Case cases[] = {
      {RescanOutcome{std::nullopt, {}, true}, "Scan stopped. Results are unchanged."},
      {RescanOutcome{std::nullopt, std::make_exception_ptr(std::runtime_error("disk gone")), false},
       "Something went wrong. Please try again."},
      {RescanOutcome{std::nullopt, std::make_exception_ptr(std::runtime_error("connection reset")), false}, nullptr},
      {RescanOutcome{}, "Something went wrong. Please try again."},
  };
  for (const Case& c : cases) {
    RouteLog log;
    ScanSummaryDto summary;
    summary.previouslyKeptExcluded = 4;
    ScanSummaryScreen screen({QStringLiteral("/a")}, summary, AppSettings{}, ScanSource::folders, {}, std::nullopt,
                             routes(log, c.outcome));
    screen.show();
    await(screen.showKeptPhotos());
    ASSERT_EQ(log.rescans.size(), 1u);
    EXPECT_TRUE(log.rescans[0].showPreviouslyKeptPhotos);
    EXPECT_FALSE(log.rescans[0].forceHydrateCloudFiles);
    EXPECT_TRUE(log.replaced.empty());
    // Work posted by the action gets a chance to run before the message is read.
    QCoreApplication::processEvents();
    if (c.message)
      EXPECT_EQ(messageText(&screen), QString::fromUtf8(c.message));
    else
      EXPECT_EQ(messageText(&screen),
                QStringLiteral("Couldn’t connect. Check your internet connection and try again."));
    // Clears the message so that one case cannot pass on the text left by the case before.
    MessageArea::of(&screen)->clearAll();
  }
}

TEST_F(ScanSummaryScreenTest, ShowKeptSavesOnlyItsOwnFieldOntoTheStoredSettings) {
  // The scan started with an older record; recent folders were saved since.
  AppSettings atScanStart;
  atScanStart.recentLibraries = {QStringLiteral("/old")};
  AppSettings newer;
  newer.recentLibraries = {QStringLiteral("/new"), QStringLiteral("/old")};
  newer.lastScanRoots = {QStringLiteral("/new")};
  // Storage now holds the newer record while the screen is built with the older one. Saving the
  // screen's own copy whole would bring back the old folder list and lose the last scan roots.
  await(newer.save());

  RouteLog log;
  ScanSummaryDto summary;
  summary.previouslyKeptExcluded = 1;
  ScanSummaryScreen screen({QStringLiteral("/new")}, summary, atScanStart, ScanSource::folders, {}, std::nullopt,
                           routes(log, RescanOutcome{ScanSummaryDto{}, {}, false}));
  await(screen.showKeptPhotos());

  const AppSettings stored = await(AppSettings::load());
  EXPECT_TRUE(stored.showPreviouslyKeptPhotos);
  EXPECT_EQ(stored.recentLibraries, newer.recentLibraries);
  EXPECT_EQ(stored.lastScanRoots, newer.lastScanRoots);
  // The screen takes over the merged record too, so a later save from it starts from the newer
  // folders.
  EXPECT_TRUE(screen.settings().showPreviouslyKeptPhotos);
  EXPECT_EQ(screen.settings().recentLibraries, newer.recentLibraries);
  ASSERT_EQ(log.replaced.size(), 1u);
  delete log.replaced[0].second;
}

TEST_F(ScanSummaryScreenTest, OtherSourcesHandTheRescanBackToTheScanScreen) {
  RouteLog log;
  ScanSummaryRoutes r = routes(log);
  // Starts empty, and an empty optional equals no follow-up value, so the check fails if the route
  // is never called.
  std::optional<ScanSummaryFollowUp> followUp;
  r.popWithFollowUp = [&followUp](QWidget*, ScanSummaryFollowUp value) { followUp = value; };
  ScanSummaryDto summary;
  summary.previouslyKeptExcluded = 1;
  // With Apple Photos as the source there are no folder roots to scan again, so the screen names
  // the wanted follow-up and leaves the scan to whoever opened it.
  ScanSummaryScreen screen({}, summary, AppSettings{}, ScanSource::applePhotos, {}, std::nullopt, r);
  await(screen.showKeptPhotos());
  EXPECT_EQ(followUp, ScanSummaryFollowUp::rescanIncludingKept);
  EXPECT_TRUE(log.rescans.empty());
}

TEST_F(ScanSummaryScreenTest, ReviewGetsTheSettingsInForce) {
  RouteLog log;
  ScanSummaryRoutes r = routes(log);
  std::optional<ReviewPageArgs> handed;
  r.reviewPage = [&handed](const ReviewPageArgs& args) {
    // Copied, because the arguments come by reference and are checked after the call has ended.
    handed = args;
    return new QWidget;
  };
  AppSettings settings;
  // Set only on the record given to the screen and never saved. The review must get this value,
  // while the stored record still has the default that the last check relies on.
  settings.splitBurstsTab = true;
  ScanSummaryScreen screen({QStringLiteral("/a"), QStringLiteral("/b")}, mixedSummary(), settings, ScanSource::folders,
                           {QStringLiteral("/b")}, std::nullopt, r);
  await(screen.reviewPhotos());
  ASSERT_TRUE(handed);
  EXPECT_EQ(handed->roots, QStringList({QStringLiteral("/a"), QStringLiteral("/b")}));
  EXPECT_EQ(handed->lowerPriorityRoots, QStringList{QStringLiteral("/b")});
  EXPECT_TRUE(handed->settings.splitBurstsTab);
  EXPECT_EQ(handed->summary.totalPhotos, 11);
  EXPECT_EQ(log.pushed.size(), 1u);
  // Back from the review the stored settings (defaults here) are in force.
  EXPECT_FALSE(screen.settings().splitBurstsTab);
}

// The program reads HEIC itself where the system needs no add-ons: photos it
// could not open are named, but no add-on is offered.
TEST_F(ScanSummaryScreenTest, HeicAddOnsAreOfferedOnlyWhereTheSystemNeedsThem) {
  RouteLog log;
  ScanSummaryDto summary;
  summary.heicCodecMissing = 2;
  ScanSummaryScreen screen({}, summary, AppSettings{}, ScanSource::folders, {}, std::nullopt, routes(log));
  ASSERT_TRUE(screen.findChild<QWidget*>(QStringLiteral("summary.heicSection")));
  EXPECT_FALSE(screen.findChild<UrlLink*>(QStringLiteral("summary.heifExtensionLink")));
  EXPECT_FALSE(screen.findChild<UrlLink*>(QStringLiteral("summary.hevcExtensionLink")));

  testing::FakePlatform windows;
  // Set before the second screen is constructed, so that it builds its HEIC section as on Windows.
  // The summary is the same as for the first screen, which leaves the platform as the only
  // difference.
  windows.pretendWindows();
  ScanSummaryScreen onWindows({}, summary, AppSettings{}, ScanSource::folders, {}, std::nullopt, routes(log));
  EXPECT_TRUE(onWindows.findChild<UrlLink*>(QStringLiteral("summary.heifExtensionLink")));
  EXPECT_TRUE(onWindows.findChild<UrlLink*>(QStringLiteral("summary.hevcExtensionLink")));
}

TEST_F(ScanSummaryScreenTest, ALinkThatDoesNotOpenSaysSoWithItsAddress) {
  testing::FakePlatform windows;
  windows.pretendWindows();
  RouteLog log;
  ScanSummaryDto summary;
  summary.heicCodecMissing = 2;
  ScanSummaryScreen screen({}, summary, AppSettings{}, ScanSource::folders, {}, std::nullopt, routes(log));
  screen.resize(800, 600);
  screen.show();
  QStringList opened;
  setUrlOpenerForTesting([&opened](const QUrl& url) {
    opened << url.toString();
    // False reports that the address could not be opened, which is what makes the screen show its
    // message.
    return false;
  });
  auto* heif = screen.findChild<UrlLink*>(QStringLiteral("summary.heifExtensionLink"));
  ASSERT_TRUE(heif);
  QTest::mouseClick(heif, Qt::LeftButton);
  // Reset before the first assertion that follows the click: a failed ASSERT returns at once and
  // would leave behind an opener that refers to a local list.
  setUrlOpenerForTesting({});
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(transientText(&screen), QStringLiteral("Couldn\u2019t open ") + heif->url());
}

// A screen reader hears labels and tooltips, never identifiers.
TEST_F(ScanSummaryScreenTest, ScreenReadersHearLabelsNotIdentifiers) {
  TrashIconButton::setSummarySourceForTesting([]() -> QCoro::Task<TrashSummary> { co_return TrashSummary{}; });
  RouteLog log;
  ScanSummaryRoutes r = routes(log);
  r.trashButton = nullptr;
  // The notice, the HEIC section and the kept section are all switched on, so the name check
  // covers their buttons and links as well as the default trash button.
  r.usageNoticeDue = [] { return true; };
  ScanSummaryDto summary = mixedSummary();
  summary.heicCodecMissing = 1;
  summary.previouslyKeptExcluded = 2;
  ScanSummaryScreen screen({QStringLiteral("/photos")}, summary, AppSettings{}, ScanSource::folders, {}, std::nullopt,
                           r);
  screen.resize(900, 700);
  screen.show();
  QCoreApplication::processEvents();
  // The helper returns the problems as text, so a failure prints them; an empty string means none
  // were found.
  EXPECT_EQ(testing::accessibleNameProblems(&screen), "");
  TrashIconButton::setSummarySourceForTesting({});
}

// The page by Tab: the app bar, the cards top to bottom, the bottom bar;
// every stop named, with a role.
TEST_F(ScanSummaryScreenTest, TabWalksThePageInReadingOrderAndEveryStopIsNamed) {
  TrashIconButton::setSummarySourceForTesting([]() -> QCoro::Task<TrashSummary> { co_return TrashSummary{}; });
  RouteLog log;
  ScanSummaryRoutes r = routes(log);
  r.trashButton = nullptr;
  r.usageNoticeDue = [] { return true; };
  ScanSummaryDto summary = mixedSummary();
  summary.heicCodecMissing = 1;
  summary.previouslyKeptExcluded = 2;
  ScanSummaryScreen screen({QStringLiteral("/photos")}, summary, AppSettings{}, ScanSource::folders, {}, std::nullopt,
                           r);
  screen.resize(900, 700);
  screen.show();
  screen.activateWindow();
  // Tab moves the focus only in an active window, so the walk means nothing until the window
  // system has activated this one. The assertion ends the test here if that does not happen.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
  EXPECT_EQ(testing::tabWalkProblems(&screen, 4), "");
  TrashIconButton::setSummarySourceForTesting({});
}

}  // namespace
}  // namespace zandel
