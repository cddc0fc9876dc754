/*
 * Checks the order in which controls are read and the keyboard and wheel rules built on it. Small
 * tables describe windows as lists of placed pieces; a helper builds the real widgets, and the
 * tests compare the resulting order of names, or send keys and wheel turns and watch focus, clicks
 * and values. The order tests call the function directly, while the input tests need the
 * application-wide rules to be installed beforehand and an active window.
 */
#include "widgets/desktop_input_rules.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>
#include <memory>

#include "app/desktop_input.h"
#include "widgets/chip.h"
#include "widgets/reading_order.h"

namespace zandel {
namespace {

using testing::rollWheel;

// A window of widgets placed by hand: each piece names its parent (empty:
// the window), its rectangle and what it is.
struct Piece {
  // Serves as label, object name and lookup key, so it must be unique within a window.
  const char* name;
  // The parent must stand earlier in the list, since it is looked up while the pieces are being
  // made and an unknown name throws.
  const char* parent;
  // Relative to the parent; for a piece inside a scroll area, relative to the scrolled content.
  QRect rect;
  // Only buttons are meant to appear in the order. A box and a block are both plain widgets, but a
  // block is marked to be read as a unit.
  enum Kind { button, box, block, scroll } kind = button;
};

struct ReadingCase {
  const char* what;
  std::vector<Piece> pieces;
  QStringList expected;
  bool rightToLeft = false;
};

// Builds the window of one case and shows it. The widgets belong to the window through their Qt
// parents; the map only points at them, so they live as long as this object.
class Placed {
 public:
  explicit Placed(const ReadingCase& c) {
    window_.resize(800, 600);
    if (c.rightToLeft) window_.setLayoutDirection(Qt::RightToLeft);
    for (const Piece& p : c.pieces) {
      QWidget* parent = *p.parent ? widgets_.at(p.parent) : &window_;
      // A child of a scroll area must go into its content widget, or it would not scroll with it.
      if (auto* area = qobject_cast<QScrollArea*>(parent)) parent = area->widget();
      QWidget* w = nullptr;
      switch (p.kind) {
        case Piece::button:
          w = new QPushButton(QString::fromLatin1(p.name), parent);
          break;
        case Piece::box:
          w = new QWidget(parent);
          break;
        case Piece::block:
          w = new QWidget(parent);
          setReadingBlock(w);
          break;
        case Piece::scroll: {
          auto* area = new QScrollArea(parent);
          // Keeps the area itself from being a stop, so that only the controls inside it count.
          area->setFocusPolicy(Qt::NoFocus);
          auto* content = new QWidget;
          // Three times the view's height leaves room to scroll: a view of 200 gets 600, enough
          // for a control at y 500.
          content->resize(p.rect.width(), p.rect.height() * 3);
          area->setWidget(content);
          w = area;
          break;
        }
      }
      w->setObjectName(QString::fromLatin1(p.name));
      w->setGeometry(p.rect);
      widgets_[p.name] = w;
    }
    window_.show();
  }
  QWidget* window() { return &window_; }
  QWidget* at(const char* name) { return widgets_.at(name); }
  // Returns names instead of pointers, so a failed comparison can be read.
  QStringList order() {
    QStringList names;
    for (QWidget* w : readingOrder(&window_)) names << w->objectName();
    return names;
  }

