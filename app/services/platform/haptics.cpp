/*
 * Hands out one shared feedback object, or the replacement if one is installed.
 */
#include "services/platform/haptics.h"

namespace zandel {
namespace {

// Not owned: whoever installs it keeps it alive.
Haptics* replacement = nullptr;

}  // namespace

Haptics& Haptics::instance() {
  static Haptics platform;
  return replacement ? *replacement : platform;
}

void Haptics::setInstanceForTesting(Haptics* haptics) { replacement = haptics; }

}  // namespace zandel
