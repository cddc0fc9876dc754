// The application icon in the scan screen's app bar: hidden while the welcome
// scene is about to land in it, popping from 1.25 to 1.0 on every landing,
// and replaying the scene on a tap.
#pragma once

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace zandel {

class ScanWelcomeController;

class ScanHeaderLogo : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPopMs = 350;
  static constexpr int kEdge = 24;

  ScanHeaderLogo(ScanWelcomeController* controller, const QString& tooltip, QWidget* parent = nullptr);

  double currentScale() const { return scale_; }
  bool logoShown() const;
  // The icon's rectangle inside this widget (where a flight lands).
  QRect iconRect() const;

  QSize sizeHint() const override { return {kEdge + 16, kEdge + 16}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void onControllerChanged();

  QPointer<ScanWelcomeController> controller_;
  int seenLandings_ = 0;
  double scale_ = 1.0;
  QVariantAnimation* pop_ = nullptr;
};

}  // namespace zandel
