// The blur threshold, shared by the settings that choose it and the engine
// that scales its sharpness to it: a photo whose `PhotoDto::blurVariance` lies
// below `ScanOptionsDto::blurVarianceThreshold` counts as blurred.
#pragma once

#include <array>

namespace zandel {

// The threshold at blur sensitivity 0, 0.2, 0.8 and 1.0; the settings join
// the knots by straight lines (a stored sensitivity outside 0..1 extends the
// end pieces).
inline constexpr std::array<double, 4> kBlurThresholdKnots{15, 48, 102, 180};

// The slider's range, most lenient to strictest.
inline constexpr double kLowestBlurThreshold = kBlurThresholdKnots.front();
inline constexpr double kHighestBlurThreshold = kBlurThresholdKnots.back();

// At the default sensitivity, 0.5: half way between the middle knots. The
// engine sets its sharpness scale against this value.
inline constexpr double kDefaultBlurThreshold = (kBlurThresholdKnots[1] + kBlurThresholdKnots[2]) / 2;

}  // namespace zandel
