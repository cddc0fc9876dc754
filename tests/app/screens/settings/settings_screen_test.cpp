/*
 * Runs the settings screen in a test environment and works its controls by object name, much as a
 * person would. An edit travels from the control through a queued save to the stored record and
 * the usage counters, and the tests check those ends along with the messages and dialogs on the
 * way. Because saves finish later, stored values are read only through a helper that waits behind
 * them. Language, theme, counters, log and test hooks belong to the whole process, so the fixture
 * sets or resets them around every test. Further tests look at painting, focus, the wheel and the
 * merging of edits without a screen.
 */
#include "screens/settings/settings_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>

#include "app/accessible_names.h"
#include "app/app_test_env.h"
#include "app/desktop_input.h"
#include "app/screens/screen_test_support.h"
#include "screens/settings/section_header_button.h"
#include "services/diagnostics/diagnostics_log.h"
#include "services/settings/coach_marks.h"
#include "services/settings/locale_controller.h"
#include "services/settings/settings_edits.h"
#include "services/settings/theme_controller.h"
#include "services/storage/preferences_store.h"
#include "shell/app_navigator.h"
#include "support/animation_clock.h"
#include "support/await.h"
#include "support/files.h"
#include "widgets/chip.h"
#include "widgets/file_dialogs.h"
#include "widgets/painted_switch.h"
#include "zandel/build_config.h"
#include "zandel_ui_kit/url_opener.h"
#include "zandel_ui_kit/zandel_theme.h"

namespace zandel {
namespace {

using testing::await;
using testing::clickIn;
using testing::openDialog;
using testing::shownMessage;
using testing::usageCount;
using testing::waitUntil;

// Stands in for the system's file dialogs. Choosing a folder counts as cancelled; saving records
// the title and the suggested name, in that order, and answers with `path`. An unset `path` means
// the person cancelled.
class SaveDialogs : public FileDialogs {
 public:
  QCoro::Task<std::optional<QString>> pickFolder(QWidget*, QString) override { co_return std::nullopt; }
  QCoro::Task<std::optional<QString>> saveFile(QWidget*, QString title, QString suggested) override {
    asked << title << suggested;
    co_return std::optional<QString>(path);  // a copy: co_return moves from a member
  }
  std::optional<QString> path;
  QStringList asked;
};

// Adds up the counters of all settings by walking the enum's values from 0 to `language`. That
// relies on `language` being the last value and on there being no gaps: a setting added after it
// would not be counted.
qint64 settingCounts() {
  qint64 total = 0;
  for (int s = 0; s <= static_cast<int>(UsageSetting::language); ++s) {
    total += usageCount(settingCounter(static_cast<UsageSetting>(s)));
  }
  return total;
}

class SettingsScreenTest : public ::testing::Test {
 protected:
  // Runs before any screen exists, so the page is built in English and its opening is counted by a
  // fresh recorder. Messages are cleared because their area outlives a test's page.
  void SetUp() override {
    testing::useEnglish();
    testing::clearMessages();
    DiagnosticsLog::resetForTesting();
    await(DiagnosticsLog::instance().init());
    testing::startUsageForTest();
    FileDialogs::setForTesting(&dialogs);
  }
  void TearDown() override {
    // The page goes first, while the dialogs and hooks it may use are still in place.
    screen.reset();
    FileDialogs::setForTesting(nullptr);
    SettingsScreen::setKeptPhotoCallsForTesting({});
    setUrlOpenerForTesting({});
    Usage::resetForTesting();
    DiagnosticsLog::resetForTesting();
    CoachMarkController::resetForTesting();
    // Tests that pick a language or an appearance change these shared values, and the next test
    // must not inherit them.
    appLocale().setValue(std::nullopt);
    appThemeMode().setValue(ThemeMode::system);
  }

