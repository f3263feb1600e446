#pragma once
// What a block takes on the diagram as the eye sees it: its picture and each of its texts, at
// zoom 1 and at every zoom a user reads texts at, for checks that blocks keep off each other's
// letters.
#include "model/DrawHelpers.h"
#include "model/Item.h"
#include "model/ZoomSteps.h"

#include <algorithm>
#include <vector>

inline std::vector<CRect> DrawnRoom(const CItemBase &item)
{
    std::vector<CRect> room{{item.m_nX, item.m_nY, item.m_nX + item.Width(), item.m_nY + item.Height()}};
    const std::vector<CRect> atOne = modeldraw::TextBoxes(item);
    room.insert(room.end(), atOne.begin(), atOne.end());
    for (const float zoom : modeldraw::ReadableZoomSteps()) {
        const std::vector<CRect> drawn = modeldraw::TextBoxesAtZoom(item, zoom);
        room.insert(room.end(), drawn.begin(), drawn.end());
    }
    return room;
}

// Whether anything of one block (picture or a text) lies on anything of the other.
inline bool RoomsMeet(const CItemBase &a, const CItemBase &b)
{
    const std::vector<CRect> ra = DrawnRoom(a);
    const std::vector<CRect> rb = DrawnRoom(b);
    return std::any_of(ra.begin(), ra.end(), [&](const CRect &x) {
        return std::any_of(rb.begin(), rb.end(), [&](const CRect &y) { return x.Intersects(y); });
    });
}
