#include "zandel_app.h"
#include "services/app_info/package_info.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPointer>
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
#include "widgets/desktop_input_rules.h"
#include "widgets/screen_message.h"
#include "zandel_ui_kit/focus_ring.h"
#include "zandel_ui_kit/system_brightness.h"
#include "zandel_ui_kit/zandel_style.h"

namespace zandel {
namespace {

// Long enough to read three lines.
constexpr int kLongMessageMs = 12000;

// The window as it looked before a theme change, over the new look and
// fading out: every view takes the new colours once, at the start, and never
// sees a colour between the two themes.
class ThemeFadeCover : public QWidget {
 public:
  ThemeFadeCover(QPixmap before, QWidget* window) : QWidget(window), before_(std::move(before)) {
    setObjectName(QStringLiteral("app.themeFade"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(window->rect());
    raise();
    show();
  }
  void setOpacity(double opacity) {
    opacity_ = opacity;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setOpacity(opacity_);
    painter.drawPixmap(0, 0, before_);
  }

 private:
  QPixmap before_;
  double opacity_ = 1.0;
};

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
  // Tab, Enter and the wheel work the same on every page.
  DesktopInputRules::install();

  navigator_ = new AppNavigator(this);
  navigator_->registerRoute(QStringLiteral("/settings"), [] { return new SettingsScreen(); });
  navigator_->registerRoute(QStringLiteral("/about"), [] { return new AboutScreen(); });
  setCentralWidget(navigator_);
  // Message bars float over every page of the window.
  new MessageArea(this);

  // The platform's palette decides "follow the system" where no setting
  // tells; it must be read before the first theme replaces it.
  rememberSystemPalette();
  ZandelStyle::install();
  FocusRing::install();
  QApplication::setFont(appTheme().font);
  applyLocale();
  applyTheme(false);
  navigator_->setHome(new ScanScreen());

  connect(&appThemeMode(), &ThemeController::changed, this, [this] { applyTheme(true); });
  // The desktop's own switch, while the appearance follows the system.
  connect(&SystemAppearance::instance(), &SystemAppearance::changed, this, [this] {
    if (appThemeMode().value() == ThemeMode::system) applyTheme(true);
  });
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
  // Told again what is shown already (the desktop confirming its setting).
  if (animate && QApplication::palette() == target) return;
  if (themeAnimation_) {
    themeAnimation_->stop();
    themeAnimation_->deleteLater();
    themeAnimation_ = nullptr;
  }
  delete themeFade_.data();
  // What is on screen now, to fade from.
  ThemeFadeCover* cover = animate && isVisible() ? new ThemeFadeCover(grab(), this) : nullptr;
  QApplication::setPalette(target);
  if (!animate) return;
  themeFade_ = cover;
  auto* animation = new QVariantAnimation(this);
  animation->setObjectName(QStringLiteral("app.themeAnimation"));
  animation->setDuration(kThemeChangeMs);
  animation->setStartValue(1.0);
  animation->setEndValue(0.0);
  if (cover) {
    connect(animation, &QVariantAnimation::valueChanged, cover,
            [cover](const QVariant& opacity) { cover->setOpacity(opacity.toDouble()); });
  }
  connect(animation, &QVariantAnimation::finished, this, [this, animation] {
    delete themeFade_.data();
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