  // Shows a new page and waits until its settings are loaded; before that a click could meet a
  // control without its stored value. Calling it again replaces the earlier page, so widget
  // pointers from before are no longer valid. The check is an EXPECT because ASSERT can't be used
  // in a function that returns a value.
  SettingsScreen& open(int width = 900) {
    screen = std::make_unique<SettingsScreen>();
    screen->resize(width, 700);
    screen->show();
    EXPECT_TRUE(waitUntil([&] { return screen->loaded(); }));
    return *screen;
  }
  // Finds a control by name, or gives null when the page has none; the tests use null to show that
  // a section's content is not built. Look a control up again after anything that can rebuild its
  // card.
  template <typename T = QAbstractButton>
  T* control(const QString& name) const {
    return screen->findChild<T*>(name);
  }
  void click(const QString& name) {
    auto* button = control<QAbstractButton>(name);
    // A failed ASSERT leaves only this helper. The test itself goes on, with the failure recorded
    // under the control's name.
    ASSERT_NE(button, nullptr) << name.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // Lets the edit's save finish.
  AppSettings stored() {
    // An edit whose before and after are equal changes no field, but it waits its turn like any
    // other. Once it is done, every save started earlier has been written.
    await(saveSettingsEdit(AppSettings(), AppSettings()));  // queues behind every earlier save
    return await(AppSettings::load());
  }
  void store(const AppSettings& settings) { await(settings.save()); }

  // Declared first, so the environment is ready before the other members and outlives them.
  testing::AppTestEnv env;
  SaveDialogs dialogs;
  std::unique_ptr<SettingsScreen> screen;
};

TEST_F(SettingsScreenTest, SideMarginsCentreA720PixelColumnAbove752Pixels) {
  // 752 is 720 plus 16 on each side, the width at which both rules give 16. Above it the rest is
  // split: (1,000 - 720) / 2 = 140. Below it the margin stays at 16.
  EXPECT_EQ(settingsSideMargin(752), 16);
  EXPECT_EQ(settingsSideMargin(1000), 140);
  EXPECT_EQ(settingsSideMargin(400), 16);
  for (int width : {500, 1200}) {
    open(width);
    // The margin follows the viewport and not the window, since a scroll bar can take some of the
    // window's width.
    const int viewport = control<QScrollArea>(QStringLiteral("settings.scroll"))->viewport()->width();
    const QMargins margins = control<QWidget>(QStringLiteral("settings.body"))->layout()->contentsMargins();
    EXPECT_EQ(margins.left(), settingsSideMargin(viewport)) << width;
    EXPECT_EQ(margins.right(), settingsSideMargin(viewport)) << width;
    const auto* card = control<QWidget>(QStringLiteral("settings.section.scope"));
    if (viewport > 752) {
      EXPECT_EQ(card->width(), 720);
    }
  }
}

TEST_F(SettingsScreenTest, KeepCountsRunFromOneToTen) {
  AppSettings start;
  // Both ends of the range are stored beforehand, so each row has exactly one button that can't go
  // further.
  start.keepCountSmall = 1;
  start.keepCountLarge = 10;
  store(start);
  open();
  // The three counts are built only once this section is opened.
  click(QStringLiteral("settings.keepCount.toggle"));
  ASSERT_NE(control(QStringLiteral("settings.keepCount.small.decrease")), nullptr);
  EXPECT_FALSE(control(QStringLiteral("settings.keepCount.small.decrease"))->isEnabled());
  EXPECT_TRUE(control(QStringLiteral("settings.keepCount.small.increase"))->isEnabled());
  EXPECT_TRUE(control(QStringLiteral("settings.keepCount.large.decrease"))->isEnabled());
  EXPECT_FALSE(control(QStringLiteral("settings.keepCount.large.increase"))->isEnabled());
  EXPECT_EQ(control(QStringLiteral("settings.keepCount.small.decrease"))->toolTip(), QStringLiteral("Decrease"));

  // The medium count was left at its default of 2, so one step gives 3, counted once.
  click(QStringLiteral("settings.keepCount.medium.increase"));
  EXPECT_EQ(control<QLabel>(QStringLiteral("settings.keepCount.medium.value"))->text(), QStringLiteral("3"));
  EXPECT_EQ(stored().keepCountMedium, 3);
  EXPECT_EQ(usageCount(settingCounter(UsageSetting::keepCountMedium)), 1);
}

TEST_F(SettingsScreenTest, TheAllChipSwitchesEveryTypeInOneEditCountingEach) {
  open();
  ASSERT_TRUE(control(QStringLiteral("settings.fileType.all"))->isChecked());
  click(QStringLiteral("settings.fileType.all"));
  const AppSettings s = stored();
  // Switching "All" off clears the whole set. It is one edit, yet each of the seven types it
  // changed moves a counter.
  EXPECT_EQ(s.fileTypes, FileTypeSet());
  EXPECT_EQ(settingCounts(), 7);
  EXPECT_FALSE(control(QStringLiteral("settings.fileType.all"))->isChecked());

  // Six types on: "All" is off; selecting it switches all seven on.
  for (const char* type : {"jpeg", "png", "heic", "tiff", "webp", "bmp"}) {
    // Only raw stays off, which is enough to keep "All" off.
    click(QStringLiteral("settings.fileType.") + QLatin1String(type));
  }
  EXPECT_FALSE(control(QStringLiteral("settings.fileType.all"))->isChecked());
  click(QStringLiteral("settings.fileType.all"));
  const AppSettings all = stored();
  EXPECT_TRUE(all.fileTypes.containsAll());
  EXPECT_TRUE(control(QStringLiteral("settings.fileType.all"))->isChecked());
}

TEST_F(SettingsScreenTest, AFileTypeChipOnIsFilledAndOneOffIsNot) {
  AppSettings start;
  start.fileTypes = FileTypeSet::all().with(FileType::png, false);
  store(start);
  // The palette belongs to the whole application, so it is kept here and put back at the end.
  const QPalette before = QApplication::palette();
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    QApplication::setPalette((dark ? zandelDarkTheme() : zandelTheme()).palette());
    // A new page for each theme, so its chips are built under the palette just set.
    open();
    auto* on = control(QStringLiteral("settings.fileType.jpeg"));
    auto* off = control(QStringLiteral("settings.fileType.png"));
    ASSERT_TRUE(on->isChecked());
    ASSERT_FALSE(off->isChecked());
    // The chip's fill beside its left edge, clear of the label.
    const auto fill = [](QWidget* chip) { return chip->grab().toImage().pixelColor(4, chip->height() / 2); };
    const QColor a = fill(on);
    const QColor b = fill(off);
    // The three channel differences added together. A sum of 48 is an average of 16 per channel,
    // enough to tell the two states apart by eye.
    const int difference =
        std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    EXPECT_GE(difference, 48) << a.name().toStdString() << " " << b.name().toStdString();
    EXPECT_EQ(b.rgb(), off->palette().color(QPalette::Window).rgb()) << "off: no fill, nothing sunken";
  }
  QApplication::setPalette(before);
}

TEST_F(SettingsScreenTest, ASliderDragCountsOnceAndNotWhenReleasedWhereItStarted) {
  open();
  // Acts out one drag: press, pass through the values, release. The values in between are moves of
  // the same drag and must not be counted on their own.
  auto drag = [&](std::initializer_list<int> values) {
    auto* slider = control<QWidget>(QStringLiteral("settings.preset.blur"))
                       ->findChild<QSlider*>(QStringLiteral("sensitivityTile.slider"));
    ASSERT_NE(slider, nullptr);
    slider->setSliderDown(true);
    for (int v : values) slider->setValue(v);
    slider->setSliderDown(false);
  };
  // The slider runs in thousandths, so releasing at 650 stores 0.65. Three values were passed but
  // only the release counts.
  drag({700, 300, 650});
  EXPECT_DOUBLE_EQ(stored().blurSensitivity, 0.65);
  EXPECT_EQ(usageCount(settingCounter(UsageSetting::blurSensitivity)), 1);

  // The drag starts and ends at 650, so nothing has changed and the count stays at 1, however far
  // it went in between.
  drag({100, 900, 650});
  EXPECT_EQ(usageCount(settingCounter(UsageSetting::blurSensitivity)), 1);
  // A release near a preset snaps to it.
  drag({520});
  // 520 is close enough to the balanced preset at 500 to become 0.5. That differs from the 0.65
  // before, so it counts.
  EXPECT_DOUBLE_EQ(stored().blurSensitivity, 0.5);
  EXPECT_EQ(usageCount(settingCounter(UsageSetting::blurSensitivity)), 2);
  EXPECT_TRUE(control(QStringLiteral("settings.preset.blur.balanced"))->isChecked());
}

TEST_F(SettingsScreenTest, OverlappingSavesKeepTheLastEditAndFieldsChangedElsewhere) {
  open();
  AppSettings dark = screen->settings();
  dark.appearanceMode = AppearanceMode::dark;
  // The task is kept and not awaited yet, so the next edit is made while this one may still be
  // saving.
  auto first = screen->update(dark);
  AppSettings light = dark;
  light.appearanceMode = AppearanceMode::light;
  light.keepCountSmall = 4;
  auto second = screen->update(light);
  // Another screen adds a recent library while the saves wait.
  AppSettings elsewhere = await(AppSettings::load()).withRecentLibrary(QStringLiteral("/photos"));
  // Writes the whole record from another place. The page's own saves must merge into it and not
  // overwrite the new library.
  await(elsewhere.save());
  // Awaited in the opposite order on purpose: the later edit has to win because it was made later,
  // whichever result is collected first.
  await(std::move(second));
  await(std::move(first));
  const AppSettings s = stored();
  EXPECT_EQ(s.appearanceMode, AppearanceMode::light);
  EXPECT_EQ(s.keepCountSmall, 4);
  EXPECT_EQ(s.recentLibraries, QStringList{QStringLiteral("/photos")});
  EXPECT_EQ(appThemeMode().value(), ThemeMode::light);
}

TEST_F(SettingsScreenTest, ChoosingSystemRemovesTheStoredLanguage) {
  AppSettings start;
  start.language = QStringLiteral("de");
  store(start);
  open();
  auto* language = control<QComboBox>(QStringLiteral("settings.language"));
  // "System" at index 0 and ten languages after it.
  ASSERT_EQ(language->count(), 11);
  EXPECT_EQ(language->currentData().toString(), QStringLiteral("de"));
  EXPECT_EQ(language->itemText(7), QStringLiteral("Português (Brasil)"));

  // Sets the running language to match the stored one, so the later check shows that choosing
  // "System" clears both.
  appLocale().setValue(localeFromBcp47(QStringLiteral("de")));
  // `activated` is the signal a combo box sends for a person's choice. Changing the index from
  // code would not send it.
  emit language->activated(0);
  EXPECT_EQ(stored().language, std::nullopt);
  // The key itself has to go. An empty value left behind would still count as a stored choice.
  EXPECT_FALSE(await(PreferencesStore::obtain())->contains(QStringLiteral("language")));
  EXPECT_EQ(appLocale().value(), std::nullopt);

  emit control<QComboBox>(QStringLiteral("settings.language"))->activated(7);
  EXPECT_EQ(stored().language, QStringLiteral("pt-BR"));
  ASSERT_TRUE(appLocale().value().has_value());
  // The region must survive the way from the list through the store to the running language, or
  // Brazilian Portuguese could turn into plain Portuguese.
  EXPECT_EQ(appLocale().value()->country, QStringLiteral("BR"));
}

TEST_F(SettingsScreenTest, RecentLibrariesAndTheUsageSwitchMoveNoSettingCounter) {
  AppSettings start;
  start.recentLibraries = {QStringLiteral("/photos/only")};
  store(start);
  open();
  click(QStringLiteral("settings.recent.remove"));
  // Removing is saved in the background, so the empty note is waited for and not expected right
  // after the click.
  ASSERT_TRUE(waitUntil([&] { return control<QLabel>(QStringLiteral("settings.recent.none")) != nullptr; }));
  EXPECT_EQ(control<QLabel>(QStringLiteral("settings.recent.none"))->text(),
            QStringLiteral("No libraries scanned yet."));
  EXPECT_TRUE(stored().recentLibraries.isEmpty());

  EXPECT_EQ(usageCount(UsageCounter::settingsOpened), 1);
  ASSERT_TRUE(Usage::enabled());
  click(QStringLiteral("settings.usageCounts"));
  ASSERT_TRUE(waitUntil([] { return !Usage::enabled(); }));
  // Neither removing a recent library nor switching the counting itself is a setting edit, so the
  // sum over all settings stays 0.
  EXPECT_EQ(settingCounts(), 0);
}

TEST_F(SettingsScreenTest, NoKeptPhotosSaysSoWithoutAsking) {
  int resets = 0;
  std::int64_t kept = 0;
  // The first call reports how many photos are kept, the second resets them. Both read `kept` by
  // reference, so the test can change the answer while the page is open.
  SettingsScreen::setKeptPhotoCallsForTesting({[&]() -> QCoro::Task<std::int64_t> { co_return kept; },
                                               [&]() -> QCoro::Task<std::int64_t> {
                                                 ++resets;
                                                 co_return kept;
                                               }});
  open();
  // With none kept, the call finishes without a dialog, so it can be awaited directly.
  await(screen->resetKeptPhotos());
  EXPECT_EQ(shownMessage(screen.get()), QStringLiteral("No photos are currently marked kept."));
  EXPECT_EQ(openDialog(QStringLiteral("settings.resetKeptDialog")), nullptr);
  EXPECT_EQ(resets, 0);

  kept = 3;
  testing::clearMessages();
  // Here the call stops at its question. Awaiting it now would wait for an answer nobody gives, so
  // the dialog is confirmed first and the task awaited afterwards.
  auto resetting = screen->resetKeptPhotos();
  QDialog* dialog = openDialog(QStringLiteral("settings.resetKeptDialog"));
  ASSERT_NE(dialog, nullptr);
  clickIn(dialog, QStringLiteral("settings.resetKept.confirm"));
  await(std::move(resetting));
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(shownMessage(screen.get()), AppLocalizationsX::l10n().settingsResetKeptPhotosSnackbar(3));
}

TEST_F(SettingsScreenTest, WithoutAMailHandlerTheSupportAddressIsCopied) {
  QList<QUrl> tried;
  // Returning false reports that nothing could open the link, which sends the page to its fallback
  // of copying the address.
  setUrlOpenerForTesting([&](const QUrl& url) {
    tried << url;
    return false;
  });
  // A known text in the clipboard, so an address left over from elsewhere can't make the later
  // check pass.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  open();
  await(screen->emailSupport());
  ASSERT_EQ(tried.size(), 1);
  EXPECT_EQ(tried[0].scheme(), QStringLiteral("mailto"));
  EXPECT_EQ(tried[0].query(QUrl::FullyDecoded), QStringLiteral("subject=Zandel problem report"));
  const QString address = QString::fromUtf8(build::kSupportMail);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), address);
  EXPECT_EQ(shownMessage(screen.get()), AppLocalizationsX::l10n().settingsDiagnosticsEmailCopiedSnackbar(address));
}

