/*
 * Holds the logo's visibility and the landing count, emitting `changed` when they move, and passes
 * replay requests to whichever scene has registered a hook.
 */
#include "screens/scan/welcome/scan_welcome_controller.h"

#include "services/settings/welcome_animation.h"
#include "shell/reduced_motion.h"

namespace zandel {

bool welcomeAutoplayAllowed(bool welcomeLoaded, bool firstScanDone, bool reducedMotion) {
  return welcomeLoaded && !firstScanDone && !reducedMotion;
}

bool welcomeAutoplayAllowedNow() {
  const WelcomeAnimation& welcome = WelcomeAnimation::instance();
  return welcomeAutoplayAllowed(welcome.loaded(), welcome.firstScanDone(), reducedMotion().value());
}

ScanWelcomeController::ScanWelcomeController(bool autoplay, QObject* parent)
    : QObject(parent), autoplay_(autoplay), logoHidden_(autoplay) {}

bool ScanWelcomeController::takeAutoplay() {
  const bool autoplay = autoplay_;
  autoplay_ = false;
  return autoplay;
}

void ScanWelcomeController::replay() {
  // The owner pointer clears itself when the scene is destroyed, so a hook that captured it is not
  // run afterwards.
  if (onReplay_ && replayOwner_) onReplay_();
}

void ScanWelcomeController::setLogoHidden(bool hidden) {
  // Silent when nothing changes, unlike landed(), which emits each time because the count has
  // moved.
  if (logoHidden_ == hidden) return;
  logoHidden_ = hidden;
  emit changed();
}

void ScanWelcomeController::landed() {
  logoHidden_ = false;
  ++landings_;
  emit changed();
}

void ScanWelcomeController::setReplayHook(QObject* owner, std::function<void()> hook) {
  replayOwner_ = owner;
  onReplay_ = std::move(hook);
}

void ScanWelcomeController::clearReplayHook(QObject* owner) {
  // A scene going away late must not remove the hook of one that registered after it.
  if (replayOwner_ != owner) return;
  replayOwner_ = nullptr;
  onReplay_ = nullptr;
}

}  // namespace zandel
