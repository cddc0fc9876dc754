/*
 * Checks the ring drawn around the control that has the keyboard focus, in the light and the dark
 * theme. The fixture shows a real window, moves the focus or sends keys and clicks, lets pending
 * events run through settle(), and then asks the window's FocusRing for its target and rectangle
 * and reads pixels from a grab of the window. The window must be active, and each case starts
 * after a mouse click, so the ring appears only once a key or a keyboard focus reason calls for
 * it.
 */
#include "zandel_ui_kit/focus_ring.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "zandel_ui_kit/zandel_theme.h"

namespace zandel {
namespace {

// A window in one theme: a button, a list of buttons scrolled in a short
// viewport, and a strip exactly as high as its one button (like the tabs).
class FocusRingTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // Runs before each case, so it is called repeatedly when the cases share one process.
    FocusRing::install();
    const ZandelTheme& theme = GetParam() ? zandelDarkTheme() : zandelTheme();
    primary_ = QColor::fromRgba(theme.colors.primary);
    window_.setPalette(theme.palette());
    window_.resize(400, 400);
    auto* column = new QVBoxLayout(&window_);
    // The margin and spacing leave free room around the first button, which its ring needs to lie
    // outside it.
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);
    first_ = button(QStringLiteral("first"));
    column->addWidget(first_);

    list_ = new QScrollArea(&window_);
    list_->setFocusPolicy(Qt::NoFocus);
    // Six rows of 40 with five gaps of 20 need at least 340 pixels, so a height of 120 forces the
    // list to scroll.
    list_->setFixedHeight(120);
    auto* rows = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setSpacing(20);
    for (int i = 0; i < 6; ++i) {
      rows_.push_back(button(QStringLiteral("row %1").arg(i)));
      rowsLayout->addWidget(rows_.back());
    }
    list_->setWidget(rows);
    list_->setWidgetResizable(true);
    column->addWidget(list_);

    auto* strip = new QScrollArea(&window_);
    strip->setFocusPolicy(Qt::NoFocus);
    // A frame would take pixels from the strip's 40 and cut into the button, which is itself 40
    // high.
    strip->setFrameShape(QFrame::NoFrame);
    strip->setFixedHeight(40);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tab_ = button(QStringLiteral("tab"));
    strip->setWidget(tab_);
    column->addWidget(strip);
    column->addStretch(1);

    window_.show();
    window_.activateWindow();
    // Focus reaches a widget only in an active window. If this fails, SetUp ends here and gtest
    // skips the body of the case.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    // Every case starts with the mouse.
    QTest::mouseClick(&window_, Qt::LeftButton, {}, QPoint(2, 2));
    settle();
  }

  // The button is made without a parent; the layout or scroll area that takes it becomes
  // responsible for deleting it. The fixed size keeps the geometry the same whatever the style or
  // text.
  QPushButton* button(const QString& text) {
    auto* b = new QPushButton(text);
    b->setFixedSize(120, 40);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
  }
  // Delivers the queued layout, scroll and paint events. Call it after a change and before looking
  // at the ring or at pixels.
  static void settle() { QCoreApplication::processEvents(); }
  FocusRing* ring() const { return FocusRing::of(&window_); }
  // Null both when the window has no ring object and when its ring has no target, so a case can
  // test "no ring" in one step.
  QWidget* ringTarget() const { return ring() ? ring()->target() : nullptr; }
  QRect inWindow(const QWidget* w) const { return QRect(w->mapTo(&window_, QPoint(0, 0)), w->size()); }
  // Grabs the whole window anew on each call. The point is in window coordinates and is used
  // directly as an image pixel, which holds at a device pixel ratio of 1.
  QColor pixel(QPoint at) const { return window_.grab().toImage().pixelColor(at); }
  // An exact match without tolerance, so sample points must lie within the ring's stroke and not
  // on a blended edge.
  bool isPrimary(QPoint at) const { return pixel(at).rgb() == primary_.rgb(); }
  // A point on the middle of the ring's top edge above `w`, when drawn outside.
  QPoint ringTop(const QWidget* w) const {
    const QRect r = inWindow(w);
    // Goes up across the gap and then half the ring's width further, which lands inside the
    // stroke.
    return QPoint(r.center().x(), r.top() - FocusRing::kGap - FocusRing::kWidth / 2);
  }

  // Mutable because the const helpers call grab(), which is not const. The raw pointers below
  // point to widgets inside this window and die with it.
  mutable QWidget window_;
  QColor primary_;
  QPushButton* first_ = nullptr;
  QScrollArea* list_ = nullptr;
  std::vector<QPushButton*> rows_;
  QPushButton* tab_ = nullptr;
};

