#include "zandel_ui_kit/focus_ring.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>

#include <algorithm>

#include "zandel_ui_kit/zandel_theme.h"

namespace zandel {
namespace {

constexpr char kCornerRadiusProperty[] = "zandelFocusCornerRadius";
constexpr char kOnInverseProperty[] = "zandelFocusOnInverse";
constexpr char kRingName[] = "app.focusRing";
// Room outside the ring for its anti-aliased edge.
constexpr int kBleed = 1;
constexpr int kOutset = FocusRing::kGap + FocusRing::kWidth + kBleed;

// Where `widget` can be seen inside its window: cut by every scroll area's
// viewport it sits in, so a ring never shows over the bars around a list.
QRect visibleInWindow(const QWidget* widget) {
  const QWidget* window = widget->window();
  QRect visible = window->rect();
  for (const QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget()) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
    if (area && area->viewport() == w) visible &= QRect(w->mapTo(window, QPoint(0, 0)), w->size());
  }
  return visible;
}

bool isModifier(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
         key == Qt::Key_AltGr;
}

bool isDark(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

}  // namespace

// Follows the focus and the person's way of working for the whole
// application, and keeps each window's ring on its control.
class FocusRingTracker : public QObject {
 public:
  static FocusRingTracker& instance() {
    static auto* tracker = new FocusRingTracker(qApp);
    return *tracker;
  }

  bool keyboardMode() const { return keyboard_; }

  void refresh() {
    queued_ = false;
    QWidget* focus = keyboard_ ? QApplication::focusWidget() : nullptr;
    if (focus && (!focus->isVisible() || focus->isWindow())) focus = nullptr;
    if (shownIn_ && (!focus || focus->window() != shownIn_->window())) shownIn_->follow(nullptr);
    if (!focus) return;
    FocusRing* ring = FocusRing::of(focus->window());
    if (!ring) ring = new FocusRing(focus->window());
    ring->follow(focus);
    shownIn_ = ring;
  }

  void refreshSoon() {
    if (queued_) return;
    queued_ = true;
    QMetaObject::invokeMethod(this, &FocusRingTracker::refresh, Qt::QueuedConnection);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        // A modifier alone is often half of a click (Ctrl+click).
        if (!isModifier(static_cast<QKeyEvent*>(event)->key())) setKeyboard(true);
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::TouchBegin:
      case QEvent::TabletPress:
        setKeyboard(false);
        break;
      case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
          setKeyboard(true);
        }
        break;
      }
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::ParentChange:
      case QEvent::LayoutRequest:
        if (keyboard_ && watched->isWidgetType()) {
          QWidget* focus = QApplication::focusWidget();
          auto* widget = static_cast<QWidget*>(watched);
          if (focus && (widget == focus || widget->isAncestorOf(focus))) refreshSoon();
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  explicit FocusRingTracker(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this] {
      refresh();
      // The control may still be laid out after it took the focus.
      refreshSoon();
    });
  }

  void setKeyboard(bool keyboard) {
    if (keyboard == keyboard_) return;
    keyboard_ = keyboard;
    refreshSoon();
  }

  bool keyboard_ = false;
  bool queued_ = false;
  QPointer<FocusRing> shownIn_;
};

FocusRing::FocusRing(QWidget* window) : QWidget(window) {
  setObjectName(QString::fromLatin1(kRingName));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  hide();
}

void FocusRing::install() { FocusRingTracker::instance(); }

FocusRing* FocusRing::of(const QWidget* window) {
  if (!window) return nullptr;
  return window->findChild<FocusRing*>(QString::fromLatin1(kRingName), Qt::FindDirectChildrenOnly);
}

bool FocusRing::keyboardMode() { return FocusRingTracker::instance().keyboardMode(); }

void FocusRing::setCornerRadius(QWidget* widget, qreal radius) {
  setCornerRadii(widget, {radius, radius, radius, radius});
}

