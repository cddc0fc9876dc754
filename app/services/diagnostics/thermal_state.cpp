/*
 * Completes with no value, so SystemProfile::power() adds no thermalState field.
 */
#include "services/diagnostics/thermal_state.h"

namespace zandel {

QCoro::Task<std::optional<QString>> ThermalState::nativeName() { co_return std::nullopt; }

}  // namespace zandel
