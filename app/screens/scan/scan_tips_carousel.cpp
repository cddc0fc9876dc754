/*
 * Shows one tip card at a time and swaps it on a looping timer. Each loop of the rotation calls
 * advance(), which moves the index and has showTip() create a fresh card; the previous card lives
 * on as the outgoing one until the cross-fade ends. A single fade value drives both cards, and
 * showTip() is the one place that replaces them, so at most two are in use. The cards sit in no
 * layout: the carousel sizes them by hand and reports the height of its tallest tip.
 */
#include "screens/scan/scan_tips_carousel.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QVariantAnimation>

#include <algorithm>
#include <random>

#include "l10n/app_localizations_ext.h"
#include "shell/animation_timer.h"
#include "shell/reduced_motion.h"
#include "widgets/widget_colors.h"
#include "zandel_ui_kit/material_icon.h"

namespace zandel {
namespace {

// heightFor() and paintEvent() both build on these and must agree, or text is cut off. At width
// 480 the text gets 480 - 28 - 4 - 24 - 12 = 412 pixels; painting starts it at x = 54 and ends it
// 14 before the edge, also 412.
constexpr int kPadding = 14;
constexpr int kStripe = 4;
constexpr int kBadge = 24;
constexpr int kGap = 12;

// A filled accent circle with a lightbulb.
void paintLightbulbBadge(QPainter& p, const QRectF& circle, const ColorScheme& scheme) {
  p.setPen(Qt::NoPen);
  p.setBrush(schemeColor(scheme.tip));
  p.drawEllipse(circle);
  const double inset = circle.width() * 0.18;
  paintMaterialIcon(p, MaterialIcon::lightbulb, circle.adjusted(inset, inset, -inset, -inset),
                    schemeColor(scheme.onTip));
}

}  // namespace

TipLightbulbBadge::TipLightbulbBadge(int size, QWidget* parent) : QWidget(parent), size_(size) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TranslucentBackground);
}

void TipLightbulbBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The badge is a centred circle on the shorter side, so it stays round if the widget is
  // stretched.
  const double s = std::min(width(), height());
  paintLightbulbBadge(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), colorSchemeOf(this));
}

// One tip on its card; painted whole so a fade is one opacity.
class ScanTipCard : public QWidget {
 public:
  ScanTipCard(ScanTipId id, QWidget* parent) : QWidget(parent), id_(id) {
    // Clicks pass through the card to the carousel beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("scan.tipCard"));
  }

  // Looked up at each paint, so a repaint is enough to show a new language.
  QString text() const { return scanTipText(AppLocalizationsX::l10n(), id_); }
  void setOpacity(double opacity) {
    opacity_ = opacity;
    update();
  }

  static QFont tipFont(const QFont& base) {
    QFont f = base;
    f.setPixelSize(13);
    return f;
  }

  // Height of the card for `width`, the text wrapped beside the badge.
  static int heightFor(const QString& text, const QFont& font, int width) {
    // The floor of 40 keeps the wrap width positive when the carousel is very narrow. The 10000
    // below is just a height large enough for the text to wrap freely.
    const int textWidth = std::max(40, width - 2 * kPadding - kStripe - kBadge - kGap);
    const QFontMetrics m(tipFont(font));
    const QRect r = m.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, text);
    // A one-line tip is still as tall as the badge: 24 + 28 = 52.
    return std::max(kBadge, r.height()) + 2 * kPadding;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity_);
    const ColorScheme& scheme = colorSchemeOf(this);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(card, schemeColor(scheme.tipContainer));
    p.save();
    // Clipping gives the stripe the card's rounded corners; restore() then lifts the clip for the
    // badge and text.
    p.setClipPath(card);
    p.fillRect(QRectF(0, 0, kStripe, height()), schemeColor(scheme.tip));
    p.restore();

    const QRectF badge(kStripe + kPadding, (height() - kBadge) / 2.0, kBadge, kBadge);
    paintLightbulbBadge(p, badge, scheme);

    p.setPen(schemeColor(scheme.onTipContainer));
    p.setFont(tipFont(font()));
    const int x = int(badge.right()) + kGap;
    p.drawText(QRect(x, kPadding, width() - x - kPadding, height() - 2 * kPadding),
               Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, text());
  }

 private:
  ScanTipId id_;
  double opacity_ = 1.0;
};

