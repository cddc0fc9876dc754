// Every page built in one theme and switched live to the other must look
// exactly like the same page built in that theme, and must keep no colour of
// the theme it left (a pinned palette role, a colour written into a style
// sheet). Every icon a page shows comes from the program's icon set.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <QVariantAnimation>

#include <memory>
#include <set>

#include "app/screens/screen_test_support.h"
#include "screen_gallery/gallery_pages.h"
#include "services/image_loader/image_loader.h"
#include "services/settings/locale_controller.h"
#include "services/settings/theme_controller.h"
#include "support/animation_clock.h"
#include "zandel_app.h"
#include "zandel_ui_kit/material_icon.h"

namespace zandel {
namespace {

using testing::TestAnimationClock;

struct Shot {
  QImage image;
  // What a person sees, and the widgets under it, for the messages.
  std::vector<QPointer<QWidget>> windows;
  std::vector<std::unique_ptr<ZandelApp>> owned;
};

bool dialogShown() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && qobject_cast<QDialog*>(w)) return true;
  }
  return false;
}

// Lets the page load (settings, lists, names, images, its dialog) on the test
// clock.
void settle(TestAnimationClock& clock, bool withDialog) {
  ImageLoader& images = ImageLoader::instance();
  for (int round = 0; round < 30; ++round) {
    clock.advance(50);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  // Then until the workers are done and the dialog is up, on the wall clock:
  // they run on threads of their own.
  QDeadlineTimer deadline(10000);
  while ((images.inFlight() > 0 || (withDialog && !dialogShown())) && !deadline.hasExpired()) {
    images.waitForWorkers();
    clock.advance(16);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  for (int round = 0; round < 5; ++round) {
    clock.advance(50);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
}

// The root window and the page's dialogs side by side, in a fixed order.
QImage grabWindows(const std::vector<QWidget*>& windows) {
  std::vector<QImage> images;
  int width = 0;
  int height = 0;
  for (QWidget* w : windows) {
    images.push_back(w->grab().toImage().convertToFormat(QImage::Format_ARGB32));
    width += images.back().width();
    height = std::max(height, images.back().height());
  }
  QImage all(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
  all.fill(Qt::transparent);
  QPainter p(&all);
  int x = 0;
  for (const QImage& image : images) {
    p.drawImage(x, 0, image);
    x += image.width();
  }
  return all;
}

std::vector<QWidget*> shownWindows(ZandelApp* root) {
  std::vector<QWidget*> windows{root};
  std::vector<QWidget*> dialogs;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w != root && w->isVisible() && qobject_cast<QDialog*>(w)) dialogs.push_back(w);
  }
  std::sort(dialogs.begin(), dialogs.end(), [](QWidget* a, QWidget* b) { return a->objectName() < b->objectName(); });
  windows.insert(windows.end(), dialogs.begin(), dialogs.end());
  return windows;
}

void closeDialogs(ZandelApp* root) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w != root && qobject_cast<QDialog*>(w)) {
      w->close();
      w->deleteLater();
    }
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // What the closed pages were awaiting (a followed scan) ends from the event loop.
  QCoreApplication::sendPostedEvents();
}

void setTheme(bool dark) { appThemeMode().setValue(dark ? ThemeMode::dark : ThemeMode::light); }

// The colours only the other theme has: a view still showing one of them did
// not follow the switch.
std::set<QRgb> colorsOnlyIn(bool dark) {
  const ColorScheme& mine = dark ? zandelDarkColorScheme() : zandelColorScheme();
  const ColorScheme& other = dark ? zandelColorScheme() : zandelDarkColorScheme();
  const auto rolesOf = [](const ColorScheme& s) {
    std::set<QRgb> out;
    const auto* first = reinterpret_cast<const unsigned char*>(&s.primary);
    const auto* last = reinterpret_cast<const unsigned char*>(&s.onTipContainer);
    for (const unsigned char* at = first; at <= last; at += sizeof(QRgb)) {
      out.insert(*reinterpret_cast<const QRgb*>(at) | 0xFF000000u);
    }
    return out;
  };
  std::set<QRgb> only = rolesOf(other);
  for (QRgb rgb : rolesOf(mine)) only.erase(rgb);
  return only;
}

QString describe(const QWidget* w) {
  QStringList chain;
  for (const QWidget* at = w; at && chain.size() < 4; at = at->parentWidget()) {
    chain << QStringLiteral("%1(%2)").arg(QString::fromLatin1(at->metaObject()->className()), at->objectName());
  }
  return chain.join(QStringLiteral(" < "));
}