 private:
  QWidget window_;
  std::map<std::string, QWidget*> widgets_;
};

TEST(ReadingOrderTest, LinesTopToBottomEachInTheDirectionOfTheText) {
  // Pieces are often listed out of order, so creation order can't pass for reading order. "left"
  // starts 12 px lower than "right" but overlaps it by 28 of 40 px, so they share a line, while
  // "next" at 60 begins a new one. The two column cases differ only in block against box: as a
  // block, "bottom" at y 350 is read before "beside" at y 0.
  const std::vector<ReadingCase> cases{
      {"a line left to right, the lines from the top",
       {{"b", "", {100, 0, 60, 30}},
        {"a", "", {0, 0, 60, 30}},
        {"d", "", {70, 50, 60, 30}},
        {"c", "", {0, 50, 60, 30}}},
       {"a", "b", "c", "d"}},
      {"a piece a little lower stays on the line",
       {{"right", "", {100, 0, 60, 40}}, {"left", "", {0, 12, 60, 40}}, {"next", "", {0, 60, 60, 30}}},
       {"left", "right", "next"}},
      {"a column marked as a block is read down before its neighbour",
       {{"column", "", {0, 0, 100, 400}, Piece::block},
        {"top", "column", {0, 0, 80, 30}},
        {"bottom", "column", {0, 350, 80, 30}},
        {"beside", "", {200, 0, 80, 30}}},
       {"top", "bottom", "beside"}},
      {"without the block the column's lines mix with its neighbour's",
       {{"column", "", {0, 0, 100, 400}, Piece::box},
        {"top", "column", {0, 0, 80, 30}},
        {"bottom", "column", {0, 350, 80, 30}},
        {"beside", "", {200, 0, 80, 30}}},
       {"top", "beside", "bottom"}},
      {"a scroll area is read where it stands, its content scrolled above it included",
       {{"header", "", {0, 0, 80, 30}},
        {"area", "", {0, 100, 300, 200}, Piece::scroll},
        {"first", "area", {0, 0, 80, 30}},
        {"last", "area", {0, 500, 80, 30}},
        {"footer", "", {0, 320, 80, 30}}},
       {"header", "first", "last", "footer"}},
      {"a control holding controls comes before them, then what stands beside it",
       {{"row", "", {0, 0, 300, 40}}, {"inner", "row", {200, 5, 60, 30}}, {"after", "", {320, 0, 60, 40}}},
       {"row", "inner", "after"}},
      {"right to left, the line starts at the right",
       {{"a", "", {0, 0, 60, 30}}, {"b", "", {100, 0, 60, 30}}},
       {"b", "a"},
       true},
  };
  for (const ReadingCase& c : cases) {
    Placed placed(c);
    // Finds something only in the scroll case. Scrolling by 40 pushes "first", which ends at 30,
    // wholly out of view, and it must still be read in its place.
    if (auto* area = placed.window()->findChild<QScrollArea*>(QStringLiteral("area"))) {
      area->verticalScrollBar()->setValue(40);
    }
    EXPECT_EQ(placed.order(), c.expected) << c.what;
  }
}

TEST(ReadingOrderTest, HiddenWidgetsAndOtherWindowsAreLeftOut) {
  Placed placed({"", {{"a", "", {0, 0, 60, 30}}, {"hidden", "", {0, 40, 60, 30}}, {"b", "", {0, 80, 60, 30}}}, {}});
  placed.at("hidden")->hide();
  // A child of the window by ownership but a window of its own by its flag. It is shown, so being
  // hidden can't be the reason its button is left out.
  auto* dialog = new QWidget(placed.window(), Qt::Dialog);
  auto* elsewhere = new QPushButton(QStringLiteral("elsewhere"), dialog);
  elsewhere->setObjectName(QStringLiteral("elsewhere"));
  dialog->show();
  EXPECT_EQ(placed.order(), (QStringList{"a", "b"}));
  delete dialog;
}

class DesktopInputRulesTest : public ::testing::Test {
 protected:
  // The rules are not installed by these tests; without them the tests would only measure Qt's own
  // behaviour.
  void SetUp() override { ASSERT_TRUE(DesktopInputRules::installed()); }
  // Key and focus checks mean little until the window is active, so this waits for it. It returns
  // void because the ASSERT macros require that.
  void activate(QWidget* window) {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  static QString focused() {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("(none)");
  }
};

// Made in another order than they show, as widgets made later (a row added,
// a card bound) are.
TEST_F(DesktopInputRulesTest, TabAndShiftTabFollowReadingOrderAndGoRound) {
  Placed placed({"",
                 {{"third", "", {0, 100, 80, 30}},
                  {"first", "", {0, 0, 80, 30}},
                  {"fourth", "", {100, 100, 80, 30}},
                  {"second", "", {100, 0, 80, 30}}},
                 {}});
  activate(placed.window());
  // Activating a window may focus a control. Clearing it makes the first Tab start from nothing
  // and land on "first".
  if (QWidget* given = QApplication::focusWidget()) given->clearFocus();
  QStringList forward;
  // Five presses for four controls, so the last one shows the wrap to the start.
  for (int i = 0; i < 5; ++i) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : placed.window(), Qt::Key_Tab);
    forward << focused();
  }
  EXPECT_EQ(forward, (QStringList{"first", "second", "third", "fourth", "first"}));
  QStringList backward;
  for (int i = 0; i < 2; ++i) {
    // Qt reports Shift+Tab as Key_Backtab. Focus is on "first" after the loop above, so going back
    // wraps to "fourth".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    backward << focused();
  }
  EXPECT_EQ(backward, (QStringList{"fourth", "third"}));
  // A disabled control is passed over.
  placed.at("second")->setEnabled(false);
  placed.at("first")->setFocus();
  QTest::keyClick(placed.at("first"), Qt::Key_Tab);
  EXPECT_EQ(focused(), QStringLiteral("third"));
}

TEST_F(DesktopInputRulesTest, TabBringsAControlOfAScrollAreaIntoView) {
  Placed placed({"",
                 {{"area", "", {0, 0, 300, 200}, Piece::scroll},
                  {"top", "area", {0, 0, 80, 30}},
                  {"low", "area", {0, 500, 80, 30}}},
                 {}});
  auto* area = placed.window()->findChild<QScrollArea*>(QStringLiteral("area"));
  activate(placed.window());
  placed.at("top")->setFocus();
  // "low" covers y 500 to 530 in a view 200 high, so focus alone would leave it out of sight.
  QTest::keyClick(placed.at("top"), Qt::Key_Tab);
  ASSERT_EQ(focused(), QStringLiteral("low"));
  const QRect shown(placed.at("low")->mapTo(area->viewport(), QPoint()), placed.at("low")->size());
  EXPECT_TRUE(area->viewport()->rect().contains(shown)) << area->verticalScrollBar()->value();
}

TEST_F(DesktopInputRulesTest, ALayerThatKeepsTheKeyboardKeepsTabInside) {
  Placed placed({"",
                 {{"under", "", {0, 0, 80, 30}},
                  {"layer", "", {0, 0, 800, 600}, Piece::box},
                  {"one", "layer", {100, 100, 80, 30}},
                  {"two", "layer", {200, 100, 80, 30}}},
                 {}});
  // "under" is enabled and visible to Qt although the layer covers it, so only the trap keeps Tab
  // away from it.
  DesktopInputRules::setFocusTrap(placed.at("layer"));
  activate(placed.window());
  placed.at("one")->setFocus();
  QStringList stops;
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    stops << focused();
  }
  EXPECT_EQ(stops, (QStringList{"two", "one", "two"}));
  // The trap holds only while its layer is visible; once hidden, Tab reaches the page again.
  placed.at("layer")->hide();
  placed.at("two")->clearFocus();
  QTest::keyClick(placed.window(), Qt::Key_Tab);
  EXPECT_EQ(focused(), QStringLiteral("under"));
}

