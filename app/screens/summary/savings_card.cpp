/*
 * Draws the savings figures and keeps the card's height in step with its contents.
 * SavingsCard::setData filters the categories, rebuilds chips and rows, and hands the same
 * filtered list to the donut; layoutChildren then places the children by hand and fixes the
 * height. The expander animates one value, openness_, which drives the chevron, the breakdown's
 * visible part and the card's height together. The measuring methods (heightForWidth and its two
 * helpers) repeat the arithmetic of layoutChildren, so a change to one needs the same change in
 * the other.
 */
#include "screens/summary/savings_card.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>

#include <algorithm>
#include <cmath>

#include "l10n/app_localizations_ext.h"
#include "screens/summary/summary_numbers.h"
#include "utils/formatters.h"
#include "widgets/accessible_text.h"
#include "widgets/flow_layout.h"
#include "widgets/text_styles.h"
#include "widgets/widget_colors.h"
#include "zandel_ui_kit/material_icon.h"

namespace zandel {

namespace {

// Shared by heightForWidth and layoutChildren; the measured and the placed layout stay equal
// because both read these.
constexpr int kPadding = 16;
constexpr int kTitleHeight = 24;
constexpr int kGap = 12;

// A colour value of 0 counts as not set by the scheme and falls back to onPrimary.
QRgb onContainer(const ColorScheme& scheme) {
  return scheme.onPrimaryContainer ? scheme.onPrimaryContainer : scheme.onPrimary;
}

// Lines of `text` wrapped to `width` in `font`, at most `maxLines`.
QStringList wrapLines(const QString& text, const QFont& font, double width, int maxLines) {
  QStringList lines;
  QTextLayout layout(text, font);
  QTextOption option(Qt::AlignHCenter);
  // Prefers word boundaries but may break inside a word, so one long word cannot run past the
  // width.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  while (lines.size() < maxLines) {
    QTextLine line = layout.createLine();
    // An invalid line means the text is used up. Text still left after maxLines is dropped without
    // an ellipsis.
    if (!line.isValid()) break;
    line.setLineWidth(width);
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines;
}

// The texts in the donut's hole, scaled down when they do not fit.
class DonutCentre : public QWidget {
 public:
  explicit DonutCentre(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("summary.donutCentre"));
    // The widget lies on top of the donut, so mouse events have to pass through to what is
    // beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void setTexts(QString size, QString caption, double scale) {
    size_ = std::move(size);
    caption_ = std::move(caption);
    scale_ = scale;
    // The texts are painted rather than held in labels, so assistive tools can read them only from
    // this name.
    setAccessibleName(size_ + QLatin1Char(' ') + caption_);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const ColorScheme& scheme = colorSchemeOf(this);
    QFont big = textStyleFont(TextStyle::titleLarge, font());
    // A pixel size must be above 0, hence the floor at 1 for very small donuts. At scale 0.5 the
    // 22 becomes 11.
    big.setPixelSize(std::max(1, qRound(22 * scale_)));
    big.setWeight(QFont::Bold);
    QFont small = textStyleFont(TextStyle::bodySmall, font());
    small.setPixelSize(std::max(1, qRound(10.5 * scale_)));
    const double box = width();
    const QFontMetricsF bigMetrics(big);
    const QFontMetricsF smallMetrics(small);
    const QStringList captionLines = wrapLines(caption_, small, box, 3);
    const double lineHeight = smallMetrics.height() * 1.2;
    // The floor of 1 keeps the division for the fit valid when the size text is empty.
    const double naturalWidth = std::max(bigMetrics.horizontalAdvance(size_), 1.0);
    const double naturalHeight = bigMetrics.height() + 2 * scale_ + lineHeight * captionLines.size();
    // Shrinks the whole block by one factor and never enlarges it. In a box of 88, a size text 110
    // wide gives 88 / 110 = 0.8, unless the height asks for less. The caption's width is not
    // tested because it was already wrapped to the box. The box is square, so its width also
    // serves as the height limit.
    const double fit = std::min({1.0, box / naturalWidth, box / naturalHeight});
    // Moving the origin to the centre first makes the scaling shrink towards the middle; the
    // coordinates below run from minus half to plus half.
    painter.translate(box / 2, height() / 2);
    painter.scale(fit, fit);
    double y = -naturalHeight / 2;
    painter.setFont(big);
    painter.setPen(QColor::fromRgba(onContainer(scheme)));
    painter.drawText(QRectF(-naturalWidth / 2, y, naturalWidth, bigMetrics.height()), Qt::AlignCenter, size_);
    y += bigMetrics.height() + 2 * scale_;
    painter.setFont(small);
    painter.setPen(QColor::fromRgba(scheme.onSurfaceVariant ? scheme.onSurfaceVariant : scheme.onSurface));
    for (const QString& line : captionLines) {
      painter.drawText(QRectF(-box / 2, y, box, lineHeight), Qt::AlignCenter, line);
      y += lineHeight;
    }
  }

