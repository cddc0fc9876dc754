#include "shell/app_navigator.h"

namespace zandel {

AppNavigator::AppNavigator(QWidget* parent) : QStackedWidget(parent) { setObjectName(QStringLiteral("app.navigator")); }

void AppNavigator::setHome(QWidget* home) {
  while (count() > 0) {
    QWidget* page = widget(count() - 1);
    removeWidget(page);
    page->deleteLater();
  }
  push(home);
}

void AppNavigator::registerRoute(const QString& name, PageFactory factory) { routes_.insert(name, std::move(factory)); }

bool AppNavigator::pushNamed(const QString& name) {
  const auto route = routes_.constFind(name);
  if (route == routes_.cend()) return false;
  push((*route)());
  return true;
}

void AppNavigator::push(QWidget* page) {
  setCurrentIndex(addWidget(page));
  emit pageChanged(page);
}

bool AppNavigator::pop() {
  if (count() <= 1) return false;
  QWidget* top = widget(count() - 1);
  removeWidget(top);
  top->deleteLater();
  setCurrentIndex(count() - 1);
  emit pageChanged(currentWidget());
  return true;
}

AppNavigator* AppNavigator::of(const QWidget* context) {
  for (QWidget* w = context ? context->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (auto* navigator = qobject_cast<AppNavigator*>(w)) return navigator;
  }
  return nullptr;
}

}  // namespace zandel
