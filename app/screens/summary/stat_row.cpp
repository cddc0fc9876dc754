/*
 * Builds a summary row once from its setup and afterwards restyles it without rebuilding. The
 * constructor lays out icon, texts and optional figures from left to right, then calls
 * applyStyle(), which a palette change runs again. The size and share labels stay null when the
 * setup leaves them out, so code that touches them tests the pointer first.
 */
#include "screens/summary/stat_row.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "screens/summary/summary_numbers.h"
#include "utils/formatters.h"
#include "widgets/text_styles.h"
#include "widgets/widget_colors.h"

namespace zandel {

namespace {

class GlyphView : public QWidget {
 public:
  GlyphView(MaterialIcon glyph, std::optional<QColor> color, QWidget* parent)
      : QWidget(parent), glyph_(glyph), color_(color) {
    setFixedSize(20, 20);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // An unset colour is looked up in the palette at paint time, so the icon follows a theme
    // change without being told.
    paintMaterialIcon(painter, glyph_, rect(), color_.value_or(palette().color(QPalette::WindowText)));
  }

 private:
  MaterialIcon glyph_;
  std::optional<QColor> color_;
};

}  // namespace

StatRow::StatRow(const StatRowSetup& setup, QWidget* parent) : QWidget(parent) {
  if (!setup.objectName.isEmpty()) setObjectName(setup.objectName);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 6, 0, 6);
  row->setSpacing(12);
  icon_ = new GlyphView(setup.icon, setup.color, this);
  row->addWidget(icon_, 0, Qt::AlignTop);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  label_ = new QLabel(setup.label, this);
  label_->setObjectName(QStringLiteral("label"));
  label_->setWordWrap(true);
  value_ = new QLabel(setup.value, this);
  value_->setObjectName(QStringLiteral("value"));
  value_->setWordWrap(true);
  texts->addWidget(label_);
  texts->addWidget(value_);
  row->addLayout(texts, 1);

  // This tests for presence, not for a non-zero value: a row with 0 bytes still gets its size
  // column.
  if (setup.bytes) {
    auto* figures = new QVBoxLayout;
    figures->setSpacing(2);
    size_ = new QLabel(formatBytes(*setup.bytes), this);
    size_->setObjectName(QStringLiteral("size"));
    size_->setAlignment(Qt::AlignRight);
    figures->addWidget(size_, 0, Qt::AlignRight | Qt::AlignTop);
    // rowShareText() divides by the total, so zero must not reach it. With 5 of 1000 bytes the
    // label reads "0.5%".
    if (setup.totalBytes > 0) {
      share_ = new QLabel(rowShareText(*setup.bytes, setup.totalBytes) + QLatin1Char('%'), this);
      share_->setObjectName(QStringLiteral("share"));
      share_->setAlignment(Qt::AlignRight);
      figures->addWidget(share_, 0, Qt::AlignRight);
    }
    figures->addStretch();
    row->addLayout(figures);
  }
  applyStyle();
}

QString StatRow::valueText() const { return value_->text(); }
QString StatRow::sizeText() const { return size_ ? size_->text() : QString(); }
QString StatRow::shareText() const { return share_ ? share_->text() : QString(); }

void StatRow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) applyStyle();
}

// Needs label_ and value_ to exist, hence the call at the end of the constructor. Fonts derive
// from the row's own font.
void StatRow::applyStyle() {
  label_->setFont(textStyleFont(TextStyle::bodyMedium, font()));
  value_->setFont(textStyleFont(TextStyle::bodySmall, font()));
  value_->setForegroundRole(QPalette::PlaceholderText);  // on-surface-variant
  if (size_) size_->setFont(textStyleFont(TextStyle::bodyMedium, font()));
  if (share_) {
    share_->setFont(textStyleFont(TextStyle::bodySmall, font()));
    share_->setForegroundRole(QPalette::PlaceholderText);
  }
}

}  // namespace zandel
