/*
 * Steps a zoom up or down by a fixed factor and builds, once on first use, the lists of zooms
 * reached that way from the default.
 */
#include "model/ZoomSteps.h"

namespace modeldraw {

float ZoomInStep(float zoom)
{
    return CanZoomIn(zoom) ? static_cast<float>(double(zoom) * 1.25) : zoom;
}

float ZoomOutStep(float zoom)
{
    return CanZoomOut(zoom) ? static_cast<float>(double(zoom) * 0.8) : zoom;
}

bool CanZoomIn(float zoom)
{
    return double(zoom) < kZoomInLimit;
}

bool CanZoomOut(float zoom)
{
    return double(zoom) > kZoomOutLimit;
}

const std::vector<float> &ZoomSteps()
{
    static const std::vector<float> steps = [] {
        std::vector<float> zooms{kZoomDefault};
        // The limit is tested before the step, so the last zoom lies beyond it: 3.81 is below 4.16
        // and still steps to about 4.77; downwards, 0.262 steps to about 0.21.
        for (float zoom = kZoomDefault; CanZoomIn(zoom);) {
            zoom = ZoomInStep(zoom);
            zooms.push_back(zoom);
        }
        for (float zoom = kZoomDefault; CanZoomOut(zoom);) {
            zoom = ZoomOutStep(zoom);
            zooms.push_back(zoom);
        }
        return zooms;
    }();
    return steps;
}

const std::vector<float> &ReadableZoomSteps()
{
    constexpr float kSmallestReadable = 0.3f;
    static const std::vector<float> steps = [] {
        std::vector<float> zooms;
        for (const float zoom : ZoomSteps()) {
            // Keeps 0.328 and drops 0.262 and 0.21.
            if (zoom >= kSmallestReadable)
                zooms.push_back(zoom);
        }
        return zooms;
    }();
    return steps;
}

} // namespace modeldraw