// Views that pinned a colour of the theme they left, in a palette role they
// set themselves or in their style sheet.
QStringList stalePaletteColours(const std::vector<QWidget*>& windows, bool dark) {
  const std::set<QRgb> stale = colorsOnlyIn(dark);
  static const QRegularExpression hex(QStringLiteral("#([0-9a-fA-F]{6})\\b"));
  // The themed sheets write their colours as rgba(r, g, b, a).
  static const QRegularExpression rgba(QStringLiteral("rgba?\\((\\d+),\\s*(\\d+),\\s*(\\d+)"));
  QStringList found;
  for (QWidget* window : windows) {
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
      if (!w->isVisibleTo(window)) continue;
      const QPalette& palette = w->palette();
      for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = static_cast<QPalette::ColorRole>(role);
        if (r == QPalette::NoRole || !(palette.resolveMask() & (quint64(1) << role))) continue;
        const QRgb rgb = palette.color(QPalette::Active, r).rgb() | 0xFF000000u;
        if (stale.count(rgb))
          found << QStringLiteral("%1 palette role %2 #%3")
                       .arg(describe(w))
                       .arg(role)
                       .arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0'));
      }
      for (const QRegularExpressionMatch& m : hex.globalMatch(w->styleSheet())) {
        const QRgb rgb = m.captured(1).toUInt(nullptr, 16) | 0xFF000000u;
        if (stale.count(rgb)) found << QStringLiteral("%1 style sheet %2").arg(describe(w), m.captured(0));
      }
      for (const QRegularExpressionMatch& m : rgba.globalMatch(w->styleSheet())) {
        const QRgb rgb = qRgb(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (stale.count(rgb)) found << QStringLiteral("%1 style sheet %2").arg(describe(w), m.captured(0));
      }
    }
  }
  return found;
}

struct Rendered {
  QImage image;
  QStringList stale;
  QStringList foreignIcons;
};

// Shown icons that are empty or not of the program's icon set (a desktop
// theme's, a style's standard icon).
QStringList foreignIcons(const std::vector<QWidget*>& windows) {
  QStringList found;
  const auto check = [&found](const QIcon& icon, const QWidget* owner, const QString& what) {
    if (!isMaterialIcon(icon)) {
      found << QStringLiteral("%1 %2: %3")
                   .arg(describe(owner), what, icon.isNull() ? QStringLiteral("null") : icon.name());
    }
  };
  for (QWidget* window : windows) {
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
      if (!w->isVisibleTo(window)) continue;
      if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->icon().isNull()) {
        check(button->icon(), w, QStringLiteral("button icon"));
      }
      if (auto* box = qobject_cast<QComboBox*>(w)) {
        for (int i = 0; i < box->count(); ++i) {
          const QIcon icon = box->itemIcon(i);
          if (!icon.isNull()) check(icon, w, QStringLiteral("item %1").arg(i));
        }
      }
      if (!w->windowIcon().isNull() && w->isWindow() && w->windowIcon().cacheKey() != qApp->windowIcon().cacheKey()) {
        check(w->windowIcon(), w, QStringLiteral("window icon"));
      }
    }
  }
  return found;
}

// The page started in `startDark`, optionally switched live to `dark` by
// `switchTheme`, as a person sees it.
Rendered render(const QString& page, bool startDark, std::optional<bool> dark = std::nullopt,
                const std::function<void(ZandelApp&)>& switchTheme = {}) {
  TestAnimationClock clock;
  // English stored too: a choice in the settings applies the stored language.
  gallery::prepareSettings(startDark, QStringLiteral("en"));
  setTheme(startDark);
  auto owned = std::make_unique<ZandelApp>();
  ZandelApp& window = *owned;
  window.resize(1024, 700);
  window.show();
  gallery::showPage(page, &window, gallery::Photos::missing);
  const bool withDialog = page.endsWith(QLatin1String("-dialog"));
  settle(clock, withDialog);
  if (dark) {
    if (switchTheme) {
      switchTheme(window);
    } else {
      setTheme(*dark);
    }
    EXPECT_NE(window.themeAnimation(), nullptr);
  }
  settle(clock, withDialog);
  EXPECT_EQ(window.themeAnimation(), nullptr);
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  const std::vector<QWidget*> windows = shownWindows(&window);
  Rendered out{grabWindows(windows), stalePaletteColours(windows, dark.value_or(startDark)), foreignIcons(windows)};
  closeDialogs(&window);
  // A scan still running stops with the window; its listener ends from the event loop.
  owned.reset();
  QCoreApplication::sendPostedEvents();
  return out;
}