TEST_F(SettingsScreenTest, SavingDiagnosticsWritesOnlyWhereThePersonChose) {
  QTemporaryDir folder;
  open();
  // No path is set yet, so the dialog answers as cancelled: nothing is written and no message
  // appears.
  await(screen->saveDiagnostics());  // cancelled
  EXPECT_EQ(dialogs.asked.value(0), QStringLiteral("Save diagnostics to file"));
  EXPECT_TRUE(dialogs.asked.value(1).startsWith(QStringLiteral("zandel-diagnostics-")));
  EXPECT_TRUE(QDir(folder.path()).isEmpty());
  EXPECT_EQ(shownMessage(screen.get()), QString());

  // The folder `sub` does not exist yet, so saving also has to create it.
  dialogs.path = folder.filePath(QStringLiteral("sub/report.txt"));
  await(screen->saveDiagnostics());
  EXPECT_TRUE(QFileInfo::exists(*dialogs.path)) << shownMessage(screen.get()).toStdString();
  EXPECT_EQ(shownMessage(screen.get()), QStringLiteral("Diagnostics saved to ") + *dialogs.path);
}

TEST_F(SettingsScreenTest, ResetAllKeepsRecentLibrariesAndReturnsEverythingElse) {
  AppSettings start;
  // Every field set here differs from its default, so each check after the reset shows a real
  // change, or for the libraries a real exception.
  start.recentLibraries = {QStringLiteral("/a"), QStringLiteral("/b")};
  start.appearanceMode = AppearanceMode::dark;
  start.language = QStringLiteral("fr");
  start.keepCountLarge = 7;
  start.reviewSortAscending = true;
  store(start);
  open();

  // Closing the dialog without an answer changes nothing.
  auto cancelled = screen->resetAllSettings();
  ASSERT_NE(openDialog(QStringLiteral("settings.resetAllDialog")), nullptr);
  // The task is still waiting on this dialog. Rejecting it lets the task end, and only then is the
  // stored record compared.
  openDialog(QStringLiteral("settings.resetAllDialog"))->reject();
  await(std::move(cancelled));
  EXPECT_EQ(stored().keepCountLarge, 7);

  auto resetting = screen->resetAllSettings();
  clickIn(openDialog(QStringLiteral("settings.resetAllDialog")), QStringLiteral("settings.resetAll.confirm"));
  await(std::move(resetting));
  const AppSettings s = stored();
  AppSettings expected;
  expected.recentLibraries = start.recentLibraries;
  EXPECT_EQ(s.recentLibraries, expected.recentLibraries);
  EXPECT_EQ(s.appearanceMode, AppearanceMode::system);
  EXPECT_EQ(s.language, std::nullopt);
  // 3 is the default for the large count.
  EXPECT_EQ(s.keepCountLarge, 3);
  EXPECT_FALSE(s.reviewSortAscending);
  EXPECT_EQ(appLocale().value(), std::nullopt);
}

