/*
 * Runs the scene as a small state machine. Autoplay or a replay enters `playing` and queues a
 * measurement, which sizes and places the widget and starts the clock. When the clock ends, timed
 * steps hold the picture, fade the wordmark, fly the icon across the window and report the landing
 * to the controller, back in `gone`. Anchor and window events measure or place the scene again on
 * the way. `generation_` ties the delayed steps to their run: a stop or replay raises it, and
 * steps carrying an older number do nothing.
 */
#include "screens/scan/welcome/scan_welcome.h"

#include <QEasingCurve>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

#include "screens/scan/welcome/keeper_scene.h"
#include "screens/scan/welcome/scan_header_logo.h"
#include "screens/scan/welcome/scan_welcome_anchor.h"
#include "screens/scan/welcome/scan_welcome_controller.h"
#include "shell/animation_timer.h"
#include "shell/reduced_motion.h"
#include "widgets/paint_layer.h"
#include "widgets/svg_pixmap_cache.h"
#include "widgets/widget_colors.h"
#include "zandel_ui_kit/accessible_role.h"

namespace zandel {

namespace {

const QString kAppIcon = QStringLiteral(":/assets/branding/app_icon.svg");
const QString kWordmarkWhite = QStringLiteral(":/assets/branding/wordmark_white.svg");
const QString kWordmarkInk = QStringLiteral(":/assets/branding/wordmark_ink.svg");

// Fractions of the scene's edge.
constexpr double kIconLeft = 0.27, kIconTop = 0.188422, kIconEdge = 0.46;
constexpr double kWordLeft = 0.339, kWordTop = 0.671422, kWordWidth = 0.322, kWordHeight = 0.140156;

// Used both for painting the icon and for the start of its flight, so the icon does not jump when
// the flight takes over. An edge of 150 gives a 69 px icon, 40.5 px from the left.
QRectF iconRectFor(double edge) { return {kIconLeft * edge, kIconTop * edge, kIconEdge * edge, kIconEdge * edge}; }

// The icon on its way from the scene to the app bar; it takes no input. It is
// drawn once at the largest size of its way and scaled from there each frame.
class FlyingIcon : public QWidget {
 public:
  FlyingIcon(QWidget* window, const QSize& largest)
      : QWidget(window), pixmap_(svgPixmap(kAppIcon, largest.expandedTo(QSize(1, 1)), window->devicePixelRatioF())) {
    setObjectName(QStringLiteral("scan.welcomeFlight"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // Covers the whole window, so `icon_` is in window coordinates.
    setGeometry(window->rect());
  }
  void setIconRect(const QRectF& rect) {
    icon_ = rect;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (icon_.isEmpty() || pixmap_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(icon_, pixmap_, QRectF(pixmap_.rect()));
  }

 private:
  QPixmap pixmap_;
  QRectF icon_;
};

}  // namespace

// With the default limits, a room of 71 gives none, 100 gives 100 and 400 gives 150.
std::optional<int> welcomeSceneSize(int room, int maxSize, int minSize) {
  if (room < minSize) return std::nullopt;
  return std::min(room, maxSize);
}

double welcomeWordmarkReveal(double sceneTime) {
  // At 3,400 ms p is 0.5, so the reveal is already 1 - 0.125 = 0.875.
  const double p = std::clamp((sceneTime - 3150) / 500, 0.0, 1.0);
  return 1 - std::pow(1 - p, 3);
}

ScanWelcome::ScanWelcome(ScanWelcomeController* controller, ScanHeaderLogo* headerLogo, ScanWelcomeAnchor* anchor,
                         QWidget* stack, const QString& semanticsLabel)
    : QWidget(stack),
      controller_(controller),
      headerLogo_(headerLogo),
      anchor_(anchor),
      stack_(stack),
      reducedMotion_(reducedMotion().value()) {
  setObjectName(QStringLiteral("scan.welcome"));
  setAccessibleRole(this, QAccessible::Animation);
  setAccessibleName(semanticsLabel);
  setAccessibleDescription(semanticsLabel);
  setFocusPolicy(Qt::TabFocus);
  // Stays hidden until place() has given it a geometry.
  hide();

  play_ = new QVariantAnimation(this);
  play_->setDuration(kPlayMs);
  play_->setStartValue(0.0);
  play_->setEndValue(1.0);
  // Only asks for a repaint: paintEvent() reads the time from `play_` itself.
  connect(play_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  connect(play_, &QVariantAnimation::finished, this, &ScanWelcome::onFinished);

  wordmarkFade_ = new QVariantAnimation(this);
  wordmarkFade_->setDuration(kWordmarkFadeMs);
  connect(wordmarkFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    wordmarkOpacity_ = value.toDouble();
    update();
  });

  connect(&reducedMotion(), &ReducedMotion::changed, this, &ScanWelcome::setReducedMotion);
  controller_->setReplayHook(this, [this] { replay(); });
  watchAnchorChain();
  if (controller_->takeAutoplay()) {
    phase_ = Phase::playing;
    queueMeasure();
  }
}

ScanWelcome::~ScanWelcome() {
  ++generation_;
  // The flying icon is a child of the window, not of this widget, so it has to be deleted here.
  if (flight_) delete flight_;
  if (controller_) {
    controller_->clearReplayHook(this);
    if (phase_ != Phase::gone) {
      // The logo shows again after this frame, without a pop.
      QPointer<ScanWelcomeController> controller = controller_;
      QTimer::singleShot(0, controller, [controller] {
        if (controller) controller->setLogoHidden(false);
      });
    }
  }
}

// The clock is linear, so 4,111 ms of playing cover 3,700 ms of scene, about 0.9 of real speed.
double ScanWelcome::sceneTime() const { return play_->currentValue().toDouble() * kSceneMs; }

// The chain is walked once, from the constructor, so the anchor must already sit inside the stack
// by then. Where the stack is itself the window, the second install only replaces the first.
void ScanWelcome::watchAnchorChain() {
  // The scene follows its anchor: any move or resize between the anchor and
  // the stack, and of the window, places it again.
  for (QWidget* w = anchor_; w; w = w->parentWidget()) {
    w->installEventFilter(this);
    if (w == stack_) break;
  }
  if (stack_ && stack_->window()) stack_->window()->installEventFilter(this);
}

bool ScanWelcome::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::LayoutRequest) {
    // While playing, the room may have changed, so the size is worked out again. In flight the
    // size is kept and only the position follows.
    if (phase_ == Phase::playing)
      queueMeasure();
    else if (phase_ == Phase::flying)
      place();
  }
  return QWidget::eventFilter(watched, event);
}

void ScanWelcome::setReducedMotion(bool reduced) {
  reducedMotion_ = reduced;
  // A flight under way is left to land; later replays are refused while the flag is set.
  if (reduced && phase_ == Phase::playing) stop();
}

void ScanWelcome::queueMeasure() {
  // A burst of move and resize events in one turn leads to a single measurement, taken after they
  // have been handled.
  if (measureQueued_) return;
  measureQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    measureQueued_ = false;
    measure();
  });
}

