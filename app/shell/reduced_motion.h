// Whether the person asked the desktop for fewer animations. The welcome
// scene, the tips cross-fade and the keeper reveal follow it: read at start
// and again whenever the application becomes active, so a change in the
// desktop's settings applies without a restart.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

#include <optional>

namespace zandel {

class ReducedMotion : public QObject {
  Q_OBJECT

 public:
  bool value() const { return value_; }
  // Asks the platform again; the answer arrives later through `changed`.
  void refresh();
  void setValue(bool reduced);

 signals:
  void changed(bool reduced);

 private:
  friend ReducedMotion& reducedMotion();
  ReducedMotion();

  bool value_ = false;
  bool overridden_ = false;
  std::unique_ptr<QCoro::Task<>> query_;
  friend void setReducedMotionForTesting(std::optional<bool> reduced);
};

// The app-wide notifier.
ReducedMotion& reducedMotion();
// Fixes the value (tests); nullopt goes back to following the platform.
void setReducedMotionForTesting(std::optional<bool> reduced);

}  // namespace zandel
