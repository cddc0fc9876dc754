#include "shell/app_navigator.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QPointer>

#include "widgets/reading_order.h"

namespace zandel {

AppNavigator::AppNavigator(QWidget* parent) : QStackedWidget(parent) { setObjectName(QStringLiteral("app.navigator")); }

AppNavigator::~AppNavigator() {
  // Awaiters of pages still on the stack learn that their page is gone.
  const auto pending = completions_;
  completions_.clear();
  for (PageCompletion* completion : pending) emit completion->finished(std::nullopt);
}

void AppNavigator::setHome(QWidget* home) {
  while (count() > 0) remove(widget(count() - 1), std::nullopt);
  push(home);
}

void AppNavigator::registerRoute(const QString& name, PageFactory factory) { routes_.insert(name, std::move(factory)); }

bool AppNavigator::pushNamed(const QString& name) {
  const auto route = routes_.constFind(name);
  if (route == routes_.cend()) return false;
  push((*route)());
  return true;
}

void AppNavigator::push(QWidget* page) { setCurrentIndex(addWidget(page)); }

QCoro::Task<AppNavigator::PageResult> AppNavigator::awaitPage(QWidget* page) {
  // Not a child of the navigator: a navigator that finishes its pages as it
  // goes away would otherwise drop the queued wake-ups with their senders.
  auto* completion = new PageCompletion();
  completions_.insert(page, completion);
  auto finished = qCoro(completion, &PageCompletion::finished);
  PageResult result = co_await finished;
  completion->deleteLater();
  co_return result;
}

QCoro::Task<AppNavigator::PageResult> AppNavigator::pushPage(QWidget* page) {
  push(page);
  return awaitPage(page);
}

bool AppNavigator::pop() {
  if (count() <= 1) return false;
  remove(widget(count() - 1), std::nullopt);
  return true;
}

void AppNavigator::popPage(QWidget* page, PageResult result) {
  if (page == nullptr || indexOf(page) < 0 || (indexOf(page) == 0 && count() == 1)) return;
  remove(page, std::move(result));
}

QCoro::Task<AppNavigator::PageResult> AppNavigator::replacePage(QWidget* old, QWidget* page) {
  const int index = indexOf(old);
  if (index < 0) {
    push(page);
  } else {
    const bool wasCurrent = currentWidget() == old;
    insertWidget(index, page);
    remove(old, std::nullopt);
    if (wasCurrent) setCurrentWidget(page);
  }
  return awaitPage(page);
}

namespace {

// `page` takes the keyboard back on `last`, the control that had it when the
// page was covered, else on its first control in reading order.
void focusAgain(QWidget* page, QWidget* last) {
  const auto usable = [page](const QWidget* w) {
    return w && page->isAncestorOf(w) && takesTabFocus(w) && w->isVisible() && w->isEnabled();
  };
  if (usable(last)) {
    last->setFocus(Qt::OtherFocusReason);
    return;
  }
  for (QWidget* w : readingOrder(page)) {
    if (usable(w)) {
      w->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

}  // namespace

void AppNavigator::remove(QWidget* page, PageResult result) {
  const bool wasCurrent = currentWidget() == page;
  // Hidden with the keyboard in it, a page would leave the focus to whatever
  // control comes next in Qt's focus chain.
  const QWidget* focus = window()->focusWidget();
  const bool hadFocus = wasCurrent && focus && (focus == page || page->isAncestorOf(focus));
  // Read before the hiding moves the focus on and the page below forgets.
  QWidget* below = hadFocus && count() > 1 ? widget(count() - 2) : nullptr;
  const QPointer<QWidget> last = below ? below->focusWidget() : nullptr;
  removeWidget(page);
  page->setProperty("zandelPageLeft", true);
  page->hide();
  page->deleteLater();
  if (wasCurrent && count() > 0) setCurrentIndex(count() - 1);
  if (below && currentWidget() == below) focusAgain(below, last);
  if (PageCompletion* completion = completions_.take(page)) emit completion->finished(std::move(result));
}

bool AppNavigator::isOnTop(const QWidget* page) const {
  if (page == nullptr || currentWidget() != page) return false;
  return QApplication::activeModalWidget() == nullptr;
}

bool AppNavigator::holds(const QWidget* page) const { return page != nullptr && indexOf(page) >= 0; }

QWidget* AppNavigator::pageOf(const QWidget* widget) const {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (w->parentWidget() && indexOf(w) >= 0) return const_cast<QWidget*>(w);
  }
  return nullptr;
}

AppNavigator* AppNavigator::of(const QWidget* context) {
  for (QWidget* w = context ? context->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (auto* navigator = qobject_cast<AppNavigator*>(w)) return navigator;
  }
  return nullptr;
}

}  // namespace zandel
