// A one-line label that cuts its text with an ellipsis when it is narrower
// than the text (in the middle unless told otherwise, which keeps both ends of
// a path); the full text stays readable in `text()`, the tooltip and the
// accessible name.
#pragma once

#include <QFrame>
#include <QString>

namespace zandel {

class ElidedLabel : public QFrame {
  Q_OBJECT

 public:
  explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const { return text_; }
  // The text as painted at the current width.
  QString shownText() const;
  bool isElided() const { return shownText() != text_; }

  void setAlignment(Qt::Alignment alignment);
  void setElideMode(Qt::TextElideMode mode);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void updateToolTip();

  QString text_;
  Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
  Qt::TextElideMode elideMode_ = Qt::ElideMiddle;
};

}  // namespace zandel
