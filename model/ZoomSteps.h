#pragma once
#include <vector>

namespace modeldraw {

// The zooms the view steps through, from the default a quarter larger or a fifth smaller at a
// time while within the limits, compared in double precision. The drawing measures its texts at
// each of them.
inline constexpr double kZoomInLimit = 4.16;
inline constexpr double kZoomOutLimit = 0.2402;
inline constexpr float kZoomDefault = 0.8f;
float ZoomInStep(float zoom);
float ZoomOutStep(float zoom);
bool CanZoomIn(float zoom);
bool CanZoomOut(float zoom);
// Every zoom a user can step to, the default first.
const std::vector<float> &ZoomSteps();
// Those at which the block texts (ten points at zoom 1) are drawn at least four pixels tall; at the
// smaller ones their letters are blots that nobody reads.
const std::vector<float> &ReadableZoomSteps();

} // namespace modeldraw