 private:
  QString size_;
  QString caption_;
  double scale_ = 1;
};

// The expand button: a chevron that turns half a revolution as it opens.
class ExpandToggle : public QAbstractButton {
 public:
  explicit ExpandToggle(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("summary.breakdownToggle"));
    setFixedSize(32, 32);
    setCursor(Qt::PointingHandCursor);
  }
  // Takes the card's openness, 0 to 1, on each animation step.
  void setTurn(double turn) {
    turn_ = turn;
    update();
  }
  QSize sizeHint() const override { return {32, 32}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& scheme = colorSchemeOf(this);
    if (underMouse()) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(schemeColor(onContainer(scheme), 0.08));
      painter.drawEllipse(rect());
    }
    painter.translate(width() / 2.0, height() / 2.0);
    // The icon is drawn around the moved origin, so it turns in place: 0.5 gives 90 degrees, 1
    // gives 180.
    painter.rotate(180 * turn_);
    paintMaterialIcon(painter, MaterialIcon::expandMore, QRectF(-11, -11, 22, 22),
                      QColor::fromRgba(onContainer(scheme)));
  }

 private:
  double turn_ = 0;
};

// The info glyph whose explanation opens on a tap as well as on hover.
class InfoButton : public QAbstractButton {
 public:
  explicit InfoButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("summary.savingsInfo"));
    setFixedSize(18, 18);
    setCursor(Qt::PointingHandCursor);
    // The text is read at the moment of the click, so a tooltip set after construction is the one
    // shown, just below the glyph.
    connect(this, &QAbstractButton::clicked, this,
            [this] { QToolTip::showText(mapToGlobal(QPoint(0, height())), toolTip(), this); });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paintMaterialIcon(painter, MaterialIcon::info, rect(), schemeColor(onContainer(colorSchemeOf(this)), 0.55));
  }
};

}  // namespace

// --- donut ---

SavingsDonut::SavingsDonut(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("summary.donut"));
  // The member is a plain QWidget pointer because DonutCentre is local to this file; place casts
  // it back and relies on this being its real type.
  centre_ = new DonutCentre(this);
}

void SavingsDonut::setData(int size, qint64 totalBytes, qint64 reclaimableBytes,
                           std::vector<SavingsCategory> categories, QString percentText) {
  totalBytes_ = totalBytes;
  reclaimableBytes_ = reclaimableBytes;
  categories_ = std::move(categories);
  percentText_ = std::move(percentText);
  // Goes through place even when the edge is unchanged, because the centre's texts have to be
  // refreshed.
  place(size);
}

void SavingsDonut::setEdge(int size) {
  // The card calls this on each layout pass, so an unchanged edge does no work.
  if (size != size_) place(size);
}

void SavingsDonut::place(int size) {
  size_ = size;
  setFixedSize(size, size);
  // The measures are drawn for an edge of 132 and scale from there.
  const double c = size / 132.0;
  // The centre box is two thirds of the edge: 88 for 132, 44 for 66.
  const int box = qRound(size - 44 * c);
  centre_->setGeometry((size - box) / 2, (size - box) / 2, box, box);
  static_cast<DonutCentre*>(centre_)->setTexts(centreSizeText(), centreCaptionText(), c);
  update();
}

