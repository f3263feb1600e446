#pragma once
// Shared by the device context's source files only.
#include "platform/Geometry.h"

#include <algorithm>
#include <cstdint>

namespace platform::dc {

// No device is this large. Shapes reaching further (from a diagram far off the pages, zoomed in)
// are cut back to it first, so that widths and corners never leave the integer range.
constexpr int kDeviceLimit = 1 << 29;

inline int DeviceSafe(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, -kDeviceLimit, kDeviceLimit));
}

inline CRect DeviceSafe(const CRect &r)
{
    return {DeviceSafe(r.left), DeviceSafe(r.top), DeviceSafe(r.right), DeviceSafe(r.bottom)};
}

// Counts the device contexts made on this thread: one paint draws its text through one, so a line
// met under another count was met by an earlier paint.
inline std::uint64_t &ContextSerial()
{
    thread_local std::uint64_t serial = 0;
    return serial;
}

} // namespace platform::dc