TEST_F(SettingsScreenTest, ReplayingTheTourCountsHelpAndSaysSo) {
  open();
  await(screen->replayCoachMarks());
  EXPECT_EQ(usageCount(UsageCounter::helpOpened), 1);
  EXPECT_EQ(shownMessage(screen.get()), QStringLiteral("Tour tips will show again as you use the app."));
}

TEST_F(SettingsScreenTest, AnotherLanguageRewritesTheWholePage) {
  open();
  AppLocalizationsX::install(AppLocalizations::lookup(LocaleTag::parse(u"de")));
  QEvent change(QEvent::LanguageChange);
  // Delivered directly to the page, so its texts are already rewritten when the next line reads
  // them.
  QApplication::sendEvent(screen.get(), &change);
  EXPECT_EQ(control<QLabel>(QStringLiteral("page.title"))->text(), AppLocalizationsX::l10n().commonSettings());
  // Without this difference the title check above would also pass on a page that was never
  // rewritten.
  EXPECT_NE(AppLocalizationsX::l10n().commonSettings(), QStringLiteral("Settings"));
  EXPECT_EQ(control<QLabel>(QStringLiteral("settings.recent.none"))->text(),
            AppLocalizationsX::l10n().settingsNoLibrariesYet());
  testing::useEnglish();
}

