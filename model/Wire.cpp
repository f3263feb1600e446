#include "model/Wire.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

void CWire::ApplyDefaultRoute(const CPinInfo &start, const CPinInfo &end)
{
    m_points.clear();
    if (m_strFrom == m_strTo) {
        // A block wired to itself: loop below the end pin.
        m_points.push_back({start.m_nX, end.m_nY + 60});
        m_points.push_back({end.m_nX, end.m_nY + 60});
    } else if (start.m_nX < end.m_nX) {
        const int m = start.m_nX + (end.m_nX - start.m_nX) / 2;
        m_points.push_back({m, start.m_nY});
        m_points.push_back({m, end.m_nY});
    } else {
        const int m = start.m_nY + (end.m_nY - start.m_nY) / 2;
        m_points.push_back({start.m_nX, m});
        m_points.push_back({end.m_nX, m});
    }
}

void CWire::FollowMovedPins(const CPinInfo &start, const CPinInfo &end)
{
    if (m_points.size() >= 2 && m_points[0].x == m_points[1].x) {
        m_points[1].y = end.m_nY;
        m_points[0].y = start.m_nY;
    }
}

unsigned int CWire::PenColor() const
{
    if (m_bHighlight == 0)
        return 0x000000;
    return m_bSimulation ? 0x00FA00 : 0xFF0000;
}

bool CWire::HitTestSegment(int x, int y, int ax, int ay, int bx, int by)
{
    const CRect box{std::min(ax, bx) - 3, std::min(ay, by) - 3, std::max(ax, bx) + 3, std::max(ay, by) + 3};
    if (!box.PtInRect({x, y}))
        return false;
    const double dx = bx - ax;
    const double dy = by - ay;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0)
        return true; // a point segment is hit anywhere in its box
    const double px = x - ax;
    const double py = y - ay;
    const double distance = std::sqrt(px * px + py * py);
    const double projection = (dy * py + dx * px) / length;
    return std::fabs(projection - distance) <= 1.0;
}

bool CWire::HitTest(int x, int y, const CPinList &pins) const
{
    const CPinInfo *start = pins.FindById(m_nFromPin);
    const CPinInfo *end = pins.FindById(m_nToPin);
    if (!start || !end)
        return false;
    CPoint from{start->m_nX, start->m_nY};
    for (const CPoint &bend : m_points) {
        if (HitTestSegment(x, y, from.x, from.y, bend.x, bend.y))
            return true;
        from = bend;
    }
    return HitTestSegment(x, y, from.x, from.y, end->m_nX, end->m_nY);
}

bool CWire::HitTestRect(CRect rc, const CPinList &pins) const
{
    const CPinInfo *start = pins.FindById(m_nFromPin);
    const CPinInfo *end = pins.FindById(m_nToPin);
    if (!start || !end)
        return false;
    int minX = std::min(start->m_nX, end->m_nX);
    int maxX = std::max(start->m_nX, end->m_nX);
    int minY = std::min(start->m_nY, end->m_nY);
    int maxY = std::max(start->m_nY, end->m_nY);
    for (const CPoint &bend : m_points) {
        minX = std::min(minX, bend.x);
        maxX = std::max(maxX, bend.x);
        minY = std::min(minY, bend.y);
        maxY = std::max(maxY, bend.y);
    }
    rc.NormalizeRect();
    return rc.PtInRect({minX, minY}) && rc.PtInRect({maxX, maxY});
}

void CWire::ClearPoints()
{
    m_bSelected = 0;
    m_points.clear();
    m_nFromPin = 0;
    m_nToPin = 0;
}

int CWireList::Add(const CWire &wire)
{
    m_wires.push_back(wire);
    return GetCount() - 1;
}

void CWireList::InsertAt(int i, const CWire &wire)
{
    if (i < 0 || i > GetCount())
        i = GetCount();
    m_wires.insert(m_wires.begin() + i, wire);
}

void CWireList::RemoveAt(int i)
{
    if (IsValidIndex(i))
        m_wires.erase(m_wires.begin() + i);
}

void CWireList::DrawPage(CDC *pDC, int nPage, int orgX, int orgY, const CPinList &pins, int scrollX, int scrollY,
                         float zoom)
{
    // Every wire looks up two pins: one table for the whole drawing instead of two searches of
    // the pin list per wire. The first pin with an id answers, as in the list's own search.
    std::unordered_map<int, const CPinInfo *> byId;
    byId.reserve(static_cast<std::size_t>(pins.GetCount()));
    for (int i = 0; i < pins.GetCount(); ++i)
        byId.emplace(pins[i].m_nId, &pins[i]);
    const auto find = [&byId](int nId) -> const CPinInfo * {
        const auto it = byId.find(nId);
        return it == byId.end() ? nullptr : it->second;
    };
    for (CWire &wire : m_wires) {
        if (nPage == -1) {
            wire.DrawBetween(pDC, orgX, orgY, find(wire.m_nFromPin), find(wire.m_nToPin), scrollX, scrollY, zoom);
        } else if (wire.m_nFromPage == nPage || wire.m_nToPage == nPage) {
            wire.m_nDrawPage = nPage;
            wire.DrawBetween(pDC, orgX, orgY, find(wire.m_nFromPin), find(wire.m_nToPin), scrollX, scrollY, zoom);
        }
    }
}

int CWireList::HitTest(int x, int y, const CPinList &pins) const
{
    int nHit = -1;
    for (int i = 0; i < GetCount(); ++i) {
        if (m_wires[static_cast<std::size_t>(i)].HitTest(x, y, pins))
            nHit = i;
    }
    return nHit;
}