void ScanWelcome::measure() {
  // The phase may have changed between queueing and this call.
  if (phase_ != Phase::playing) return;
  // A window not shown yet has laid nothing out: its Show measures again.
  if (stack_ && stack_->window() && !stack_->window()->isVisible()) return;
  if (!anchor_ || !stack_ || !anchor_->isVisible() || !stack_->isVisible()) {
    stop();
    return;
  }
  const int anchorTop = anchor_->mapTo(stack_, QPoint(0, 0)).y();
  // An anchor 200 px down leaves 200 - 16 - 12 = 172, so the edge is 150. At 100 px it is 72, the
  // smallest; at 99 px the scene is given up.
  const std::optional<int> size = welcomeSceneSize(anchorTop - kGapAboveAnchor - kRoomMargin);
  if (!size) {
    stop();
    return;
  }
  size_ = size;
  place();
  // Starts the clock once per run. After it has ended the current time is no longer 0, so a resize
  // during the hold does not play the scene again.
  if (play_->state() != QAbstractAnimation::Running && play_->currentTime() == 0) play_->start();
}

void ScanWelcome::place() {
  if (!size_ || !anchor_ || !stack_) return;
  const QPoint anchorTopLeft = anchor_->mapTo(stack_, QPoint(0, 0));
  const int centreX = anchorTopLeft.x() + anchor_->width() / 2;
  setGeometry(centreX - *size_ / 2, anchorTopLeft.y() - kGapAboveAnchor - *size_, *size_, *size_);
  raise();
  if (!isVisible()) show();
}

