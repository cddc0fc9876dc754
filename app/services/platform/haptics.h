// Haptic feedback. Desktops have no haptic engine, so the platform's pulse is
// a no-op; tests install a recorder to count pulses.
#pragma once

namespace zandel {

class Haptics {
 public:
  virtual ~Haptics() = default;
  virtual void lightImpact() {}

  static Haptics& instance();
  // Installs a replacement (tests); nullptr restores the platform's.
  static void setInstanceForTesting(Haptics* haptics);
};

}  // namespace zandel