QString SavingsDonut::centreSizeText() const { return formatBytes(reclaimableBytes_); }

QString SavingsDonut::centreCaptionText() const {
  return percentText_ + QStringLiteral("% ") +
         AppLocalizationsX::l10n().scanSummaryScreenOfScanned(formatBytes(totalBytes_));
}

void SavingsDonut::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double c = size_ / 132.0;
  const double stroke = 14 * c;
  // The pen straddles the path, so the radius is taken to the middle of the stroke. At 132 it is
  // (132 - 14) / 2 = 59, and the outer rim reaches 66, exactly the widget's edge.
  const double r = (std::min(width(), height()) - stroke) / 2;
  const QRectF arcs(width() / 2.0 - r, height() / 2.0 - r, 2 * r, 2 * r);
  painter.setBrush(Qt::NoBrush);
  // The track goes first, and the arcs cover their share of it; what stays visible is the part of
  // the total that no category claims.
  painter.setPen(QPen(QColor::fromRgba(colorSchemeOf(this).surface), stroke));
  painter.drawEllipse(arcs);
  std::vector<DonutCategory> shown;
  for (const SavingsCategory& category : categories_) shown.push_back({category.bytes, category.color});
  // The arcs come in degrees while drawArc wants sixteenths of a degree, so a span of 90 is passed
  // as 1440.
  for (const DonutArc& arc : donutArcs(r, totalBytes_, shown)) {
    painter.setPen(QPen(arc.color, stroke, Qt::SolidLine, Qt::RoundCap));
    // A whole ring is an ellipse: a full-turn arc would show its round cap.
    if (std::abs(arc.spanDegrees) >= 359.999)
      painter.drawEllipse(arcs);
    else
      painter.drawArc(arcs, qRound(arc.startDegrees * 16), qRound(arc.spanDegrees * 16));
  }
}

// --- chip ---

CategoryChip::CategoryChip(QColor color, QString label, double percent, QWidget* parent)
    : QWidget(parent), color_(color), label_(std::move(label)), percent_(percent) {
  setObjectName(QStringLiteral("summary.chip"));
  // The chip's text is painted, so the label and share are repeated here for assistive tools.
  setAccessibleName(label_ + QLatin1Char(' ') + shareText());
  setFont(textStyleFont(TextStyle::bodySmall, font()));
}

void CategoryChip::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The family arrives with the window's font after the chip was made.
  if (event->type() == QEvent::FontChange) updateGeometry();
}

QString CategoryChip::shareText() const { return chipPercentText(percent_) + QLatin1Char('%'); }

QSize CategoryChip::sizeHint() const {
  // Rounded up, with room for what whole-pixel advances leave out, so a
  // label that fits is never elided.
  const QFontMetricsF metrics(font());
  const int label = qCeil(metrics.horizontalAdvance(label_)) + 2;
  const int share = qCeil(metrics.horizontalAdvance(shareText()));
  // From left to right: padding 12, dot 8, gap 6, label, gap 6, share, padding 12. A label of 62
  // and a share of 20 give 126. paintEvent uses the same numbers and must change with them. The
  // height is 28 until the font is taller than 18.
  return {12 + 8 + 6 + label + 6 + share + 12, std::max(28, qCeil(metrics.height()) + 10)};
}

void CategoryChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& scheme = colorSchemeOf(this);
  const QColor text = QColor::fromRgba(onContainer(scheme));
  painter.setPen(Qt::NoPen);
  painter.setBrush(schemeColor(onContainer(scheme), 0.06));
  painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
  painter.setBrush(color_);
  painter.drawEllipse(QPointF(12 + 4, height() / 2.0), 4, 4);
  const QFontMetrics metrics(font());
  const int shareWidth = qCeil(QFontMetricsF(font()).horizontalAdvance(shareText()));
  const int labelLeft = 12 + 8 + 6;
  // The label gets what the fixed parts leave: 62 in a chip 126 wide, 36 in one 100 wide. The
  // share keeps its full width and the label is elided instead.
  const int labelWidth = std::max(0, width() - labelLeft - 6 - shareWidth - 12);
  painter.setPen(text);
  painter.drawText(QRect(labelLeft, 0, labelWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   metrics.elidedText(label_, Qt::ElideRight, labelWidth));
  QColor faded = text;
  faded.setAlphaF(0.6f);
  painter.setPen(faded);
  painter.drawText(QRect(labelLeft + labelWidth + 6, 0, shareWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   shareText());
}

// --- card ---

SavingsCard::SavingsCard(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("summary.savingsCard"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  const AppLocalizations& l10n = AppLocalizationsX::l10n();
  title_ = new QLabel(l10n.scanSummaryScreenPotentialSavings(), this);
  title_->setObjectName(QStringLiteral("summary.savingsTitle"));
  info_ = new InfoButton(this);
  setToolTipAndName(
      info_, l10n.scanSummaryScreenCalculatedNote() + QLatin1Char('\n') + l10n.scanSummaryScreenSpaceFreedNote());
  donut_ = new SavingsDonut(this);
  chips_ = new QWidget(this);
  chips_->setObjectName(QStringLiteral("summary.chips"));
  // The layout is fetched later through chips_->layout() and cast to FlowLayout, so no other type
  // may be installed here.
  new FlowLayout(chips_, 8);
  // Chips change size when the window's font arrives: the card's height
  // follows.
  chips_->installEventFilter(this);
  // A child of the chips' container, so it flows and wraps after the last chip.
  auto* toggle = new ExpandToggle(chips_);
  toggle->setToolTip(l10n.scanSummaryScreenBreakdownTitle());
  toggle->setAccessibleName(l10n.scanSummaryScreenBreakdownTitle());
  toggle_ = toggle;
  connect(toggle, &QAbstractButton::clicked, this, [this] { setExpanded(!expanded_); });
  breakdown_ = new QWidget(this);
  breakdown_->setObjectName(QStringLiteral("summary.breakdown"));
  auto* rows = new QVBoxLayout(breakdown_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  // Starts hidden to match openness_ at 0.
  breakdown_->hide();

  expandAnimation_ = new QVariantAnimation(this);
  expandAnimation_->setDuration(kExpandMs);
  expandAnimation_->setEasingCurve(QEasingCurve::InOutCubic);
  // Each step stores the new openness before anything measures, because the height and the mask
  // are both computed from it.
  connect(expandAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    openness_ = value.toDouble();
    static_cast<ExpandToggle*>(toggle_)->setTurn(openness_);
    breakdown_->setVisible(openness_ > 0);
    updateGeometry();
    layoutChildren(width());
  });
  applyStyle();
}

void SavingsCard::setData(qint64 totalBytes, std::vector<SavingsCategory> categories,
                          std::vector<StatRowSetup> statRows) {
  std::vector<SavingsCategory> shown;
  // Empty categories get neither chip nor arc.
  for (const SavingsCategory& category : categories) {
    if (category.bytes > 0) shown.push_back(category);
  }
  qint64 reclaimable = 0;
  // Summed from the filtered list, so this is the whole that the chips' percentages refer to.
  for (const SavingsCategory& category : shown) reclaimable += category.bytes;

  auto* flow = static_cast<FlowLayout*>(chips_->layout());
  while (QLayoutItem* item = flow->takeAt(0)) {
    // The toggle is reused across rebuilds and must survive; old chips are deleted once control is
    // back in the event loop. Deleting the item frees just the layout's wrapper, not the widget.
    if (item->widget() && item->widget() != toggle_) item->widget()->deleteLater();
    delete item;
  }
  for (const SavingsCategory& category : shown) {
    // The share is of the reclaimable sum, not of the scanned total: 30 and 10 bytes give 75 and
    // 25 percent.
    const double percent =
        reclaimable >= 1 ? static_cast<double>(category.bytes) / static_cast<double>(reclaimable) * 100 : 0;
    flow->addWidget(new CategoryChip(category.color, category.label, percent, chips_));
  }
  // Added back after the new chips so that it stays last.
  flow->addWidget(toggle_);

  auto* rows = static_cast<QVBoxLayout*>(breakdown_->layout());
  while (QLayoutItem* item = rows->takeAt(0)) {
    // The spacings are items without a widget, hence the test.
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  auto* divider = new QWidget(breakdown_);
  divider->setObjectName(QStringLiteral("summary.breakdownDivider"));
  divider->setFixedHeight(1);
  // A plain QWidget paints its Window colour only with this set, and that is the role coloured
  // below.
  divider->setAutoFillBackground(true);
  setThemedPalette(divider, [](QPalette& palette, const ColorScheme& scheme) {
    palette.setColor(QPalette::Window, schemeColor(onContainer(scheme), 0.15));
  });
  rows->addSpacing(8);
  rows->addWidget(divider);
  rows->addSpacing(4);
  // Rows are taken as given; the filter on empty categories does not apply to them.
  for (const StatRowSetup& setup : statRows) rows->addWidget(new StatRow(setup, breakdown_));

  // Comes after the chips are built because it moves the filtered list away. The width may still
  // be smaller than the padding before the first layout, hence the floor at 1.
  donut_->setData(donutSizeForWidth(std::max(1, width() - 2 * kPadding)), totalBytes, reclaimable, std::move(shown),
                  savingsPercentText(reclaimable, totalBytes));
  updateGeometry();
  layoutChildren(width());
}

// expanded_ changes at once while openness_ follows over the animation. Starting from the current
// openness lets a click halfway reverse smoothly: closing at 0.4 runs from 0.4 to 0, not from 1.
void SavingsCard::setExpanded(bool expanded) {
  if (expanded_ == expanded) return;
  expanded_ = expanded;
  expandAnimation_->stop();
  expandAnimation_->setStartValue(openness_);
  expandAnimation_->setEndValue(expanded ? 1.0 : 0.0);
  expandAnimation_->start();
}

// Mirrors the two arrangements in layoutChildren. With a donut of 132 and chips 60 high, side by
// side takes 132 and stacked takes 132 + 12 + 60 = 204.
int SavingsCard::chartHeightFor(int contentWidth) const {
  const int size = donutSizeForWidth(contentWidth);
  if (contentWidth >= kWideChartMinWidth) {
    return std::max(size, chips_->layout()->heightForWidth(std::max(1, contentWidth - size - 20)));
  }
  return size + kGap + chips_->layout()->heightForWidth(std::max(1, contentWidth));
}

// Scales the full height by the openness: rows of 200 at 0.25 take 50. The mask in layoutChildren
// uses the same rounding, so the card ends where the cut does.
int SavingsCard::breakdownHeightFor(int contentWidth) const {
  const int natural = breakdown_->layout()->totalHeightForWidth(std::max(1, contentWidth));
  return qRound(natural * openness_);
}

// Fixed parts add up to 16 + 24 + 12 + 16 = 68; a chart of 204 makes a closed card 272 high.
int SavingsCard::heightForWidth(int width) const {
  const int content = std::max(1, width - 2 * kPadding);
  return kPadding + kTitleHeight + kGap + chartHeightFor(content) + breakdownHeightFor(content) + kPadding;
}

QSize SavingsCard::sizeHint() const { return {480, heightForWidth(480)}; }
// The height of 0 leaves the real limit to the fixed height set in layoutChildren.
QSize SavingsCard::minimumSizeHint() const { return {200, 0}; }

// Places all children for the given width. It runs after new data, a resize, a show, a change in
// the chips and on each animation step, so it has to be repeatable without side effects piling up.
void SavingsCard::layoutChildren(int width) {
  const int content = std::max(1, width - 2 * kPadding);
  // The card takes the height its width needs (chips wrap, the breakdown
  // opens); a fixed height keeps the page's layout from guessing.
  if (isVisible()) {
    const int needed = heightForWidth(width);
    // Changing the height sends a resize event, which leads back here. Setting it only when it
    // differs ends that loop, since the second pass finds both limits already equal. While hidden
    // this is skipped, and showEvent catches up.
    if (needed != minimumHeight() || needed != maximumHeight()) setFixedHeight(needed);
  }
  title_->setGeometry(kPadding, kPadding, std::max(0, content - 26), kTitleHeight);
  // The 26 reserves room for the gap of 6 and the info glyph of 18, with 2 to spare. The label is
  // then narrowed to its text, so the glyph follows the words and not the card's edge.
  const int titleWidth = std::min(title_->sizeHint().width(), std::max(0, content - 26));
  // Replaces the fixed width of the previous pass, which would otherwise still limit the label.
  title_->setFixedWidth(titleWidth);
  info_->move(kPadding + titleWidth + 6, kPadding + (kTitleHeight - info_->height()) / 2);

  const int size = donutSizeForWidth(content);
  // The edge is set before the donut is moved, as the positions below assume this size.
  donut_->setEdge(size);
  const int top = kPadding + kTitleHeight + kGap;
  auto* flow = static_cast<FlowLayout*>(chips_->layout());
  int chartHeight = 0;
  if (content >= kWideChartMinWidth) {
    flow->setCentred(false);
    const int chipsWidth = std::max(1, content - size - 20);
    const int chipsHeight = flow->heightForWidth(chipsWidth);
    // The taller of the two sets the height and the other is centred against it: beside a donut of
    // 132, chips 60 high start 36 lower.
    chartHeight = std::max(size, chipsHeight);
    donut_->move(kPadding, top + (chartHeight - size) / 2);
    chips_->setGeometry(kPadding + size + 20, top + (chartHeight - chipsHeight) / 2, chipsWidth, chipsHeight);
  } else {
    flow->setCentred(true);
    const int chipsHeight = flow->heightForWidth(content);
    donut_->move(kPadding + (content - size) / 2, top);
    chips_->setGeometry(kPadding, top + size + kGap, content, chipsHeight);
    chartHeight = size + kGap + chipsHeight;
  }
  const int natural = breakdown_->layout()->totalHeightForWidth(content);
  // Gets its full height even while partly open, so the rows do not squeeze together during the
  // animation.
  breakdown_->setGeometry(kPadding, top + chartHeight, content, natural);
  // The breakdown slides open from the top: what is not yet open is cut off.
  breakdown_->setMask(QRegion(0, 0, content, qRound(natural * openness_)));
  breakdown_->setVisible(openness_ > 0);
}

void SavingsCard::resizeEvent(QResizeEvent*) { layoutChildren(width()); }

void SavingsCard::showEvent(QShowEvent*) { layoutChildren(width()); }

bool SavingsCard::eventFilter(QObject* watched, QEvent* event) {
  // The request arrives when a chip's size hint changes, as CategoryChip::changeEvent announces
  // after a font change. The event is passed on, not swallowed, so the container still handles it.
  if (watched == chips_ && event->type() == QEvent::LayoutRequest) {
    updateGeometry();
    layoutChildren(width());
  }
  return QWidget::eventFilter(watched, event);
}

void SavingsCard::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Theme and font changes both end in applyStyle, which itself changes the palette.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) applyStyle();
}

void SavingsCard::applyStyle() {
  // setPalette below sends a palette change back to changeEvent; the flag stops that from
  // recursing.
  if (styling_) return;
  styling_ = true;
  title_->setFont(textStyleFont(TextStyle::labelLarge, font()));
  const ColorScheme& scheme = colorSchemeOf(this);
  QPalette palette = this->palette();
  // Set on the card's own palette so that child widgets such as the title inherit the colour.
  palette.setColor(QPalette::WindowText, QColor::fromRgba(onContainer(scheme)));
  palette.setColor(QPalette::Text, QColor::fromRgba(onContainer(scheme)));
  setPalette(palette);
  styling_ = false;
}

void SavingsCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& scheme = colorSchemeOf(this);
  painter.setPen(Qt::NoPen);
  // Falls back to primary when the container colour is 0, the counterpart of the fallback in
  // onContainer, which picks the text colour.
  painter.setBrush(QColor::fromRgba(scheme.primaryContainer ? scheme.primaryContainer : scheme.primary));
  painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

}  // namespace zandel
