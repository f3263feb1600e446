#include "model/DrawHelpers.h"
#include "model/Item.h"

#include <cmath>
#include <limits>

namespace modeldraw {

int Trunc(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

void PrepareBlock(CItemBase &item, Transform &t)
{
    item.m_ptScreen = {Trunc(item.m_nX * static_cast<double>(t.zoom) + t.orgX),
                       Trunc(item.m_nY * static_cast<double>(t.zoom) + t.orgY)};
    item.m_nPage = item.m_nY / g_nPageHeight + 1;
    // Compares the page's bottom edge (diagram units) with the block's top in device units of this
    // call: at zoom 1 and origin 0 the distance to the page end.
    if (item.m_nPage * g_nPageHeight - item.m_ptScreen.y > 48)
        item.m_nPage2 = item.m_nPage + 1;
    if (item.m_bPageMode) {
        int nPage = 0;
        if (item.m_nPage == item.m_nDrawPage)
            nPage = item.m_nPage;
        else if (item.m_nPage2 == item.m_nDrawPage)
            nPage = item.m_nPage2;
        if (nPage != 0)
            t.scrollY = Trunc((nPage - 1) * static_cast<double>(g_nPageHeight) * t.zoom + t.scrollY);
    }
}

void DrawBlockTexts(CDC *, const CItemBase &, const Transform &, int, bool) {}

void DrawBlockPicture(CDC *, int, const CItemBase &, const Transform &, int, int, int, int) {}

void DrawSelectionMarks(CDC *, const CItemBase &, const Transform &, int, int) {}

void DrawCaption(CDC *, const CItemBase &, const Transform &, const std::string &, bool) {}

} // namespace modeldraw
