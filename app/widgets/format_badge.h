// A pill laid over photo thumbnails: the file format on a photo card, the
// number of copies on an exact-copy preview. Translucent dark so it reads
// over any photo; white bold text, smaller when compact.
#pragma once

#include <QWidget>

namespace zandel {

class FormatBadge : public QWidget {
  Q_OBJECT

 public:
  explicit FormatBadge(const QString& label, bool compact = false, QWidget* parent = nullptr);

  QString label() const { return label_; }
  // Text size in logical pixels: 10.5 compact, else 12.
  double textSize() const { return compact_ ? 10.5 : 12.0; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont badgeFont() const;

  QString label_;
  bool compact_;
};

}  // namespace zandel