TEST_P(FocusRingTest, DrawsAroundTheFocusedControlInThePrimaryColourWhileTheKeyboardIsUsed) {
  first_->setFocus(Qt::MouseFocusReason);
  settle();
  EXPECT_EQ(ringTarget(), nullptr) << "a click's focus shows no ring";

  QTest::keyClick(first_, Qt::Key_Tab);
  settle();
  QWidget* focused = QApplication::focusWidget();
  ASSERT_NE(focused, first_);
  ASSERT_EQ(ringTarget(), focused);

  // The focus is set by code, but the Backtab reason makes it count as keyboard focus, so the ring
  // moves here without a key press.
  first_->setFocus(Qt::BacktabFocusReason);
  settle();
  ASSERT_EQ(ringTarget(), first_);
  // ringRect() is the outer edge of the ring, so it exceeds the control by the gap plus the ring's
  // width on each side.
  const int out = FocusRing::kGap + FocusRing::kWidth;
  EXPECT_EQ(ring()->ringRect(), inWindow(first_).adjusted(-out, -out, out, out));
  EXPECT_TRUE(isPrimary(ringTop(first_))) << pixel(ringTop(first_)).name().toStdString();
  EXPECT_FALSE(isPrimary(inWindow(first_).center())) << "nothing drawn over the control";

  QTest::mouseClick(&window_, Qt::LeftButton, {}, QPoint(2, 2));
  settle();
  EXPECT_EQ(ringTarget(), nullptr) << "the mouse hides it";
  EXPECT_FALSE(isPrimary(ringTop(first_)));
  QTest::keyClick(first_, Qt::Key_Control);
  settle();
  EXPECT_EQ(ringTarget(), nullptr) << "a modifier alone is half of a click";
  QTest::keyClick(first_, Qt::Key_Down);
  settle();
  // Compared with the current focus widget and not with first_, because an arrow key can itself
  // move the focus to another button.
  EXPECT_EQ(ringTarget(), QApplication::focusWidget()) << "any other key brings it back";
}

TEST_P(FocusRingTest, FollowsItsControlAndIsCutWhereAScrollAreaCutsTheControl) {
  QPushButton* row = rows_[2];
  list_->ensureWidgetVisible(row);
  row->setFocus(Qt::TabFocusReason);
  settle();
  ASSERT_EQ(ringTarget(), row);
  const QRect viewport(list_->viewport()->mapTo(&window_, QPoint(0, 0)), list_->viewport()->size());

  // Scrolled so the row's top edge lies just above the viewport.
  list_->verticalScrollBar()->setValue(row->y() + 10);
  settle();
  ASSERT_EQ(ringTarget(), row);
  const QRect shown = inWindow(row);
  // With the bar at row->y() + 10, the 40 high row has 10 pixels above the viewport and 30 in it.
  // These two checks make sure it straddles the edge before the pixels are read.
  ASSERT_LT(shown.top(), viewport.top());
  ASSERT_GT(shown.bottom(), viewport.top());
  EXPECT_FALSE(isPrimary(QPoint(shown.center().x(), viewport.top() - 2))) << "nothing over the list's frame";
  // One pixel beyond the gap on the row's left, and 5 below the viewport's top, where the row is
  // still in view.
  const QPoint side(shown.left() - FocusRing::kGap - 1, viewport.top() + 5);
  EXPECT_TRUE(isPrimary(side)) << "the ring's side in the viewport " << pixel(side).name().toStdString();

  // Scrolled away altogether.
  list_->verticalScrollBar()->setValue(list_->verticalScrollBar()->maximum());
  settle();
  // How far the bar can go depends on the style's margins, so the ring is only expected to vanish
  // if the row has really left the viewport.
  if (!inWindow(row).intersects(viewport)) {
    EXPECT_EQ(ringTarget(), nullptr);
  }
  // The focus has stayed on the row all along; scrolling alone has to bring the ring back.
  list_->ensureWidgetVisible(row);
  settle();
  ASSERT_EQ(ringTarget(), row);
  EXPECT_TRUE(isPrimary(ringTop(row))) << "back with its control";
}

