#include "zandel_app.h"
#include "services/app_info/package_info.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QVariantAnimation>

#include "l10n/app_localizations_ext.h"
#include "l10n/locale_resolution.h"
#include "screens/about/about_screen.h"
#include "screens/scan/scan_screen.h"
#include "screens/settings/settings_screen.h"
#include "services/settings/locale_controller.h"
#include "services/settings/theme_controller.h"
#include "shell/app_navigator.h"
#include "shell/message_area.h"
#include "src/engine/engine_events.h"
#include "widgets/screen_message.h"
#include "zandel_ui_kit/system_brightness.h"

namespace zandel {
namespace {

// Long enough to read three lines.
constexpr int kLongMessageMs = 12000;

QColor blend(const QColor& from, const QColor& to, double t) {
  const auto mix = [t](int a, int b) { return int(a + (b - a) * t + 0.5); };
  return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()),
                mix(from.alpha(), to.alpha()));
}

QPalette blend(const QPalette& from, const QPalette& to, double t) {
  QPalette out = to;
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      const auto r = QPalette::ColorRole(role);
      if (r == QPalette::NoRole) continue;
      out.setColor(group, r, blend(from.color(group, r), to.color(group, r), t));
    }
  }
  return out;
}

}  // namespace

const QStringList& ZandelApp::glyphFallbackFamilies() {
  static const QStringList families{
      // Simplified Chinese
      QStringLiteral("Microsoft YaHei"), QStringLiteral("PingFang SC"), QStringLiteral("Noto Sans CJK SC"),
      QStringLiteral("Noto Sans SC"),
      // Japanese
      QStringLiteral("Yu Gothic"), QStringLiteral("Meiryo"), QStringLiteral("MS Gothic"),
      QStringLiteral("Hiragino Sans"), QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans JP"),
      // Korean
      QStringLiteral("Malgun Gothic"), QStringLiteral("Apple SD Gothic Neo"), QStringLiteral("Noto Sans CJK KR"),
      QStringLiteral("Noto Sans KR"),
      // General
      QStringLiteral("Segoe UI"), QStringLiteral("Arial"), QStringLiteral("Noto Sans")};
  return families;
}

ZandelTheme ZandelApp::withGlyphFallback(ZandelTheme theme) {
  QStringList families = theme.font.families();
  if (families.isEmpty()) families << theme.font.family();
  families.resize(1);
  families << glyphFallbackFamilies();
  theme.font.setFamilies(families);
  return theme;
}

const ZandelTheme& ZandelApp::appTheme() {
  static const ZandelTheme theme = withGlyphFallback(zandelTheme());
  return theme;
}

const ZandelTheme& ZandelApp::appDarkTheme() {
  static const ZandelTheme theme = withGlyphFallback(zandelDarkTheme());
  return theme;
}

ZandelApp::ZandelApp(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("app.root"));
  setWindowTitle(kAppName);
  resize(1280, 800);

  navigator_ = new AppNavigator(this);
  navigator_->registerRoute(QStringLiteral("/settings"), [] { return new SettingsScreen(); });
  navigator_->registerRoute(QStringLiteral("/about"), [] { return new AboutScreen(); });
  setCentralWidget(navigator_);
  // Message bars float over every page of the window.
  new MessageArea(this);

  // The platform's palette decides "follow the system" where no setting
  // tells; it must be read before the first theme replaces it.
  rememberSystemPalette();
  QApplication::setFont(appTheme().font);
  applyLocale();
  applyTheme(false);
  navigator_->setHome(new ScanScreen());

  connect(&appThemeMode(), &ThemeController::changed, this, [this] { applyTheme(true); });
  connect(&appLocale(), &LocaleController::changed, this, [this] { applyLocale(); });
  // The engine started its photo store afresh: the person hears it once, in plain words (the log has the rest).
  connect(&EngineEvents::instance(), &EngineEvents::reported, this, [this](const EngineEvent& event) {
    if (event.name != QLatin1String("photo_store_kept_aside")) return;
    showScreenMessage(this, AppLocalizationsX::l10n().photoStoreReplacedMessage(kAppName),
                      QStringLiteral("app.photoStoreReplaced"), kLongMessageMs);
  });
}

ZandelApp::~ZandelApp() {
  if (toolkitTranslator_) QCoreApplication::removeTranslator(toolkitTranslator_.get());
}

const ZandelTheme& ZandelApp::activeTheme() const {
  switch (appThemeMode().value()) {
    case ThemeMode::light:
      return appTheme();
    case ThemeMode::dark:
      return appDarkTheme();
    case ThemeMode::system:
      break;
  }
  return systemPrefersDark() ? appDarkTheme() : appTheme();
}

QVariantAnimation* ZandelApp::themeAnimation() const { return themeAnimation_; }

void ZandelApp::applyTheme(bool animate) {
  const QPalette target = activeTheme().palette();
  if (themeAnimation_) {
    themeAnimation_->stop();
    themeAnimation_->deleteLater();
    themeAnimation_ = nullptr;
  }
  if (!animate) {
    shownPalette_ = target;
    QApplication::setPalette(target);
    return;
  }
  // From whatever is on screen now, so a change during a change stays smooth.
  const QPalette from = QApplication::palette();
  auto* animation = new QVariantAnimation(this);
  animation->setObjectName(QStringLiteral("app.themeAnimation"));
  animation->setDuration(kThemeChangeMs);
  animation->setStartValue(0.0);
  animation->setEndValue(1.0);
  connect(animation, &QVariantAnimation::valueChanged, this,
          [from, target](const QVariant& t) { QApplication::setPalette(blend(from, target, t.toDouble())); });
  connect(animation, &QVariantAnimation::finished, this, [this, animation, target] {
    QApplication::setPalette(target);
    shownPalette_ = target;
    if (themeAnimation_ == animation) themeAnimation_ = nullptr;
    animation->deleteLater();
  });
  themeAnimation_ = animation;
  animation->start();
}

void ZandelApp::applyLocale() {
  const auto& chosen = appLocale().value();
  const AppLocalizations table =
      chosen ? AppLocalizations::lookup(resolveLocale({*chosen}, AppLocalizations::supportedLocales()))
             : AppLocalizations::resolve(QString(), platformPreferredLanguages(QLocale::system().uiLanguages()));
  AppLocalizationsX::install(table);
  const QLocale locale(table.localeName());
  QLocale::setDefault(locale);

  // The toolkit's own texts (standard buttons and dialogs) in the same language.
  if (toolkitTranslator_) QCoreApplication::removeTranslator(toolkitTranslator_.get());
  toolkitTranslator_ = std::make_unique<QTranslator>();
  if (toolkitTranslator_->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(toolkitTranslator_.get());
  } else {
    toolkitTranslator_.reset();
  }
  // Views read their texts again when told the language changed.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    QCoreApplication::postEvent(window, new QEvent(QEvent::LanguageChange));
  }
}

void ZandelApp::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ThemeChange && appThemeMode().value() == ThemeMode::system) applyTheme(true);
}

}  // namespace zandel
