#include "shell/message_area.h"

#include "shell/animation_timer.h"

#include <QCoro/QCoroSignal>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "widgets/widget_colors.h"
#include "zandel_ui_kit/focus_ring.h"

namespace zandel {

// One message and the signal its awaiter waits for.
class MessageCompletion : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 signals:
  void closed(zandel::MessageClosed reason);
};

struct MessageArea::Entry {
  MessageSetup setup;
  MessageCompletion* completion = nullptr;
};

namespace {

constexpr int kMaxBarWidth = 560;
constexpr int kSideMargin = 16;
constexpr int kAboveFloatingButton = 8;
constexpr char kFloatingButtonProperty[] = "zandelFloatingButton";

}  // namespace

MessageArea::MessageArea(QWidget* host) : QWidget(host), host_(host) {
  setObjectName(QStringLiteral("app.messages"));
  setAttribute(Qt::WA_TransparentForMouseEvents, false);
  // The time a message shows runs on the animation clock, like the bar's
  // motion would, so tests advance it without sleeping.
  timer_ = new AnimationDelay(0, this);
  connect(timer_, &QAbstractAnimation::finished, this, [this] { close(MessageClosed::Timeout); });
  if (host) host->installEventFilter(this);
  QWidget::hide();
}

MessageArea::~MessageArea() {
  // Awaiters learn that their messages are gone.
  auto pending = std::move(queue_);
  if (current_) pending.push_front(current_);
  current_.reset();
  for (const auto& entry : pending) emit entry->completion->closed(MessageClosed::Cleared);
}

MessageArea* MessageArea::of(const QWidget* context) {
  if (context) {
    if (QWidget* window = context->window()) {
      if (auto* area = window->findChild<MessageArea*>(QString(), Qt::FindDirectChildrenOnly)) return area;
    }
  }
  static QPointer<MessageArea> shared;
  if (!shared) shared = new MessageArea(nullptr);
  return shared;
}

QCoro::Task<MessageClosed> MessageArea::show(MessageSetup setup) {
  auto entry = std::make_shared<Entry>();
  entry->setup = std::move(setup);
  // Not a child of the area: the wake-up is delivered queued, and an area
  // that closes its messages as it goes away would otherwise take the
  // pending wake-ups with it and leave the awaiters suspended for good.
  auto* completion = new MessageCompletion();
  entry->completion = completion;
  queue_.push_back(entry);
  if (!current_) showNext();
  auto closed = qCoro(completion, &MessageCompletion::closed);
  const MessageClosed reason = co_await closed;
  completion->deleteLater();
  co_return reason;
}

void MessageArea::showNext() {
  if (bar_) {
    bar_->hide();
    bar_->deleteLater();
    bar_ = nullptr;
  }
  if (queue_.empty()) {
    QWidget::hide();
    return;
  }
  current_ = queue_.front();
  queue_.pop_front();
  const MessageSetup& setup = current_->setup;

  bar_ = new QFrame(this);
  bar_->setObjectName(setup.objectName.isEmpty() ? QStringLiteral("app.message") : setup.objectName);
  bar_->setAccessibleName(setup.text);
  bar_->setAutoFillBackground(true);
  // The inverse surface: dark on a light theme, light on a dark one, with
  // the action in the inverse primary.
  setThemedPalette(bar_, [](QPalette& palette, const ColorScheme& scheme) {
    palette.setColor(QPalette::Window, schemeColor(scheme.inverseSurface));
    palette.setColor(QPalette::WindowText, schemeColor(scheme.onInverseSurface));
    palette.setColor(QPalette::ButtonText, schemeColor(scheme.inversePrimary));
  });
  bar_->setFrameShape(QFrame::NoFrame);
  auto* layout = new QHBoxLayout(bar_);
  layout->setContentsMargins(16, 6, 8, 6);
  auto* label = new QLabel(setup.text, bar_);
  label->setObjectName(QStringLiteral("app.message.text"));
  label->setWordWrap(true);
  label->setMinimumHeight(36);
  layout->addWidget(label, 1);
  if (!setup.actionLabel.isEmpty()) {
    auto* action = new QPushButton(setup.actionLabel, bar_);
    action->setObjectName(QStringLiteral("app.message.action"));
    action->setFlat(true);
    action->setCursor(Qt::PointingHandCursor);
    FocusRing::setOnInverseSurface(action);
    connect(action, &QPushButton::clicked, this, [this] {
      if (!current_) return;
      if (current_->setup.onAction) current_->setup.onAction();
      close(MessageClosed::Action);
    });
    layout->addWidget(action);
  }
  QWidget::show();
  raise();
  placeBar();
  bar_->show();
  timer_->setDuration(std::max(0, setup.durationMs));
  timer_->start();
}

void MessageArea::close(MessageClosed reason) {
  if (!current_) return;
  timer_->stop();
  const auto entry = std::move(current_);
  current_.reset();
  emit entry->completion->closed(reason);
  showNext();
}

void MessageArea::hideCurrent(MessageClosed reason) { close(reason); }

void MessageArea::clearAll() {
  auto dropped = std::move(queue_);
  queue_.clear();
  close(MessageClosed::Cleared);
  for (const auto& entry : dropped) emit entry->completion->closed(MessageClosed::Cleared);
}

void MessageArea::setCurrentBottomMargin(int bottomMargin) {
  if (!current_ || current_->setup.bottomMargin == bottomMargin) return;
  current_->setup.bottomMargin = bottomMargin;
  placeBar();
}

QString MessageArea::currentText() const { return current_ ? current_->setup.text : QString(); }

void MessageArea::placeBar() {
  if (!bar_) return;
  const QSize room = host_ ? host_->size() : QSize(kMaxBarWidth + 2 * kSideMargin, 200);
  const int width = std::min(kMaxBarWidth, room.width() - 2 * kSideMargin);
  bar_->setFixedWidth(std::max(0, width));
  bar_->adjustSize();
  const int barHeight = bar_->sizeHint().height();
  int bottom = current_ ? current_->setup.bottomMargin : kSideMargin;
  if (host_) {
    // Only the shown page's button counts: buttons of pages under it are hidden.
    for (const QWidget* button : host_->findChildren<QWidget*>()) {
      if (!button->property(kFloatingButtonProperty).toBool() || !button->isVisibleTo(host_)) continue;
      const int top = button->mapTo(host_, QPoint(0, 0)).y();
      bottom = std::max(bottom, room.height() - top + kAboveFloatingButton);
    }
  }
  setGeometry(0, 0, room.width(), room.height());
  bar_->setGeometry((room.width() - bar_->width()) / 2, room.height() - bottom - barHeight, bar_->width(), barHeight);
  // Only the bar takes clicks; the page under the rest of the area stays usable.
  setMask(bar_->geometry());
}

namespace {

// Re-places a shown bar when a floating button comes, goes or moves.
class FloatingButtonWatch : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Move) {
      if (auto* area = static_cast<QWidget*>(watched)->window()->findChild<MessageArea*>(QString(),
                                                                                         Qt::FindDirectChildrenOnly)) {
        QMetaObject::invokeMethod(area, "placeBar", Qt::QueuedConnection);
      }
    }
    return false;
  }
};

}  // namespace

void MessageArea::markFloatingButton(QWidget* button) {
  button->setProperty(kFloatingButtonProperty, true);
  button->installEventFilter(new FloatingButtonWatch(button));
}

bool MessageArea::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
    placeBar();
    if (bar_) raise();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zandel

#include "message_area.moc"
