/*
 * Exercises the page navigator, the message area and the dialogs on real widgets. Opening a page,
 * a message or a dialog returns a task that ends when the thing closes and tells how it ended. The
 * tests keep that task, cause the closing by a click, a key, the clock or a deletion, and only
 * then await it. This works because the widget is shown by the call itself and the result waits
 * for whoever asks later.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "shell/alive_guard.h"
#include "shell/app_navigator.h"
#include "shell/dialogs.h"
#include "shell/message_area.h"
#include "support/animation_clock.h"
#include "support/await.h"

namespace zandel {
namespace {

using testing::TestAnimationClock;

// Walks one navigator through push, pop with a value, replace and pop without one. Only the pop
// that carries 42 gives its waiter a value; a page that is replaced or popped plainly ends its
// wait with nothing.
TEST(AppNavigatorTest, AwaitedPagesCompleteWithTheirResultOrNothing) {
  AppNavigator navigator;
  navigator.setHome(new QLabel(QStringLiteral("home")));
  auto* first = new QLabel(QStringLiteral("first"));
  auto firstDone = navigator.pushPage(first);
  EXPECT_TRUE(navigator.isOnTop(first));
  // The guard follows the page's place in the navigator, not its visibility: it holds while
  // another page covers this one and lapses once the page is replaced.
  AliveGuard guard(first);

  auto* second = new QLabel(QStringLiteral("second"));
  auto secondDone = navigator.pushPage(second);
  EXPECT_FALSE(navigator.isOnTop(first));
  EXPECT_TRUE(guard.shown()) << "a page under another is still shown";

  navigator.popPage(second, QVariant(42));
  EXPECT_EQ(testing::await(std::move(secondDone)), std::optional<QVariant>(QVariant(42)));
  EXPECT_TRUE(navigator.isOnTop(first));

  auto* replacement = new QLabel(QStringLiteral("replacement"));
  auto replacementDone = navigator.replacePage(first, replacement);
  EXPECT_EQ(testing::await(std::move(firstDone)), std::nullopt);
  EXPECT_FALSE(guard.shown()) << "a replaced page may no longer change its state";
  EXPECT_TRUE(navigator.isOnTop(replacement));
  EXPECT_TRUE(navigator.pop());
  EXPECT_EQ(testing::await(std::move(replacementDone)), std::nullopt);
  EXPECT_FALSE(navigator.pop()) << "the home page stays";
}

// A page that leaves hands the keyboard back to the control of the page
// below that had it when it was covered, or when that one is gone or is no
// stop of Tab, to the page's first control in reading order; never to a
// control the focus chain happens to hold.
TEST(AppNavigatorTest, APageThatLeavesHandsTheKeyboardBackWhereThePageBelowHadIt) {
  // The state of the focus on the home page around the moment another page covers it.
  enum class Before { focusedSecond, secondGone, focusOnAView };
  struct Case {
    const char* what;
    Before before;
    const char* expected;
  };
  for (const Case& c : {Case{"the control that had it", Before::focusedSecond, "second"},
                        Case{"the first control, the other one gone", Before::secondGone, "first"},
                        Case{"the first control, not a view Tab never stops at", Before::focusOnAView, "first"}}) {
    SCOPED_TRACE(c.what);
    AppNavigator navigator;
    auto* home = new QWidget;
    auto* column = new QVBoxLayout(home);
    // A plain QWidget has the focus policy NoFocus: Tab passes it by, yet setFocus() from code
    // still gives it the focus. That is the state the third case needs.
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("view"));
    view->setMinimumHeight(40);
    auto* second = new QPushButton(QStringLiteral("second"));
    second->setObjectName(QStringLiteral("second"));
    auto* first = new QPushButton(QStringLiteral("first"));
    first->setObjectName(QStringLiteral("first"));
    // Made in another order than they are read.
    column->addWidget(first);
    column->addWidget(view);
    column->addWidget(second);
    navigator.setHome(home);
    navigator.show();
    navigator.activateWindow();
    // Widgets get the keyboard focus only in the active window, so without this wait the focus
    // checks below would fail for reasons outside the navigator.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
    if (c.before == Before::focusOnAView) {
      view->setFocus(Qt::OtherFocusReason);
    } else {
      second->setFocus(Qt::TabFocusReason);
    }

    auto* page = new QWidget;
    auto* pageButton = new QPushButton(QStringLiteral("on the page"), page);
    navigator.push(page);
    pageButton->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(pageButton->hasFocus());
    // The control goes while its page is covered, so whatever the navigator remembered about it
    // must not be used when the page returns.
    if (c.before == Before::secondGone) delete second;
    navigator.pop();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->objectName(), QLatin1String(c.expected));
  }
}

TEST(AppNavigatorTest, APageIsNotOnTopUnderAModalDialog) {
  QWidget window;
  auto* navigator = new AppNavigator(&window);
  auto* home = new QLabel(QStringLiteral("home"));
  navigator->setHome(home);
  window.show();
  QDialog dialog(&window);
  // Qt takes up a change of modality only when a window is shown, so this has to come before
  // show().
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  QApplication::processEvents();
  EXPECT_FALSE(navigator->isOnTop(home));
  dialog.reject();
  QApplication::processEvents();
  EXPECT_TRUE(navigator->isOnTop(home));
}

// Time here passes only through advance(). The first message is closed by its button 100 ms before
// its 5000 ms are up, and the second one then takes its place.
TEST(MessageAreaTest, MessagesQueueTimeOutAndRunTheirAction) {
  TestAnimationClock clock;
  QWidget window;
  window.resize(800, 600);
  auto* area = new MessageArea(&window);
  bool undone = false;
  auto first = area->show({.text = QStringLiteral("one"),
                           .actionLabel = QStringLiteral("Undo"),
                           .onAction = [&] { undone = true; },
                           .durationMs = 5000});
  auto second = area->show({.text = QStringLiteral("two"), .durationMs = 3000});
  EXPECT_EQ(area->currentText(), QStringLiteral("one"));
  // The message on screen is not part of the queue, so two shown messages leave a count of 1.
  EXPECT_EQ(area->queuedCount(), 1);

  clock.advance(4900);
  EXPECT_EQ(area->currentText(), QStringLiteral("one"));
  QTest::mouseClick(area->currentBar()->findChild<QPushButton*>(QStringLiteral("app.message.action")), Qt::LeftButton);
  EXPECT_TRUE(undone);
  EXPECT_EQ(testing::await(std::move(first)), MessageClosed::Action);
  EXPECT_EQ(area->currentText(), QStringLiteral("two"));

  // The second message's 3000 ms start when it appears, not when it was queued; otherwise they
  // would have run out before the first one closed. 2900 ms keep it, and 100 more end it.
  clock.advance(2900);
  EXPECT_EQ(area->currentText(), QStringLiteral("two"));
  clock.advance(100);
  EXPECT_TRUE(area->currentText().isEmpty()) << "the time runs on the animation clock";
  EXPECT_EQ(testing::await(std::move(second)), MessageClosed::Timeout);
  EXPECT_TRUE(area->currentText().isEmpty());
}

// The area belongs to the window and not to the page it is looked up from, so deleting the page
// leaves both messages in place. Clearing ends the wait of the queued message as well as that of
// the shown one.
TEST(MessageAreaTest, ClearAllDropsQueuedMessagesAndTheyOutliveThePage) {
  QWidget window;
  auto* page = new QWidget(&window);
  MessageArea* area = new MessageArea(&window);
  EXPECT_EQ(MessageArea::of(page), area);
  auto shown = area->show({.text = QStringLiteral("shown")});
  auto queued = area->show({.text = QStringLiteral("queued")});
  delete page;
  EXPECT_EQ(area->currentText(), QStringLiteral("shown"));
  area->clearAll();
  EXPECT_EQ(testing::await(std::move(shown)), MessageClosed::Cleared);
  EXPECT_EQ(testing::await(std::move(queued)), MessageClosed::Cleared);
  EXPECT_EQ(area->queuedCount(), 0);
  EXPECT_TRUE(area->currentText().isEmpty());
}

TEST(DialogsTest, EscapeRefusesAndTheDestructiveButtonIsNeverTheDefault) {
  QWidget window;
  window.show();
  auto answer = confirm(&window, {.title = QStringLiteral("Delete?"),
                                  .text = QStringLiteral("Really?"),
                                  .confirmLabel = QStringLiteral("Delete"),
                                  .cancelLabel = QStringLiteral("Cancel"),
                                  .objectName = QStringLiteral("test.confirm"),
                                  .confirmObjectName = QStringLiteral("test.confirm.ok"),
                                  .cancelObjectName = QStringLiteral("test.confirm.cancel"),
                                  .destructive = true});
  // confirm() has already opened the dialog as a child of the window, so it can be found by its
  // name before anyone awaits the answer.
  auto* dialog = window.findChild<QDialog*>(QStringLiteral("test.confirm"));
  ASSERT_NE(dialog, nullptr);
  // Were this button the default, pressing Enter out of habit would delete.
  EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("test.confirm.ok"))->isDefault());
  QTest::keyClick(dialog, Qt::Key_Escape);
  EXPECT_FALSE(testing::await(std::move(answer)));
}

// No button or key ends this dialog, so the wait must be ended by the deletion itself; the caller
// gets the same value as from a refusal.
TEST(DialogsTest, ADialogDeletedWhileOpenCountsAsRefused) {
  QWidget window;
  window.show();
  auto* dialog = new QDialog(&window);
  auto answer = showDialog(dialog);
  delete dialog;
  EXPECT_EQ(testing::await(std::move(answer)), static_cast<int>(QDialog::Rejected));
}

// The wake-ups of a closing area or navigator are queued: they must not die
// with the objects that send them, or the waits never end.
TEST(MessageAreaTest, WaitsEndWhenTheAreaOrTheNavigatorGoesAway) {
  // Held by pointer so that the test can destroy the window, and with it the child area and
  // navigator, while three waits are open.
  auto window = std::make_unique<QWidget>();
  auto* area = new MessageArea(window.get());
  auto* navigator = new AppNavigator(window.get());
  navigator->setHome(new QLabel(QStringLiteral("home")));
  auto shown = area->show({.text = QStringLiteral("shown")});
  auto queued = area->show({.text = QStringLiteral("queued")});
  auto page = navigator->pushPage(new QLabel(QStringLiteral("page")));
  // At this point one message is shown, one is queued and one page is pushed. The messages must
  // end as cleared and the page with nothing, although the objects that would report it are gone.
  window.reset();
  EXPECT_EQ(testing::await(std::move(shown)), MessageClosed::Cleared);
  EXPECT_EQ(testing::await(std::move(queued)), MessageClosed::Cleared);
  EXPECT_EQ(testing::await(std::move(page)), std::nullopt);
}

// A page's floating button stays clear of messages, whether the message or the
// page came first.
TEST(MessageAreaTest, MessagesSitAboveTheShownPagesFloatingButton) {
  QWidget window;
  window.resize(800, 600);
  auto* navigator = new AppNavigator(&window);
  // The navigator covers the whole window, so positions on a page and positions of the message bar
  // can be compared directly.
  navigator->setGeometry(window.rect());
  navigator->setHome(new QLabel(QStringLiteral("home")));
  auto* area = new MessageArea(&window);
  window.show();
  // The minute keeps the message from timing out while the layout is being checked.
  auto message = area->show({.text = QStringLiteral("moved"), .durationMs = 60'000});
  QApplication::processEvents();
  const int plainBottom = area->currentBar()->geometry().bottom();
  // In a window 600 high the bar normally ends within the lowest 40 pixels, which is where the
  // button will be.
  EXPECT_GT(plainBottom, 560);

  auto* page = new QWidget;
  auto* button = new QPushButton(QStringLiteral("Empty"), page);
  MessageArea::markFloatingButton(button);
  navigator->push(page);
  // The button is placed after the push, so the bar has to follow a button that moves on a page
  // already shown. Its top edge is at 540, and the bar must end above that.
  button->setGeometry(600, 540, 160, 40);
  QApplication::processEvents();
  EXPECT_LT(area->currentBar()->geometry().bottom(), 540);

  navigator->pop();
  QApplication::processEvents();
  EXPECT_EQ(area->currentBar()->geometry().bottom(), plainBottom) << "a hidden page's button does not count";
  area->clearAll();
}

}  // namespace
}  // namespace zandel