// A segment and the tonal "Rate" button keep their look and their label's
// room when focused: the focus ring around them shows the focus.
TEST_F(SettingsScreenTest, FocusedSegmentsAndTonalButtonsLookAsUnfocused) {
  open();
  screen->activateWindow();
  // A widget reports the focus only in an active window, so every focus check further down needs
  // this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
  for (const char* name : {"settings.appearance.dark", "settings.rawJpg.preferJpg", "settings.rateApp"}) {
    SCOPED_TRACE(name);
    auto* button = control(QLatin1String(name));
    ASSERT_NE(button, nullptr);
    const QImage unfocused = button->grab().toImage();
    // The reason matters: Tab marks this as focus by keyboard, the kind for which styles draw a
    // focus mark.
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());
    // The two pictures must match pixel for pixel, so a label moved by even one pixel is noticed.
    EXPECT_EQ(button->grab().toImage(), unfocused);
  }
}

// A segmented control is one pill: its end segments are round on their
// outer side and square where they meet their neighbour. A button lower than
// its two corner radii used to lose them and draw square ends.
TEST_F(SettingsScreenTest, TheSegmentsEndsAreRoundOnTheirOuterSide) {
  open();
  struct Case {
    const char* name;
    bool outerLeft;
  };
  for (const Case& c : {Case{"settings.rawJpg.preferRaw", true}, Case{"settings.rawJpg.keepBoth", false},
                        Case{"settings.appearance.light", true}, Case{"settings.appearance.system", false}}) {
    SCOPED_TRACE(c.name);
    auto* button = control(QLatin1String(c.name));
    ASSERT_NE(button, nullptr);
    const QImage look = button->grab().toImage();
    // The middle of the top edge lies on the outline whatever the corners do, so its colour serves
    // as the reference.
    const QRgb outline = look.pixel(look.width() / 2, 0);
    // An end segment has its outer side on the left when it comes first and on the right when it
    // comes last. On a round corner the extreme pixel lies outside the outline and differs; on a
    // square one it has the outline's colour.
    const int outerX = c.outerLeft ? 0 : look.width() - 1;
    const int innerX = c.outerLeft ? look.width() - 1 : 0;
    for (const int y : {0, look.height() - 1}) {
      EXPECT_NE(look.pixel(outerX, y), outline) << "a square outer corner at y " << y;
      EXPECT_EQ(look.pixel(innerX, y), outline) << "a round inner corner at y " << y;
    }
  }
}

