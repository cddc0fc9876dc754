#include "startup_steps.h"

#include "src/engine/engine_bridge.h"

namespace zandel {

StartupSteps StartupSteps::production() {
  StartupSteps steps;
  steps.initEngine = [] { return EngineBridge::instance().init(); };
  return steps;
}

}  // namespace zandel