ScanTipsCarousel::ScanTipsCarousel(QWidget* parent) : ScanTipsCarousel(scanTipsFor(), parent) {}

ScanTipsCarousel::ScanTipsCarousel(QList<ScanTip> tips, QWidget* parent)
    : QWidget(parent), tips_(ordered(std::move(tips))) {
  setObjectName(QStringLiteral("scan.tips"));
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  fade_ = new QVariantAnimation(this);
  fade_->setDuration(kFadeMs);
  fade_->setStartValue(0.0);
  fade_->setEndValue(1.0);
  connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    const double t = v.toDouble();
    if (current_) current_->setOpacity(t);
    if (outgoing_) outgoing_->setOpacity(1.0 - t);
  });
  // Runs when a fade reaches its end. A fade stopped early doesn't emit finished, which is why
  // showTip() also releases the outgoing card.
  connect(fade_, &QVariantAnimation::finished, this, [this] {
    if (outgoing_) outgoing_->deleteLater();
    outgoing_ = nullptr;
    if (current_) current_->setOpacity(1.0);
  });
  if (tips_.size() >= 2) {
    rotation_ = new AnimationDelay(kRotationMs, this);
    // -1 loops without end, and each new loop is one step.
    rotation_->setLoopCount(-1);
    connect(rotation_, &QAbstractAnimation::currentLoopChanged, this, &ScanTipsCarousel::advance);
    rotation_->start();
  }
  // Must come after fade_ is created, since showTip() stops it first.
  showTip(false);
}

QList<ScanTip> ScanTipsCarousel::ordered(QList<ScanTip> tips) {
  if (tips.size() < 2) return tips;
  // The introduction stays first; a fresh unseeded order for the rest.
  std::shuffle(tips.begin() + 1, tips.end(), std::mt19937(QRandomGenerator::system()->generate()));
  return tips;
}

std::optional<ScanTipId> ScanTipsCarousel::currentTip() const {
  if (tips_.isEmpty()) return std::nullopt;
  return tips_.at(index_).id;
}

bool ScanTipsCarousel::isFading() const { return fade_->state() == QAbstractAnimation::Running; }

void ScanTipsCarousel::advance() {
  // The rotation keeps running while the carousel is hidden, but the index stays, so no tip is
  // passed over unseen.
  if (tips_.size() < 2 || !isVisible()) return;
  index_ = (index_ + 1) % int(tips_.size());
  showTip(!reducedMotion().value());
}

void ScanTipsCarousel::showTip(bool animate) {
  fade_->stop();
  // The card left from an interrupted fade goes now; overwriting the pointer below would leave it
  // as a child until the carousel dies.
  if (outgoing_) {
    outgoing_->deleteLater();
    outgoing_ = nullptr;
  }
  if (tips_.isEmpty()) return;
  outgoing_ = current_;
  current_ = new ScanTipCard(tips_.at(index_).id, this);
  current_->setAccessibleName(current_->text());
  current_->setGeometry(rect());
  // A child added to a parent that is already visible stays hidden until shown.
  current_->show();
  updateGeometry();
  // The first tip has nothing to fade from, so it appears at once, as it does with reduced motion.
  if (animate && outgoing_) {
    current_->setOpacity(0.0);
    fade_->start();
  } else {
    if (outgoing_) outgoing_->deleteLater();
    outgoing_ = nullptr;
  }
}

QSize ScanTipsCarousel::sizeHint() const { return QSize(480, heightForWidth(480)); }

int ScanTipsCarousel::heightForWidth(int width) const {
  if (tips_.isEmpty()) return 0;
  // The tallest tip decides, so the card keeps its height as tips change.
  int height = 0;
  for (const ScanTip& tip : tips_) {
    height = std::max(height, ScanTipCard::heightFor(scanTipText(AppLocalizationsX::l10n(), tip.id), font(), width));
  }
  return height;
}

void ScanTipsCarousel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (current_) current_->setGeometry(rect());
  if (outgoing_) outgoing_->setGeometry(rect());
}

void ScanTipsCarousel::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) {
    // Translated tips can wrap to another height, so the layout has to ask again.
    updateGeometry();
    update();
  }
}

}  // namespace zandel