// The Diagnostics and Reset cards open on a click, and show that they can:
// a pointing hand, a hover wash, keyboard focus, a chevron that turns.
TEST_F(SettingsScreenTest, TheCollapsibleCardsShowTheyOpenAndOpenFromTheKeyboard) {
  testing::TestAnimationClock clock;
  open();
  screen->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
  struct Card {
    const char* id;
    const char* content;
  };
  for (const Card& card : {Card{"settings.section.diagnostics", "settings.diagnostics.share"},
                           Card{"settings.section.reset", "settings.reset.all"}}) {
    SCOPED_TRACE(card.id);
    const QString headerName = QString::fromLatin1(card.id) + QStringLiteral(".header");
    auto* header = control<SectionHeaderButton>(headerName);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(header->focusPolicy(), Qt::StrongFocus);
    EXPECT_FALSE(header->isOpen());
    EXPECT_EQ(header->turn(), 0.0);
    // A closed card has no content widgets at all; they are made when it opens and removed when it
    // closes.
    EXPECT_EQ(control(QString::fromLatin1(card.content)), nullptr);
    // The other cards' titles: the same icon size and text.
    EXPECT_FALSE(header->text().isEmpty());

    // Enter and leave are sent by hand, so the result does not depend on where the real pointer
    // rests.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(header, &enter);
    EXPECT_TRUE(header->hovered());
    const QImage hovered = header->grab().toImage();
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(header, &leave);
    EXPECT_NE(header->grab().toImage(), hovered);

    // Enter opens it: the card is made anew with the chevron turning up.
    header->setFocus();
    QTest::keyClick(header, Qt::Key_Return);
    // `header` belonged to the card that has just been replaced, so it must not be used from here
    // on. The new header is found under the same name.
    auto* opened = control<SectionHeaderButton>(headerName);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isOpen());
    // Read before the clock moves, so the chevron must still be on its way. The 50 ms on top of
    // the turn's length make sure it has arrived at the next check.
    EXPECT_LT(opened->turn(), 1.0);
    clock.advance(SectionHeaderButton::kTurnMs + 50);
    EXPECT_EQ(opened->turn(), 1.0);
    EXPECT_NE(control(QString::fromLatin1(card.content)), nullptr);
    EXPECT_TRUE(opened->hasFocus());  // the keyboard stays on it

    // Space closes it again.
    QTest::keyClick(opened, Qt::Key_Space);
    // Closing replaces the card once more, so `opened` is out of date as well.
    auto* closed = control<SectionHeaderButton>(headerName);
    ASSERT_NE(closed, nullptr);
    EXPECT_FALSE(closed->isOpen());
    clock.advance(SectionHeaderButton::kTurnMs + 50);
    EXPECT_EQ(closed->turn(), 0.0);
    EXPECT_EQ(control(QString::fromLatin1(card.content)), nullptr);
  }
}

TEST_F(SettingsScreenTest, TheAboutEntryOpensTheAboutRoute) {
  // The entry opens a route, so this page is pushed onto a navigator of its own and not opened
  // through the fixture's helper.
  AppNavigator navigator;
  navigator.resize(900, 700);
  // The route is registered before the page is pushed, with a plain named widget that is enough to
  // recognise where the click led.
  navigator.registerRoute(QStringLiteral("/about"), [] {
    auto* about = new QWidget;
    about->setObjectName(QStringLiteral("about.screen"));
    return about;
  });
  auto* settings = new SettingsScreen;
  navigator.push(settings);
  navigator.show();
  ASSERT_TRUE(waitUntil([&] { return settings->loaded(); }));
  auto* about = settings->findChild<QPushButton*>(QStringLiteral("settings.about"));
  ASSERT_NE(about, nullptr);
  QTest::mouseClick(about, Qt::LeftButton);
  ASSERT_NE(navigator.currentWidget(), nullptr);
  EXPECT_EQ(navigator.currentWidget()->objectName(), QStringLiteral("about.screen"));
}