TEST_P(FocusRingTest, AControlWithoutRoomAroundItHasTheRingInsideItsEdge) {
  tab_->setFocus(Qt::TabFocusReason);
  settle();
  ASSERT_EQ(ringTarget(), tab_);
  EXPECT_TRUE(ring()->inside());
  // No outward adjustment here: the ring's outer edge is the control's own edge, and the stroke
  // lies within it.
  EXPECT_EQ(ring()->ringRect(), inWindow(tab_));
  const QRect r = inWindow(tab_);
  EXPECT_TRUE(isPrimary(QPoint(r.center().x(), r.top() + FocusRing::kWidth / 2)));
}

// A control round at one end and square at the other (the end of a
// segmented row) has a ring that follows each corner.
TEST_P(FocusRingTest, TheRingFollowsEachCornerOfItsControl) {
  FocusRing::setCornerRadii(first_, {.topLeft = 20, .topRight = 0, .bottomRight = 0, .bottomLeft = 20});
  QTest::keyClick(first_, Qt::Key_Tab);
  // The Tab key ends the mouse state but may leave the focus on another control, so it is set back
  // with a reason that shows the ring.
  first_->setFocus(Qt::BacktabFocusReason);
  settle();
  ASSERT_EQ(ringTarget(), first_);
  // Grabbed once, since the counting below reads 64 pixels for each corner and pixel() would grab
  // the window for each of them.
  const QImage shown = window_.grab().toImage();
  const QRect edge = ring()->ringRect();
  // Counts the ring-coloured pixels in an 8 by 8 block that starts at the corner and runs inwards.
  // dx and dy give the direction: the top right corner uses -1, 1 to walk left and down.
  const auto ringPixelsNear = [&](QPoint corner, int dx, int dy) {
    int count = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) count += shown.pixelColor(corner + QPoint(dx * x, dy * y)).rgb() == primary_.rgb();
    }
    return count;
  };
  EXPECT_EQ(ringPixelsNear(edge.topLeft(), 1, 1), 0) << "round: the ring keeps away from the corner";
  EXPECT_EQ(ringPixelsNear(edge.bottomLeft(), 1, -1), 0);
  EXPECT_GT(ringPixelsNear(edge.topRight(), -1, 1), 0) << "square: the ring runs close to the corner";
  EXPECT_GT(ringPixelsNear(edge.bottomRight(), -1, -1), 0);
}

// A control on the inverse surface (a coach mark's card: dark in the light
// theme, light in the dark one) has the ring in the inverse primary colour,
// which stands out there as the primary does on the page.
TEST_P(FocusRingTest, OnTheInverseSurfaceTheRingIsInTheInversePrimary) {
  const ZandelTheme& theme = GetParam() ? zandelDarkTheme() : zandelTheme();
  FocusRing::setOnInverseSurface(first_);
  QTest::keyClick(first_, Qt::Key_Tab);
  first_->setFocus(Qt::BacktabFocusReason);
  settle();
  ASSERT_EQ(ringTarget(), first_);
  EXPECT_EQ(pixel(ringTop(first_)).rgb(), QColor::fromRgba(theme.colors.inversePrimary).rgb());
}

// The parameter is true for the dark theme, and the names make a failing case end in /Light or
// /Dark.
INSTANTIATE_TEST_SUITE_P(Themes, FocusRingTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; });

}  // namespace
}  // namespace zandel
