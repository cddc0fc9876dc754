// The program's own controls look the same focused as unfocused: the focus
// ring around them shows the focus, and nothing inside them moves or shrinks
// (a border that grew on focus used to squeeze a short label like "Rate").
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

#include "screens/settings/section_header_button.h"
#include "widgets/button_styles.h"
#include "widgets/chip.h"
#include "widgets/painted_switch.h"
#include "zandel_ui_kit/material_icon.h"
#include "zandel_ui_kit/zandel_style.h"
#include "zandel_ui_kit/zandel_theme.h"

namespace zandel {
namespace {

QPushButton* styled(void (*style)(QAbstractButton*), const QString& text) {
  auto* button = new QPushButton(text);
  style(button);
  return button;
}

TEST(FocusLookTest, ControlsLookTheSameFocusedAsUnfocused) {
  ZandelStyle::install();
  struct Case {
    const char* name;
    std::function<QWidget*()> make;
  };
  const Case cases[] = {
      {"filled", [] { return styled(&styleFilledButton, QStringLiteral("Scan")); }},
      {"outlined", [] { return styled(&styleOutlinedButton, QStringLiteral("Back to review")); }},
      {"tonal", [] { return styled(&styleTonalButton, QStringLiteral("Rate")); }},
      {"text", [] { return styled(&styleTextButton, QStringLiteral("Undo")); }},
      {"tonal icon",
       [] {
         auto* button = new QToolButton;
         button->setIcon(materialIcon(MaterialIcon::chevronRight, &ColorScheme::onSecondaryContainer));
         styleTonalIconButton(button);
         return button;
       }},
      {"chip", [] { return new Chip(QStringLiteral("JPEG")); }},
      {"switch", [] { return new PaintedSwitch; }},
      {"section header",
       [] { return new SectionHeaderButton(MaterialIcon::tune, QStringLiteral("Sensitivity"), false); }},
  };
  for (const bool dark : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (dark ? " dark" : " light"));
      QWidget window;
      window.setPalette((dark ? zandelDarkTheme() : zandelTheme()).palette());
      auto* row = new QHBoxLayout(&window);
      auto* start = new QPushButton(QStringLiteral("Start"));
      row->addWidget(start);
      QWidget* control = c.make();
      control->setFocusPolicy(Qt::StrongFocus);
      row->addWidget(control);
      window.show();
      window.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
      start->setFocus();
      const QImage unfocused = control->grab().toImage();
      QTest::keyClick(start, Qt::Key_Tab);
      ASSERT_TRUE(control->hasFocus());
      EXPECT_EQ(control->grab().toImage(), unfocused);
    }
  }
}

}  // namespace
}  // namespace zandel
