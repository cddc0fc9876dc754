// The root view's stack of pages: the home page at the bottom, pages pushed
// over it by name ("/settings", "/about") or directly, the top one shown.
// A page pushed with `pushPage` hands its caller a result when it leaves.
#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QStackedWidget>
#include <QVariant>

#include <functional>
#include <optional>

namespace zandel {

class PageCompletion;

class AppNavigator : public QStackedWidget {
  Q_OBJECT

 public:
  using PageFactory = std::function<QWidget*()>;
  using PageResult = std::optional<QVariant>;

  explicit AppNavigator(QWidget* parent = nullptr);
  ~AppNavigator() override;

  void setHome(QWidget* home);
  void registerRoute(const QString& name, PageFactory factory);

  // Pushes the page of a registered route; false for an unknown name.
  bool pushNamed(const QString& name);
  // Takes ownership of `page` and shows it over the current one.
  void push(QWidget* page);
  // Like `push`; completes when the page leaves the stack, with the result it
  // was popped with (nothing for a plain pop or a replacement).
  QCoro::Task<PageResult> pushPage(QWidget* page);
  // Removes and deletes the top page; the home page is never popped.
  bool pop();
  // Removes and deletes `page` wherever it is in the stack, completing its
  // awaiter with `result`.
  void popPage(QWidget* page, PageResult result = std::nullopt);
  // Puts `page` in the place of `old`: the old page's awaiter completes with
  // nothing; the returned task completes when the new page leaves.
  QCoro::Task<PageResult> replacePage(QWidget* old, QWidget* page);

  // Whether `page` is the shown page and no modal window is up.
  bool isOnTop(const QWidget* page) const;
  // Whether `page` is still in the stack (a popped page may await deletion).
  bool holds(const QWidget* page) const;
  // The page of this navigator that holds `widget`, or nullptr.
  QWidget* pageOf(const QWidget* widget) const;

  // The navigator that holds `context`, or nullptr.
  static AppNavigator* of(const QWidget* context);

 private:
  void remove(QWidget* page, PageResult result);
  QCoro::Task<PageResult> awaitPage(QWidget* page);

  QHash<QString, PageFactory> routes_;
  QHash<const QWidget*, PageCompletion*> completions_;
};

// Signals the end of one awaited page.
class PageCompletion : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 signals:
  void finished(std::optional<QVariant> result);
};

}  // namespace zandel