TEST_F(DesktopInputRulesTest, EnterPressesTheFocusedButtonButNotACheckBox) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* push = new QPushButton(QStringLiteral("push"), &window);
  auto* tool = new QToolButton(&window);
  tool->setText(QStringLiteral("tool"));
  auto* chip = new Chip(QStringLiteral("chip"), Chip::Kind::filter, &window);
  auto* box = new QCheckBox(QStringLiteral("box"), &window);
  for (QWidget* w : std::initializer_list<QWidget*>{push, tool, chip, box}) column->addWidget(w);
  activate(&window);
  struct Case {
    QAbstractButton* button;
    int key;
    int clicks;
  };
  // Return and the keypad's Enter are separate keys in Qt, so the tool button is tried with both.
  for (const Case& c : {Case{push, Qt::Key_Return, 1}, Case{tool, Qt::Key_Return, 1}, Case{tool, Qt::Key_Enter, 1},
                        Case{chip, Qt::Key_Return, 1}, Case{box, Qt::Key_Return, 0}}) {
    int clicks = 0;
    const QMetaObject::Connection counting =
        QObject::connect(c.button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    c.button->setFocus();
    QTest::keyClick(c.button, static_cast<Qt::Key>(c.key));
    EXPECT_EQ(clicks, c.clicks) << c.button->text().toStdString() << " " << c.key;
    // The handler points at this round's counter. The tool button comes up twice, so a handler
    // left behind would write to a variable that no longer exists.
    QObject::disconnect(counting);
  }
  EXPECT_FALSE(box->isChecked());
}

// A page of value controls taller than its window.
TEST_F(DesktopInputRulesTest, AWheelOverAValueControlWithoutFocusScrollsThePageInstead) {
  QScrollArea page;
  page.resize(400, 300);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  auto* before = new QPushButton(QStringLiteral("before"), content);
  auto* combo = new QComboBox(content);
  combo->addItems({"one", "two", "three"});
  auto* slider = new QSlider(Qt::Horizontal, content);
  slider->setRange(0, 100);
  slider->setValue(50);
  auto* spin = new QSpinBox(content);
  spin->setValue(5);
  column->addWidget(before);
  for (QWidget* w : std::initializer_list<QWidget*>{combo, slider, spin}) {
    column->addSpacing(120);
    column->addWidget(w);
  }
  // Leaves room below the last control, so the page can still scroll down when the wheel turns
  // over it.
  column->addSpacing(600);
  page.setWidget(content);
  activate(&page);
  for (QWidget* control : std::initializer_list<QWidget*>{combo, slider, spin}) {
    SCOPED_TRACE(control->metaObject()->className());
    // Qt's wheel focus policy would let a wheel turn focus the control, and the page would then
    // stop scrolling under the pointer. Strong focus still allows Tab and click.
    EXPECT_EQ(control->focusPolicy(), Qt::StrongFocus) << "the wheel gives it no focus";
    page.ensureWidgetVisible(control);
    // Moves focus away from the control after it is in view, and the scroll position is read only
    // after that, so just the wheel can change it.
    before->setFocus();
    const int scrolled = page.verticalScrollBar()->value();
    rollWheel(control);
    EXPECT_GT(page.verticalScrollBar()->value(), scrolled) << "the page scrolls";
    EXPECT_FALSE(control->hasFocus());
  }
  // These are the starting values: one wheel turn over each control changed none of them.
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_EQ(slider->value(), 50);
  EXPECT_EQ(spin->value(), 5);
  // Once chosen, the control takes the wheel.
  page.ensureWidgetVisible(slider);
  slider->setFocus();
  rollWheel(slider);
  // Only a change is required, as the direction and step are left to the slider.
  EXPECT_NE(slider->value(), 50);
}

}  // namespace
}  // namespace zandel
