#include "widgets/coach_marks/coach_mark_manager.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "l10n/app_localizations_ext.h"
#include "services/core/async.h"
#include "shell/app_navigator.h"
#include "widgets/coach_marks/coach_mark_anchor.h"
#include "widgets/coach_marks/coach_mark_placement.h"
#include "widgets/widget_colors.h"

namespace zandel {
namespace {

// The callout: a raised card in the inverse-surface colour.
class CoachMarkCallout : public QWidget {
 public:
  CoachMarkCallout(const CoachMarkCopy& copy, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("coachMark.callout"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 10);
    column->setSpacing(6);
    auto* title = new QLabel(copy.title, this);
    title->setObjectName(QStringLiteral("coachMark.title"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(14);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setWordWrap(true);
    auto* message = new QLabel(copy.message, this);
    message->setObjectName(QStringLiteral("coachMark.message"));
    QFont messageFont = message->font();
    messageFont.setPixelSize(12);
    message->setFont(messageFont);
    message->setWordWrap(true);
    for (QLabel* label : {title, message}) setThemedColor(label, QPalette::WindowText, &ColorScheme::onInverseSurface);
    column->addWidget(title);
    column->addWidget(message);
    button_ = new QPushButton(AppLocalizationsX::l10n().commonGotIt(), this);
    button_->setObjectName(QStringLiteral("coachMark.gotIt"));
    button_->setCursor(Qt::PointingHandCursor);
    setThemedStyleSheet(button_, [](const ColorScheme& scheme) {
      return QStringLiteral(
                 "QPushButton { background: %1; color: %2; border: none; border-radius: 16px;"
                 " min-height: 32px; padding: 0px 18px; font-weight: 600; }")
          .arg(cssColor(scheme.inversePrimary), cssColor(scheme.inverseSurface));
    });
    column->addWidget(button_, 0, Qt::AlignRight);
  }
  QPushButton* button() const { return button_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(schemeColor(colorSchemeOf(this).inverseSurface));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
  }

 private:
  QPushButton* button_;
};

}  // namespace

// --- CoachMarkOverlay -------------------------------------------------------

CoachMarkOverlay::CoachMarkOverlay(QWidget* target, const CoachMarkCopy& copy, QWidget* window)
    : QWidget(window), target_(target) {
  setObjectName(QStringLiteral("coachMark.overlay"));
  setAttribute(Qt::WA_NoMousePropagation);
  auto* callout = new CoachMarkCallout(copy, this);
  callout_ = callout;
  connect(callout->button(), &QPushButton::clicked, this, &CoachMarkOverlay::gotIt);
  watchAncestors();
  setGeometry(window->rect());
  raise();
  show();
  follow();
}

void CoachMarkOverlay::watchAncestors() {
  for (QWidget* w = target_; w; w = w->parentWidget()) {
    w->installEventFilter(this);
    watched_.append(w);
  }
}

bool CoachMarkOverlay::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::LayoutRequest:
      scheduleFollow();
      break;
    default:
      break;
  }
  return false;
}

void CoachMarkOverlay::scheduleFollow() {
  if (followScheduled_) return;
  followScheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    followScheduled_ = false;
    follow();
  });
}

void CoachMarkOverlay::follow() {
  QWidget* window = parentWidget();
  if (window && geometry() != window->rect()) setGeometry(window->rect());
  raise();
  if (!target_ || !target_->isVisible() || target_->width() <= 0 || target_->height() <= 0) {
    // The control has no place on screen any more: the mark is done.
    hole_ = QRectF();
    update();
    emit targetLost();
    return;
  }
  const QRectF rect(target_->mapTo(window, QPoint(0, 0)), QSizeF(target_->size()));
  const QRectF hole =
      rect.adjusted(-kCoachMarkHoleGrowth, -kCoachMarkHoleGrowth, kCoachMarkHoleGrowth, kCoachMarkHoleGrowth);
  const qreal width = coachMarkCalloutWidth(this->width());
  const qreal height = callout_->layout()->hasHeightForWidth() ? callout_->layout()->heightForWidth(int(width))
                                                               : callout_->sizeHint().height();
  callout_->setGeometry(coachMarkCalloutRect(size(), hole, height).toRect());
  if (hole == hole_) return;
  hole_ = hole;
  update();
}

