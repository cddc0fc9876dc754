// State the welcome scene shares with the app-bar logo: whether the scene may
// start by itself, whether the logo waits hidden for the scene to land in it,
// how many landings there were, and the live scene's replay.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

namespace zandel {

// The scene starts by itself only once the welcome state is loaded, before
// the first completed scan, and while motion is not reduced.
bool welcomeAutoplayAllowed(bool welcomeLoaded, bool firstScanDone, bool reducedMotion);
// The same, read now from `WelcomeAnimation` and the desktop's reduce-motion
// switch: what a new scan screen passes to its controller.
bool welcomeAutoplayAllowedNow();

class ScanWelcomeController : public QObject {
  Q_OBJECT

 public:
  // `autoplay` also hides the logo until the first landing.
  explicit ScanWelcomeController(bool autoplay, QObject* parent = nullptr);

  // The autoplay flag, cleared by reading it: a scene rebuilt later does not
  // start by itself.
  bool takeAutoplay();
  bool logoHidden() const { return logoHidden_; }
  int landings() const { return landings_; }

  // Runs the live scene's replay; nothing without one.
  void replay();

  // For the scene.
  void setLogoHidden(bool hidden);
  void landed();
  void setReplayHook(QObject* owner, std::function<void()> hook);
  void clearReplayHook(QObject* owner);

 signals:
  void changed();

 private:
  bool autoplay_;
  bool logoHidden_;
  int landings_ = 0;
  QPointer<QObject> replayOwner_;
  std::function<void()> onReplay_;
};

}  // namespace zandel
