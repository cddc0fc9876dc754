// The welcome scene on the idle scan screen: the painted keeper story, then
// the icon with the wordmark rising under it, then the icon's flight into the
// app-bar logo. It hangs above its anchor inside the scan screen's body and
// follows it as the window moves or resizes; a tap skips to the end.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace zandel {

class ScanHeaderLogo;
class ScanWelcomeAnchor;
class ScanWelcomeController;

// The scene's edge for the room above the anchor: none below `minSize`.
std::optional<int> welcomeSceneSize(int room, int maxSize = 150, int minSize = 72);
// The wordmark's fade and rise at scene time t: 0 before 3,150 ms, 1 from
// 3,650 ms, easing out between.
double welcomeWordmarkReveal(double sceneTime);

class ScanWelcome : public QWidget {
  Q_OBJECT

 public:
  enum class Phase { gone, playing, flying };

  static constexpr int kPlayMs = 4111;
  static constexpr double kSceneMs = 3700;
  static constexpr int kHoldMs = 450;
  static constexpr int kWordmarkFadeMs = 250;
  static constexpr int kBeforeFlightMs = 200;
  static constexpr int kFlightMs = 650;
  static constexpr int kGapAboveAnchor = 16;
  static constexpr int kRoomMargin = 12;

  // `stack` is the scan screen's body: the scene is its child, above the
  // picker. It follows the desktop's reduce-motion switch.
  ScanWelcome(ScanWelcomeController* controller, ScanHeaderLogo* headerLogo, ScanWelcomeAnchor* anchor, QWidget* stack,
              const QString& semanticsLabel);
  ~ScanWelcome() override;

  Phase phase() const { return phase_; }
  std::optional<int> sceneSize() const { return size_; }
  double sceneTime() const;
  bool wordmarkHidden() const { return wordmarkHidden_; }
  // The flying icon while there is one.
  QWidget* flight() const { return flight_; }

  // Follows the platform's reduce-motion flag: turning it on stops a
  // playing scene.
  void setReducedMotion(bool reduced);
  // Jumps a playing scene to its end.
  void skip();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void queueMeasure();
  void measure();
  void place();
  void onFinished();
  void finish();
  void fly(int generation);
  void land();
  void replay();
  void stop();
  void after(int ms, int generation, std::function<void()> step);
  void watchAnchorChain();

  QPointer<ScanWelcomeController> controller_;
  QPointer<ScanHeaderLogo> headerLogo_;
  QPointer<ScanWelcomeAnchor> anchor_;
  QPointer<QWidget> stack_;
  bool reducedMotion_;
  QVariantAnimation* play_ = nullptr;
  QVariantAnimation* wordmarkFade_ = nullptr;
  double wordmarkOpacity_ = 1;
  Phase phase_ = Phase::gone;
  std::optional<int> size_;
  bool measureQueued_ = false;
  bool wordmarkHidden_ = false;
  QPointer<QWidget> flight_;
  int generation_ = 0;
};

}  // namespace zandel