void CoachMarkOverlay::paintEvent(QPaintEvent*) {
  if (hole_.isEmpty()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath rounded;
  rounded.addRoundedRect(hole_, kCoachMarkHoleRadius, kCoachMarkHoleRadius);
  QPainterPath scrim;
  scrim.addRect(rect());
  scrim.addPath(rounded);
  scrim.setFillRule(Qt::OddEvenFill);
  const ColorScheme& scheme = colorSchemeOf(this);
  painter.fillPath(scrim, schemeColor(scheme.scrim, kCoachMarkScrimAlpha / 255.0));
  painter.strokePath(rounded, QPen(schemeColor(scheme.onPhoto), 2));
}

// Every click on the scrim, the hole included, stops here.
void CoachMarkOverlay::mousePressEvent(QMouseEvent* event) { event->accept(); }
void CoachMarkOverlay::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void CoachMarkOverlay::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void CoachMarkOverlay::wheelEvent(QWheelEvent* event) { event->accept(); }

// --- CoachMarkManager -------------------------------------------------------

namespace {
CoachMarkManager* managerInstance = nullptr;
}

CoachMarkManager& CoachMarkManager::instance() {
  if (!managerInstance) managerInstance = new CoachMarkManager;
  return *managerInstance;
}

void CoachMarkManager::resetForTesting() {
  if (managerInstance && managerInstance->overlay_) delete managerInstance->overlay_;
  delete managerInstance;
  managerInstance = nullptr;
}

bool isOnTopPage(const QWidget* widget) {
  if (!widget || !widget->isVisible()) return false;
  AppNavigator* navigator = AppNavigator::of(widget);
  if (!navigator) return false;
  // The page must be on top of its own stack, and that stack's own page (if
  // the navigator is nested in one) on top of its stack, under no modal.
  return navigator->isOnTop(navigator->pageOf(widget)) && (!AppNavigator::of(navigator) || isOnTopPage(navigator));
}

CoachMarkAnchor* CoachMarkManager::anchorOf(CoachMarkId id) const {
  for (const auto& [candidate, anchor] : candidates_) {
    if (candidate == id) return anchor;
  }
  return nullptr;
}

void CoachMarkManager::registerCandidate(CoachMarkId id, CoachMarkAnchor* anchor) {
  // The first anchor of an id stands for it.
  if (!anchorOf(id)) candidates_.append({id, anchor});
  QTimer::singleShot(0, this, [this] { retryPending(); });
}

void CoachMarkManager::unregisterCandidate(CoachMarkId id, CoachMarkAnchor* anchor) {
  for (qsizetype i = 0; i < candidates_.size(); ++i) {
    if (candidates_[i].first == id && candidates_[i].second == anchor) {
      candidates_.removeAt(i);
      if (current_ == id) dismissOverlay();  // not seen: it shows again next time
      return;
    }
  }
  // A destroyed anchor leaves a null entry behind; drop those too.
  candidates_.removeIf([](const auto& entry) { return entry.second.isNull(); });
}

void CoachMarkManager::retryPending() {
  if (current_) return;
  const CoachMarkController& controller = CoachMarkController::instance();
  if (!controller.loaded()) return;
  for (CoachMarkId id : kCoachMarkIds) {
    if (controller.isSeen(id)) continue;
    CoachMarkAnchor* candidate = anchorOf(id);
    if (!candidate || !candidate->target()) continue;
    if (!isOnTopPage(candidate->target())) continue;
    show(id, candidate);
    return;
  }
}

void CoachMarkManager::show(CoachMarkId id, CoachMarkAnchor* anchor) {
  current_ = id;
  const CoachMarkCopy copy = coachMarkCopyFor(AppLocalizationsX::l10n()).value(id);
  QWidget* window = anchor->target()->window();
  overlay_ = new CoachMarkOverlay(anchor->target(), copy, window);
  connect(overlay_, &CoachMarkOverlay::gotIt, this, [this, id] { spawnDetached(dismiss(id), "coach_mark_dismiss"); });
  connect(overlay_, &CoachMarkOverlay::targetLost, this,
          [this, id] { spawnDetached(dismiss(id), "coach_mark_dismiss"); });
}

void CoachMarkManager::dismissOverlay() {
  if (overlay_) overlay_->deleteLater();
  overlay_.clear();
  current_.reset();
}

QCoro::Task<> CoachMarkManager::dismiss(CoachMarkId id) {
  if (current_ != id) co_return;
  dismissOverlay();
  co_await CoachMarkController::instance().markSeen(id);
  candidates_.removeIf([id](const auto& entry) { return entry.first == id; });
  retryPending();
}

}  // namespace zandel
