// Where on the pages blocks stand: each with its texts wholly on one page, clear of the page's
// edges and of the strip its printed title block covers.
#include "model/DiagramSupport.h"

#include <algorithm>
#include <climits>

namespace diagram {

// Pages are counted from 0 and stacked downwards in one coordinate system, so page 1 begins at
// g_nPageHeight.
CRect PageBlockArea(int nPage)
{
    const int top = nPage * g_nPageHeight;
    return {kPageEdgeRoom, top + kPageEdgeRoom, g_nPageWidth - kPageEdgeRoom,
            top + g_nPageHeight - kTitleStripHeight};
}

// Tries offsets at growing distance from dy, so the first hit is the nearest. At equal distance
// the larger offset, further down, wins.
std::optional<int> FitOntoPages(const std::vector<CRect> &boxes, int dy, int nPages,
                                const std::function<bool(int)> &accept)
{
    const long long nLast = static_cast<long long>(std::max(nPages, 1)) * g_nPageHeight;
    const auto fits = [&](int d) {
        const bool onPages = std::all_of(boxes.begin(), boxes.end(), [&](const CRect &box) {
            const long long top = static_cast<long long>(box.top) + d;
            const long long bottom = static_cast<long long>(box.bottom) + d;
            if (top < 0 || top >= nLast)
                return false;
            // The page is chosen by the box's top alone; a box reaching into the next page then
            // fails on the bottom test.
            const CRect area = PageBlockArea(static_cast<int>(top / g_nPageHeight));
            return top >= area.top && bottom <= area.bottom;
        });
        // The caller's test is asked only about offsets that already fit.
        return onPages && (!accept || accept(d));
    };
    for (long long n = 0; n <= nLast; ++n) {
        const auto d = static_cast<int>(n);
        if (fits(dy + d))
            return dy + d;
        if (n > 0 && fits(dy - d))
            return dy - d;
    }
    return std::nullopt;
}

int ShiftOntoPages(const std::vector<CRect> &boxes, int dy, int nPages)
{
    return FitOntoPages(boxes, dy, nPages).value_or(dy);
}

int ShiftWithinPageSides(const std::vector<CRect> &boxes)
{
    const CRect area = PageBlockArea(0);
    int lowest = INT_MIN;
    int highest = INT_MAX;
    for (const CRect &box : boxes) {
        lowest = std::max(lowest, area.left - box.left);
        highest = std::min(highest, area.right - box.right);
    }
    if (boxes.empty())
        return 0;
    // No shift is made if none is needed. A box 15 units too far left makes lowest 15, and so the
    // result. Boxes too wide for the page are aligned on the left.
    return lowest > highest ? lowest : std::clamp(0, lowest, highest);
}

} // namespace diagram
