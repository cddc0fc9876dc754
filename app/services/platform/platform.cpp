#include "services/platform/platform.h"

namespace zandel {
namespace {
Platform*& overrideSlot() {
  static Platform* platform = nullptr;
  return platform;
}
}  // namespace

Platform& Platform::instance() {
  if (auto* p = overrideSlot()) return *p;
  static std::unique_ptr<Platform> native = makeNativePlatform();
  return *native;
}

void Platform::setInstanceForTesting(Platform* platform) { overrideSlot() = platform; }

}  // namespace zandel
