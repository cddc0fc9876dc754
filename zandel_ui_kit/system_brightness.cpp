/*
 * Finds out whether the system looks dark by trying sources in order: a registry value on Windows,
 * then the desktop's portal setting, then the recorded platform palette. SystemAppearance queries
 * the portal once over D-Bus and then listens for its change signal; both paths end in
 * takeColorScheme(). Since the answer comes later through the event loop, early calls may rest on
 * the palette, and changed() tells when the preference differs.
 */
#include "zandel_ui_kit/system_brightness.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSettings>

#if defined(Q_OS_LINUX)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#endif

#include <optional>

namespace zandel {
namespace {

std::optional<bool>& paletteWasDark() {
  static std::optional<bool> dark;
  return dark;
}

#if defined(Q_OS_LINUX)
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

// The portal wraps the value in one variant, older ones in two.
QVariant unwrapped(QVariant value) {
  while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
    value = qvariant_cast<QDBusVariant>(value).variant();
  }
  return value;
}
#endif

}  // namespace

void rememberSystemPalette() {
  // Tests whether a value is recorded, not whether it was dark. Only the first call records, so a
  // later one cannot pick up the application's own palette.
  if (paletteWasDark()) return;
  const QPalette palette = QGuiApplication::palette();
  // Dark means the window background is darker than the text on it.
  paletteWasDark() = palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

bool systemPrefersDark() {
#if defined(Q_OS_WIN)
  const QSettings personalize(
      QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
      QSettings::NativeFormat);
  const QVariant light = personalize.value(QStringLiteral("AppsUseLightTheme"));
  // If the value is missing, the sources below decide.
  if (light.isValid()) return light.toInt() == 0;
#endif
  if (const std::optional<bool> desktop = SystemAppearance::instance().prefersDark()) return *desktop;
  rememberSystemPalette();
  return *paletteWasDark();
}

SystemAppearance::SystemAppearance() { ask(); }

SystemAppearance& SystemAppearance::instance() {
  // Never deleted, so the reference stays valid until the process ends.
  static SystemAppearance* appearance = new SystemAppearance;
  return *appearance;
}

void SystemAppearance::takeColorScheme(uint value) {
  // Values other than 1 and 2, including the 0 that toUInt() gives for an unreadable value, mean
  // no preference.
  const std::optional<bool> next = value == 1 ? std::optional(true) : value == 2 ? std::optional(false) : std::nullopt;
  // The preference starts as none, so a first answer of "no preference" emits nothing.
  if (next == prefersDark_) return;
  prefersDark_ = next;
  emit changed();
}

void SystemAppearance::ask() {
#if defined(Q_OS_LINUX)
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  // Asked without waiting: a desktop without the portal answers with an
  // error, and the palette decides.
  QDBusMessage read =
      QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("Read"));
  read << kAppearance << kColorScheme;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
    const QDBusPendingReply<QVariant> reply = *call;
    if (!reply.isError()) takeColorScheme(unwrapped(reply.value()).toUInt());
    // Runs for errors too; otherwise the finished watcher would stay until its parent is
    // destroyed.
    call->deleteLater();
  });
  // D-Bus signals connect by name only.
  bus.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
              SLOT(onSettingChanged(QString, QString, QDBusVariant)));
#endif
}

void SystemAppearance::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
#if defined(Q_OS_LINUX)
  // The portal reports changes of other settings through the same signal, so both names must
  // match.
  if (group == kAppearance && key == kColorScheme) takeColorScheme(unwrapped(value.variant()).toUInt());
#else
  Q_UNUSED(group);
  Q_UNUSED(key);
  Q_UNUSED(value);
#endif
}

}  // namespace zandel