// The merge takes the stored record and writes only the fields in which before and after differ.
// The small count is 5 in the store and the default in both copies of the edit, so it is not part
// of the edit and stays 5.
TEST(SettingsEdits, AnEditWritesOnlyItsOwnFieldsOntoTheStoredRecord) {
  AppSettings stored;
  stored.recentLibraries = {QStringLiteral("/new")};
  stored.keepCountSmall = 5;
  AppSettings before;
  AppSettings after = before;
  after.keepCountLarge = 9;
  after.language = QStringLiteral("ja");
  const AppSettings merged = applySettingsEdit(stored, before, after);
  EXPECT_EQ(merged.recentLibraries, stored.recentLibraries);
  EXPECT_EQ(merged.keepCountSmall, 5);
  EXPECT_EQ(merged.keepCountLarge, 9);
  EXPECT_EQ(merged.language, QStringLiteral("ja"));
}

// File types are merged one by one and not as a single field. The store lacks png and the edit
// turns raw off, so the result lacks both. Copying the edit's whole set would bring png back.
TEST(SettingsEdits, AFileTypeEditLeavesTheOtherTypesAsStored) {
  AppSettings stored;
  stored.fileTypes = stored.fileTypes.with(FileType::png, false);
  AppSettings before;
  AppSettings after = before;
  after.fileTypes = after.fileTypes.with(FileType::raw, false);
  const AppSettings merged = applySettingsEdit(stored, before, after);
  EXPECT_EQ(merged.fileTypes, FileTypeSet::all().with(FileType::png, false).with(FileType::raw, false));
}

// A screen reader hears labels and tooltips, never identifiers, with every
// section open.
TEST_F(SettingsScreenTest, ScreenReadersHearLabelsNotIdentifiers) {
  AppSettings settings;
  settings.recentLibraries = {QStringLiteral("/photos/one"), QStringLiteral("/photos/two")};
  store(settings);
  open();
  for (QWidget* card : screen->findChildren<QWidget*>()) {
    if (!card->objectName().startsWith(QLatin1String("settings.section."))) continue;
    // Opens each closed section by its first button, when that button can be checked. Sections
    // without such a header are skipped.
    if (auto* header = card->findChild<QAbstractButton*>(); header && header->isCheckable() && !header->isChecked()) {
      header->click();
    }
  }
  // Lets the opened cards settle, so that their content is part of the check too.
  QCoreApplication::processEvents();
  EXPECT_EQ(testing::accessibleNameProblems(screen.get()), "");
  // Each preset chip has an identifier of its own.
  QStringList chips;
  for (Chip* chip : screen->findChildren<Chip*>()) {
    if (chip->objectName().startsWith(QLatin1String("settings.preset."))) chips << chip->objectName();
  }
  EXPECT_EQ(chips.size(), 6);
  // Putting the names in a set drops duplicates; six must remain, so no two chips share one.
  EXPECT_EQ(QSet<QString>(chips.begin(), chips.end()).size(), 6);
}

// Scrolling the page with the wheel passes over the combo boxes and the
// sliders without choosing anything: the trash is not emptied sooner, the
// language stays, the sensitivities stay.
TEST_F(SettingsScreenTest, TheWheelOverASettingScrollsThePageAndChangesNothing) {
  open(900);
  screen->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
  auto* scroll = control<QScrollArea>(QStringLiteral("settings.scroll"));
  QScrollBar* bar = scroll->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << "the page must scroll";
  QList<QWidget*> controls;
  for (QWidget* w : screen->findChildren<QWidget*>()) {
    // A scroll bar is a kind of slider too. It is left out because it is meant to move with the
    // wheel.
    if (qobject_cast<QComboBox*>(w) || (qobject_cast<QAbstractSlider*>(w) && !qobject_cast<QScrollBar*>(w))) {
      controls << w;
    }
  }
  ASSERT_EQ(controls.size(), 4) << "two sliders, two combo boxes";
  // Gives both kinds of control one number to compare: the chosen index of a combo box or the
  // position of a slider.
  const auto valueOf = [](QWidget* w) {
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentIndex();
    return qobject_cast<QAbstractSlider*>(w)->value();
  };
  for (QWidget* w : controls) {
    SCOPED_TRACE(w->objectName().toStdString());
    // This can move the page by itself, so the scroll position is read only afterwards.
    scroll->ensureWidgetVisible(w);
    const int value = valueOf(w);
    const int scrolled = bar->value();
    // At the very bottom the page can't go further down, so the wheel is rolled up there.
    // Otherwise a correct page would seem not to scroll. One notch of a wheel is 120.
    const bool down = scrolled < bar->maximum();
    testing::rollWheel(w, down ? -120 : 120);
    EXPECT_NE(bar->value(), scrolled) << "the page scrolls";
    EXPECT_EQ(valueOf(w), value);
  }
  // These are the defaults, since nothing was stored beforehand, and no setting counter may have
  // moved either.
  const AppSettings s = stored();
  EXPECT_EQ(s.autoEmptyTrashDays, 30);
  EXPECT_EQ(s.language, std::nullopt);
  EXPECT_DOUBLE_EQ(s.blurSensitivity, 0.5);
  EXPECT_DOUBLE_EQ(s.duplicateSensitivity, 0.5);
  EXPECT_EQ(settingCounts(), 0);
}