// Where the two images differ: the count of differing pixels and the views
// under the first few.
QString differences(const QImage& expected, const QImage& actual, const QString& page) {
  if (expected.size() != actual.size()) {
    return QStringLiteral("sizes differ: %1x%2 and %3x%4")
        .arg(expected.width())
        .arg(expected.height())
        .arg(actual.width())
        .arg(actual.height());
  }
  int count = 0;
  QRect box;
  for (int y = 0; y < expected.height(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
    for (int x = 0; x < expected.width(); ++x) {
      const int d = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                              std::abs(qBlue(a[x]) - qBlue(b[x])), std::abs(qAlpha(a[x]) - qAlpha(b[x]))});
      if (d > 2) {
        ++count;
        box |= QRect(x, y, 1, 1);
      }
    }
  }
  if (count == 0) return {};
  const QString folder = qEnvironmentVariable("ZANDEL_THEME_SHOTS");
  if (!folder.isEmpty()) {
    QDir().mkpath(folder);
    expected.save(QDir(folder).filePath(page + QStringLiteral("-expected.png")));
    actual.save(QDir(folder).filePath(page + QStringLiteral("-switched.png")));
  }
  return QStringLiteral("%1 pixels differ within (%2,%3 %4x%5)")
      .arg(count)
      .arg(box.x())
      .arg(box.y())
      .arg(box.width())
      .arg(box.height());
}

class ThemeSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    appLocale().setValue(LocaleTag::parse(u"en"));
    testing::useEnglish();
    // The first window of a process lays its text out while the fonts'
    // caches fill, a pixel off here and there; every rendering compared
    // comes after one.
    static const bool warm = [] {
      render(QStringLiteral("review-similar"), false);
      render(QStringLiteral("scan-running"), false);
      return true;
    }();
    (void)warm;
  }
  void TearDown() override {
    setTheme(false);
    appLocale().setValue(std::nullopt);
  }
};

class PageThemeSwitchTest : public ThemeSwitchTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PageThemeSwitchTest, PageSwitchedLiveLooksLikeThePageStartedInThatTheme) {
  const QString page = QString::fromLatin1(GetParam());
  for (const bool toDark : {true, false}) {
    SCOPED_TRACE(toDark ? "light to dark" : "dark to light");
    const Rendered started = render(page, toDark, std::nullopt);
    const Rendered switched = render(page, !toDark, toDark);
    EXPECT_TRUE(started.stale.isEmpty()) << started.stale.join(u'\n').toStdString();
    EXPECT_TRUE(started.foreignIcons.isEmpty()) << started.foreignIcons.join(u'\n').toStdString();
    EXPECT_TRUE(switched.stale.isEmpty()) << switched.stale.join(u'\n').toStdString();
    const QString diff = differences(started.image, switched.image,
                                     page + (toDark ? QStringLiteral("-dark") : QStringLiteral("-light")));
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
  }
}

// The road a person takes: the settings cards are made anew for the choice
// while the light theme is still in force, then the theme switches.
TEST_F(ThemeSwitchTest, ChoosingDarkOrLightInTheSettingsRestylesTheCardsJustMade) {
  for (const bool toDark : {true, false}) {
    SCOPED_TRACE(toDark ? "to dark" : "to light");
    const Rendered started = render(QStringLiteral("settings"), toDark);
    const Rendered switched = render(QStringLiteral("settings"), !toDark, toDark, [toDark](ZandelApp& window) {
      const QString name =
          toDark ? QStringLiteral("settings.appearance.dark") : QStringLiteral("settings.appearance.light");
      auto* choice = window.findChild<QAbstractButton*>(name);
      ASSERT_NE(choice, nullptr);
      QTest::mouseClick(choice, Qt::LeftButton);
    });
    EXPECT_TRUE(switched.stale.isEmpty()) << switched.stale.join(u'\n').toStdString();
    const QString diff =
        differences(started.image, switched.image,
                    toDark ? QStringLiteral("settings-chosen-dark") : QStringLiteral("settings-chosen-light"));
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPage, PageThemeSwitchTest,
                         ::testing::Values("scan-idle", "scan-running", "scan-dialog", "summary", "review",
                                           "review-similar", "swipe", "commit", "trash-empty", "trash-mixed",
                                           "trash-dialog", "settings", "settings-open", "about", "notices"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace zandel
