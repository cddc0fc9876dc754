// The root window: the page stack with the scan screen as its home, the light
// and dark themes following `appThemeMode`, and the message catalogue
// following `appLocale`.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>

#include "zandel_ui_kit/zandel_theme.h"

class QTranslator;
class QVariantAnimation;

namespace zandel {

class AppNavigator;

class ZandelApp : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int kThemeChangeMs = 200;

  explicit ZandelApp(QWidget* parent = nullptr);
  ~ZandelApp() override;

  AppNavigator* navigator() const { return navigator_; }
  // The theme in force (dark or light) for the current mode.
  const ZandelTheme& activeTheme() const;
  // The running theme change, or nullptr when none runs.
  QVariantAnimation* themeAnimation() const;

  // The themes the window uses: the kit's themes with the glyph fallback.
  static const ZandelTheme& appTheme();
  static const ZandelTheme& appDarkTheme();
  // Text tries the theme's family, then these families in order.
  static const QStringList& glyphFallbackFamilies();
  static ZandelTheme withGlyphFallback(ZandelTheme theme);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void applyTheme(bool animate);
  void applyLocale();

  AppNavigator* navigator_ = nullptr;
  QVariantAnimation* themeAnimation_ = nullptr;
  QPointer<QWidget> themeFade_;
  std::unique_ptr<QTranslator> toolkitTranslator_;
};

}  // namespace zandel
