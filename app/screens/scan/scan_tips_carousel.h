// The tips card shown while a scan runs (and under the idle picker on
// request): one tip at a time, the introduction first and the rest in a new
// random order for every carousel, moving on every 12 seconds with a 400 ms
// cross-fade (at once when the system asks for less motion).
#pragma once

#include <QList>
#include <QWidget>

// moc reads `linux` in the platform list as a macro; it needs none of it.
#ifndef Q_MOC_RUN
#include "screens/scan/scan_tips.h"
#endif

class QVariantAnimation;

namespace zandel {

class AnimationDelay;

// The lightbulb in a filled violet circle.
class TipLightbulbBadge : public QWidget {
  Q_OBJECT

 public:
  explicit TipLightbulbBadge(int size = 24, QWidget* parent = nullptr);
  QSize sizeHint() const override { return QSize(size_, size_); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int size_;
};

class ScanTipCard;

class ScanTipsCarousel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRotationMs = 12000;
  static constexpr int kFadeMs = 400;

  // `tips` defaults to the tips of this platform.
  explicit ScanTipsCarousel(QWidget* parent = nullptr);
  ScanTipsCarousel(QList<ScanTip> tips, QWidget* parent);

  const QList<ScanTip>& tips() const { return tips_; }
  std::optional<ScanTipId> currentTip() const;
  // The periodic rotation, present only with two or more tips. It runs on
  // the animation clock, a loop per step.
  AnimationDelay* rotation() const { return rotation_; }
  bool isFading() const;

  // Moves to the next tip (the rotation's step); nothing while hidden.
  void advance();

  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  static QList<ScanTip> ordered(QList<ScanTip> tips);
  void showTip(bool animate);

  QList<ScanTip> tips_;
  int index_ = 0;
  AnimationDelay* rotation_ = nullptr;
  ScanTipCard* current_ = nullptr;
  ScanTipCard* outgoing_ = nullptr;
  QVariantAnimation* fade_ = nullptr;
};

}  // namespace zandel