void ScanWelcome::paintEvent(QPaintEvent*) {
  // In flight this widget paints nothing, as the flying icon has taken the picture's place.
  if (phase_ != Phase::playing || !size_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const double edge = *size_;
  const double t = sceneTime();
  // Painted in a layer of its own so the rounded mask cuts only the scene, not what is already
  // behind it.
  PaintLayer layer(QSizeF(edge, edge), devicePixelRatioF());
  QPainter& p = layer.painter();
  KeeperScenePainter::paint(p, QSizeF(edge, edge), t);
  if (t >= 3350) {
    const QRectF icon = iconRectFor(edge);
    const QPixmap pixmap = svgPixmap(kAppIcon, icon.size().toSize(), devicePixelRatioF());
    p.drawPixmap(icon, pixmap, QRectF(pixmap.rect()));
  }
  const double e = welcomeWordmarkReveal(t);
  if (e > 0 && wordmarkOpacity_ > 0) {
    // Rises by 3% of the edge as it fades in: at an edge of 150 it starts 4.5 px low and ends in
    // place.
    const QRectF word(kWordLeft * edge, kWordTop * edge + (1 - e) * 0.03 * edge, kWordWidth * edge, kWordHeight * edge);
    const QPixmap pixmap =
        svgPixmap(isDarkPalette(this) ? kWordmarkWhite : kWordmarkInk, word.size().toSize(), devicePixelRatioF());
    p.save();
    p.setOpacity(e * wordmarkOpacity_);
    p.drawPixmap(word, pixmap, QRectF(pixmap.rect()));
    p.restore();
  }
  QPainterPath corners;
  corners.addRoundedRect(QRectF(0, 0, edge, edge), 0.2 * edge, 0.2 * edge);
  layer.maskWith(corners);
  layer.drawOnto(painter, QPointF(0, 0));
}

void ScanWelcome::mousePressEvent(QMouseEvent* event) {
  skip();
  event->accept();
}

void ScanWelcome::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    skip();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ScanWelcome::skip() {
  // Reaching the end time makes the animation emit `finished`, so the hold, fade and flight still
  // follow. The running check makes a press before the start or during the hold do nothing.
  if (phase_ == Phase::playing && play_->state() == QAbstractAnimation::Running) play_->setCurrentTime(kPlayMs);
}

void ScanWelcome::onFinished() {
  if (phase_ == Phase::playing) finish();
}

void ScanWelcome::after(int ms, int generation, std::function<void()> step) {
  // On the animation clock, so the waits keep step with the scene.
  afterAnimationDelay(this, ms, [this, generation, step = std::move(step)] {
    if (generation_ == generation) step();
  });
}

void ScanWelcome::finish() {
  const int generation = generation_;
  // The flight starts 200 ms into the 250 ms fade. The landing thus comes 450 + 200 + 650 = 1,300
  // ms after the clock ends.
  after(kHoldMs, generation, [this, generation] {
    wordmarkHidden_ = true;
    wordmarkFade_->stop();
    wordmarkFade_->setStartValue(wordmarkOpacity_);
    wordmarkFade_->setEndValue(0.0);
    wordmarkFade_->start();
    after(kBeforeFlightMs, generation, [this, generation] { fly(generation); });
  });
}

void ScanWelcome::fly(int generation) {
  QWidget* window = stack_ ? stack_->window() : nullptr;
  // With no logo to fly to, the run still ends as a landing, so the controller stops hiding the
  // logo.
  if (!window || !headerLogo_ || !size_ || headerLogo_->width() <= 0 || !headerLogo_->isVisible()) {
    land();
    return;
  }
  // Both ends are mapped to the window, the coordinates the flying icon draws in.
  const QRectF from = iconRectFor(*size_).translated(mapTo(window, QPoint(0, 0)));
  const QRectF to = QRectF(headerLogo_->iconRect()).translated(headerLogo_->mapTo(window, QPoint(0, 0)));
  auto* flight = new FlyingIcon(window, from.size().toSize().expandedTo(to.size().toSize()));
  flight->setIconRect(from);
  flight->show();
  flight->raise();
  flight_ = flight;
  // Owned by the flying icon, so deleting that ends the tween too.
  auto* tween = new QVariantAnimation(flight);
  tween->setDuration(kFlightMs);
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.5, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
  tween->setEasingCurve(curve);
  tween->setStartValue(0.0);
  tween->setEndValue(1.0);
  connect(tween, &QVariantAnimation::valueChanged, flight, [flight, from, to](const QVariant& value) {
    const double k = value.toDouble();
    flight->setIconRect(QRectF(from.x() + (to.x() - from.x()) * k, from.y() + (to.y() - from.y()) * k,
                               from.width() + (to.width() - from.width()) * k,
                               from.height() + (to.height() - from.height()) * k));
  });
  connect(tween, &QVariantAnimation::finished, this, [this, generation] {
    if (generation_ == generation) land();
  });
  tween->start();
  phase_ = Phase::flying;
  update();
}

void ScanWelcome::land() {
  // Deleted later because this can run inside the `finished` signal of the tween, which the flying
  // icon owns.
  if (flight_) flight_->deleteLater();
  flight_ = nullptr;
  if (controller_) controller_->landed();
  phase_ = Phase::gone;
  size_.reset();
  hide();
}

void ScanWelcome::replay() {
  // A replay asked for while a run is playing or flying is ignored.
  if (phase_ != Phase::gone || reducedMotion_) return;
  ++generation_;
  controller_->setLogoHidden(true);
  phase_ = Phase::playing;
  wordmarkHidden_ = false;
  wordmarkFade_->stop();
  wordmarkOpacity_ = 1;
  size_.reset();
  play_->stop();
  // measure() starts the clock only from 0, so it must be rewound here.
  play_->setCurrentTime(0);
  queueMeasure();
}

// Gives the run up without a landing: the count stays as it was, so the logo returns without a
// pop.
void ScanWelcome::stop() {
  ++generation_;
  play_->stop();
  phase_ = Phase::gone;
  size_.reset();
  hide();
  // Timed on the controller: the scene may be removed before the next turn.
  if (!controller_) return;
  QPointer<ScanWelcomeController> controller = controller_;
  QTimer::singleShot(0, controller_.data(), [controller] {
    if (controller) controller->setLogoHidden(false);
  });
}

}  // namespace zandel