void FocusRing::setCornerRadii(QWidget* widget, Corners radii) {
  widget->setProperty(kCornerRadiusProperty,
                      QVariantList{radii.topLeft, radii.topRight, radii.bottomRight, radii.bottomLeft});
}

void FocusRing::setOnInverseSurface(QWidget* widget) { widget->setProperty(kOnInverseProperty, true); }

FocusRing::Corners FocusRing::cornerRadii(const QWidget* widget) {
  const QVariantList set = widget->property(kCornerRadiusProperty).toList();
  if (set.size() == 4) return {set[0].toReal(), set[1].toReal(), set[2].toReal(), set[3].toReal()};
  qreal radius = 8;
  if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget)) {
    radius = 6;
  } else if (qobject_cast<const QAbstractButton*>(widget) && widget->height() <= 56) {
    // Buttons are pills, square icon buttons circles.
    radius = std::min(widget->width(), widget->height()) / 2.0;
  }
  return {radius, radius, radius, radius};
}

QRect FocusRing::ringRect() const {
  const int out = inside_ ? 0 : kGap + kWidth;
  return targetRect_.adjusted(-out, -out, out, out);
}

void FocusRing::follow(QWidget* target) {
  target_ = target;
  if (!target) {
    hide();
    return;
  }
  QWidget* window = parentWidget();
  targetRect_ = QRect(target->mapTo(window, QPoint(0, 0)), target->size());
  const QRect visible = visibleInWindow(target);
  const QRect around = targetRect_.adjusted(-kOutset, -kOutset, kOutset, kOutset);
  // A control scrolled out of sight has no ring, nor a page that fills its
  // window: there is nothing else it could be.
  if (!(targetRect_ & visible).isValid() || targetRect_.contains(window->rect())) {
    hide();
    return;
  }
  // A control in plain sight whose surroundings are cut off (a tab in its
  // strip, a control at the window's edge) has the ring inside its edge; one
  // partly scrolled away has the ring cut where the control is.
  inside_ = visible.contains(targetRect_) && !visible.contains(around);
  const QRect area = inside_ ? targetRect_ : around & visible;
  visible_ = QRegion(visible);
  setGeometry(area);
  raise();
  show();
  update();
}

void FocusRing::paintEvent(QPaintEvent*) {
  if (!target_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(-pos());
  painter.setClipRegion(visible_);
  const ColorScheme& scheme = isDark(palette()) ? zandelDarkColorScheme() : zandelColorScheme();
  const double outset = inside_ ? -kWidth / 2.0 : kGap + kWidth / 2.0;
  const QRectF ring = QRectF(targetRect_).adjusted(-outset, -outset, outset, outset);
  // Each corner a little rounder than the control's, so the ring runs at
  // one distance from it all round.
  const qreal most = std::min(ring.width(), ring.height()) / 2.0;
  const auto around = [&](qreal radius) { return std::clamp(radius + outset, 0.0, most); };
  const Corners corners = cornerRadii(target_);
  const qreal tl = around(corners.topLeft);
  const qreal tr = around(corners.topRight);
  const qreal br = around(corners.bottomRight);
  const qreal bl = around(corners.bottomLeft);
  QPainterPath path;
  path.moveTo(ring.left() + tl, ring.top());
  path.arcTo(QRectF(ring.right() - 2 * tr, ring.top(), 2 * tr, 2 * tr), 90, -90);
  path.arcTo(QRectF(ring.right() - 2 * br, ring.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
  path.arcTo(QRectF(ring.left(), ring.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
  path.arcTo(QRectF(ring.left(), ring.top(), 2 * tl, 2 * tl), 180, -90);
  path.closeSubpath();
  const bool onInverse = target_->property(kOnInverseProperty).toBool();
  painter.setPen(QPen(QColor::fromRgba(onInverse ? scheme.inversePrimary : scheme.primary), kWidth));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
}

}  // namespace zandel