// An edit by keyboard leaves the keyboard where it was: the control is not
// made anew, it shows the new value; also when the edit is another language.
TEST_F(SettingsScreenTest, AnEditKeepsTheFocusOnTheControlThatMadeIt) {
  AppSettings start;
  // One below the limit, so that a single step further down in the test reaches 10 and disables
  // the button.
  start.keepCountLarge = 9;
  store(start);
  open();
  screen->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
  struct Case {
    const char* name;
    Qt::Key key;
  };
  for (const Case& c :
       {Case{"settings.includeSubfolders", Qt::Key_Space}, Case{"settings.fileType.png", Qt::Key_Space},
        Case{"settings.rawJpg.keepBoth", Qt::Key_Return}, Case{"settings.appearance.dark", Qt::Key_Space},
        Case{"settings.autoEmptyTrash", Qt::Key_Down}}) {
    SCOPED_TRACE(c.name);
    // This pointer turns null if the control is destroyed, which is how the test notices that an
    // edit rebuilt the control instead of updating it.
    QPointer<QWidget> edited = control<QWidget>(QString::fromLatin1(c.name));
    ASSERT_NE(edited, nullptr);
    edited->setFocus();
    QTest::keyClick(edited, c.key);
    // A rebuild could also come a turn later, so the event loop runs before the pointer is
    // checked.
    QCoreApplication::processEvents();
    ASSERT_NE(edited, nullptr) << "made anew";
    EXPECT_TRUE(edited->hasFocus());
    // The control found under the name must be the same object, not a second one beside it.
    EXPECT_EQ(edited, control<QWidget>(QString::fromLatin1(c.name)));
  }
  const AppSettings s = stored();
  EXPECT_FALSE(s.includeSubfolders);
  EXPECT_FALSE(s.fileTypes.contains(FileType::png));
  EXPECT_EQ(s.rawJpgPreference, RawJpgPreference::keepBoth);
  EXPECT_EQ(s.appearanceMode, AppearanceMode::dark);
  // One press of Down moves the choice from 30 days to the next entry, 90.
  EXPECT_EQ(s.autoEmptyTrashDays, 90);
  EXPECT_TRUE(control(QStringLiteral("settings.appearance.dark"))->isChecked());
  // The segments exclude one another, so the one chosen before has to be released without being
  // rebuilt.
  EXPECT_FALSE(control(QStringLiteral("settings.appearance.system"))->isChecked());

  // The last step up: the button stops taking the keyboard, its neighbour
  // takes it.
  click(QStringLiteral("settings.keepCount.toggle"));
  QPointer<QAbstractButton> plus = control(QStringLiteral("settings.keepCount.large.increase"));
  plus->setFocus();
  QTest::keyClick(plus, Qt::Key_Space);
  ASSERT_NE(plus, nullptr);
  EXPECT_FALSE(plus->isEnabled());
  // A disabled button can't hold the focus. Without a planned place for it, the person would be
  // thrown elsewhere on the page; the decrease button of the same row is the nearest useful one.
  EXPECT_EQ(QApplication::focusWidget(), control(QStringLiteral("settings.keepCount.large.decrease")));
  EXPECT_EQ(control<QLabel>(QStringLiteral("settings.keepCount.large.value"))->text(), QStringLiteral("10"));

  QPointer<QComboBox> language = control<QComboBox>(QStringLiteral("settings.language"));
  language->setFocus();
  AppLocalizationsX::install(AppLocalizations::lookup(LocaleTag::parse(u"de")));
  QEvent change(QEvent::LanguageChange);
  QApplication::sendEvent(screen.get(), &change);
  // A change of language alters the text of nearly everything, yet the combo box has to be the
  // same object with new item texts, or the focus would be lost.
  ASSERT_NE(language, nullptr);
  EXPECT_TRUE(language->hasFocus());
  EXPECT_EQ(language->itemText(0), AppLocalizationsX::l10n().settingsLanguageSystem());
  EXPECT_EQ(control(QStringLiteral("settings.keepCount.toggle"))->text(),
            AppLocalizationsX::l10n().settingsKeepCountTitle());
  testing::useEnglish();
}

// The whole page by Tab: top to bottom in reading order, every stop heard by
// its label with a role a person can use, every section open.
TEST_F(SettingsScreenTest, TabWalksThePageInReadingOrderAndEveryStopIsNamed) {
  AppSettings settings;
  settings.recentLibraries = {QStringLiteral("/photos/one"), QStringLiteral("/photos/two")};
  store(settings);
  open(900);
  screen->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
  // The walk is made twice: first with the sections closed, then with all of them open, since
  // opening adds stops that have to fit into the order.
  EXPECT_EQ(testing::tabWalkProblems(screen.get(), 30), "");
  for (const char* header :
       {"settings.section.diagnostics.header", "settings.section.reset.header", "settings.keepCount.toggle"}) {
    click(QString::fromLatin1(header));
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(testing::tabWalkProblems(screen.get(), 50), "");
  // The folder each remove button removes.
  EXPECT_EQ(testing::spokenName(control(QStringLiteral("settings.recent.remove"))),
            QStringLiteral("Remove from recent: /photos/one"));
}

}  // namespace
}  // namespace zandel
