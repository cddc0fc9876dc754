// The root view's stack of pages: the home page at the bottom, pages pushed
// over it by name ("/settings", "/about") or directly, the top one shown.
#pragma once

#include <QHash>
#include <QStackedWidget>

#include <functional>

namespace zandel {

class AppNavigator : public QStackedWidget {
  Q_OBJECT

 public:
  using PageFactory = std::function<QWidget*()>;

  explicit AppNavigator(QWidget* parent = nullptr);

  void setHome(QWidget* home);
  void registerRoute(const QString& name, PageFactory factory);

  // Pushes the page of a registered route; false for an unknown name.
  bool pushNamed(const QString& name);
  // Takes ownership of `page` and shows it over the current one.
  void push(QWidget* page);
  // Removes and deletes the top page; the home page is never popped.
  bool pop();

  // The navigator that holds `context`, or nullptr.
  static AppNavigator* of(const QWidget* context);

 signals:
  void pageChanged(QWidget* page);

 private:
  QHash<QString, PageFactory> routes_;
};

}  // namespace zandel
