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

#include "app/screens/screen_test_support.h"
#include "screens/review/exact_group_view.h"
#include "screens/settings/section_header_button.h"
#include "screens/swipe/swipe_widgets.h"
#include "services/image_loader/image_loader.h"
#include "widgets/button_styles.h"
#include "widgets/chip.h"
#include "widgets/painted_switch.h"
#include "widgets/photo_card/photo_card.h"
#include "widgets/photo_card/photo_card_image_area.h"
#include "zandel_ui_kit/material_icon.h"
#include "zandel_ui_kit/zandel_style.h"
#include "zandel_ui_kit/zandel_theme.h"

namespace zandel {
namespace {

// The button is made without a parent; the test's layout hands it to the window, which then
// deletes it.
QPushButton* styled(void (*style)(QAbstractButton*), const QString& text) {
  auto* button = new QPushButton(text);
  style(button);
  return button;
}

// Shared by the two photo controls. The path names no real picture, so the comparison is of the
// control's own painting and does not depend on an image file.
const PhotoDto kPhoto{.id = 7, .path = "/nowhere/IMG_0001.jpg", .sizeBytes = 2048};

// The look of `widget` once its photo and texts have arrived.
QImage settledLook(QWidget* widget) {
  // Starts null, so at least two grabs are needed: the first only gives the second something to
  // equal. If the look does not settle in time, the failure is recorded and the latest grab is
  // still returned.
  QImage last;
  EXPECT_TRUE(QTest::qWaitFor([&] {
    // A load still running could change the picture between two equal grabs, so nothing is
    // compared until the loader is idle.
    if (ImageLoader::instance().inFlight() != 0) return false;
    QImage now = widget->grab().toImage();
    const bool same = now == last;
    last = std::move(now);
    return same;
  }));
  return last;
}

TEST(FocusLookTest, ControlsLookTheSameFocusedAsUnfocused) {
  ZandelStyle::install();
  testing::useEnglish();
  struct Case {
    const char* name;
    // A factory rather than a widget, because each case runs once light and once dark, and the
    // control dies with its window at the end of a round.
    std::function<QWidget*()> make;
    // The part that takes the focus, when not the whole control.
    std::function<QWidget*(QWidget*)> focusIn = [](QWidget* control) { return control; };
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
      // Painted views that take the focus draw no mark of their own either.
      {"photo card's picture",
       [] {
         auto* card = new PhotoCard(kPhoto, std::nullopt, false, false, {}, {});
         card->setFixedSize(240, 300);
         return card;
       },
       [](QWidget* card) { return static_cast<QWidget*>(card->findChild<PhotoCardImageArea*>()); }},
      {"exact copy's row",
       [] {
         auto* row = new ExactCopyRow;
         row->bind(kPhoto, std::nullopt, true);
         row->setFixedSize(600, ExactCopyRow::kHeight);
         return row;
       }},
      {"swipe details pill", [] { return new DetailsChip(QStringLiteral("Details"), {}); }},
  };
  for (const bool dark : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (dark ? " dark" : " light"));
      QWidget window;
      // Set on the window so that the control inherits the theme's colours when the layout makes
      // it a child.
      window.setPalette((dark ? zandelDarkTheme() : zandelTheme()).palette());
      auto* row = new QHBoxLayout(&window);
      // Holds the focus while the unfocused look is taken, and stands first in the tab order so
      // that one Tab reaches the control.
      auto* start = new QPushButton(QStringLiteral("Start"));
      row->addWidget(start);
      QWidget* control = c.make();
      QWidget* focusing = c.focusIn(control);
      // For the photo card this is the result of findChild, which is null if the card has no image
      // area.
      ASSERT_NE(focusing, nullptr);
      // Makes the part reachable by Tab whatever focus policy it was built with; without it the
      // key press could pass it by.
      focusing->setFocusPolicy(Qt::StrongFocus);
      row->addWidget(control);
      window.show();
      window.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
      start->setFocus();
      const QImage unfocused = settledLook(control);
      // A real Tab press gives the focus for a keyboard reason, which a style may show differently
      // from a plain setFocus.
      QTest::keyClick(start, Qt::Key_Tab);
      ASSERT_TRUE(focusing->hasFocus());
      // The grab covers the control and its children only, so a ring drawn outside its bounds does
      // not count as a difference.
      EXPECT_EQ(control->grab().toImage(), unfocused);
    }
  }
}

}  // namespace
}  // namespace zandel
