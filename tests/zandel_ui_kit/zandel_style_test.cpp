/*
 * Checks the style by comparing pixels. One test grabs four controls before and after they get
 * keyboard focus and expects identical images; the other paints a tool button straight into a
 * transparent image and samples its alpha.
 */
#include "zandel_ui_kit/zandel_style.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionToolButton>
#include <QTest>
#include <QToolButton>

#include "zandel_ui_kit/zandel_theme.h"

namespace zandel {
namespace {

TEST(ZandelStyleTest, FocusNeverDrawsABoxInsideAControl) {
  ZandelStyle::install();
  QWidget window;
  window.setPalette(zandelTheme().palette());
  auto* row = new QHBoxLayout(&window);
  // Not under test itself: it holds the focus while the others are grabbed, and one Tab from it
  // leads to the first of them.
  auto* start = new QPushButton(QStringLiteral("Start"));
  row->addWidget(start);
  auto* plain = new QPushButton(QStringLiteral("Plain"));
  // A sheet as the screens give their buttons.
  auto* styled = new QPushButton(QStringLiteral("Rate"));
  styled->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid gray; border-radius: 8px; padding: 8px; }"));
  auto* tool = new QToolButton;
  tool->setText(QStringLiteral("Tool"));
  tool->setAutoRaise(true);
  auto* check = new QCheckBox(QStringLiteral("Check"));
  // Keep this in the order wanted for Tab, since the controls join the row in this order and each
  // Tab press below must reach the next entry.
  const QList<QWidget*> controls{plain, styled, tool, check};
  for (QWidget* control : controls) {
    control->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(control);
  }
  window.show();
  window.activateWindow();
  // Widgets report hasFocus() only in an active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  start->setFocus();
  QList<QImage> unfocused;
  for (QWidget* control : controls) unfocused << control->grab().toImage();
  // Reached with Tab, as the style draws a focus box only then.
  for (int i = 0; i < controls.size(); ++i) {
    SCOPED_TRACE(controls[i]->metaObject()->className());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(controls[i]->hasFocus());
    EXPECT_EQ(controls[i]->grab().toImage(), unfocused[i]);
  }
}

TEST(ZandelStyleTest, AFlatIconButtonShowsHoverAndPressAsARoundWash) {
  ZandelStyle style;
  // Hover is a raised button under the mouse; press is the sunken state alone.
  for (const QStyle::State state :
       {QStyle::State_MouseOver | QStyle::State_Raised, QStyle::State(QStyle::State_Sunken)}) {
    QStyleOptionToolButton option;
    option.rect = QRect(0, 0, 40, 40);
    option.palette = zandelTheme().palette();
    option.state = QStyle::State_Enabled | QStyle::State_AutoRaise | state;
    option.subControls = QStyle::SC_ToolButton;
    option.activeSubControls = QStyle::SC_ToolButton;
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      // The inner block ends the painter before the pixels are read.
      QPainter painter(&image);
      style.drawComplexControl(QStyle::CC_ToolButton, &option, &painter);
    }
    // A circle filling the 40 by 40 rectangle has radius 20 around (20, 20). The point (1, 1) lies
    // about 27 away and must stay clear, while (20, 2) lies 18 away and must be tinted.
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0) << "no square corner";
    EXPECT_GT(qAlpha(image.pixel(20, 2)), 0) << "a wash up to the edge";
    EXPECT_GT(qAlpha(image.pixel(20, 20)), 0);
  }
}

}  // namespace
}  // namespace zandel
