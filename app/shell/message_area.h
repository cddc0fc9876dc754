// The application's message bars: one shown at a time at the bottom of the
// window, the others queued. A message belongs to the window, not to the page
// that showed it, so a result with Undo outlives the page that committed.
#pragma once

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace zandel {

class AnimationDelay;

enum class MessageClosed {
  Timeout,    // its time ran out
  Action,     // the person pressed its action
  Dismissed,  // the person closed it
  Hidden,     // `hideCurrent` made room for the next one
  Cleared,    // `clearAll` removed it, shown or queued
};

struct MessageSetup {
  QString text;
  QString actionLabel;             // no action when empty
  std::function<void()> onAction;  // runs before the message closes
  int durationMs = 4000;
  QString objectName;     // the bar's identifier while it is shown
  int bottomMargin = 16;  // distance of the bar's bottom edge from the window's bottom
};

class MessageArea : public QWidget {
  Q_OBJECT

 public:
  explicit MessageArea(QWidget* host);
  ~MessageArea() override;

  // The area of the window that holds `context`; the process-wide one when
  // that window has none (pages shown on their own, as in tests).
  static MessageArea* of(const QWidget* context);

  // Queues a message; it shows when the ones before it have closed. The task
  // completes when it closes.
  QCoro::Task<MessageClosed> show(MessageSetup setup);
  // Closes the shown message; the next queued one shows.
  void hideCurrent(MessageClosed reason = MessageClosed::Hidden);
  // Closes the shown message and drops every queued one.
  void clearAll();
  // Moves the shown message to `bottomMargin` above the window's bottom, when
  // its page's bars changed under it.
  void setCurrentBottomMargin(int bottomMargin);

  // The shown message's text, or empty; and how many wait behind it.
  QString currentText() const;
  int queuedCount() const { return static_cast<int>(queue_.size()); }
  // The bar of the shown message (tests find its action by name).
  QFrame* currentBar() const { return bar_; }

  // Marks a page's floating button: a message shown while it is visible sits
  // above it rather than over it.
  static void markFloatingButton(QWidget* button);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry;

  void showNext();
  void close(MessageClosed reason);
  Q_INVOKABLE void placeBar();

  QPointer<QWidget> host_;
  std::deque<std::shared_ptr<Entry>> queue_;
  std::shared_ptr<Entry> current_;
  QFrame* bar_ = nullptr;
  AnimationDelay* timer_ = nullptr;
};

}  // namespace zandel
