/*
 * Holds the geometry of wires, their hit tests, the ordered wire list and an index from wires to
 * pins. A wire stores only its bends; its two ends are looked up by pin id, so moving a pin moves
 * the wire's ends without touching the wire. DrawPage resolves those ids through the CWireEnds
 * index, which compares its stored ids with the lists on each use and is rebuilt only when they
 * differ. The hit tests search the pin list directly instead.
 */
#include "model/Wire.h"

#include <algorithm>
#include <cmath>

void CWire::ApplyDefaultRoute(const CPinInfo &start, const CPinInfo &end)
{
    m_points.clear();
    if (m_strFrom == m_strTo) {
        // A block wired to itself: loop below the end pin.
        m_points.push_back({start.m_nX, end.m_nY + 60});
        m_points.push_back({end.m_nX, end.m_nY + 60});
    } else if (start.m_nX < end.m_nX) {
        // From x = 100 to x = 300 the upright run stands at x = 200, with one bend at each pin's
        // height.
        const int m = start.m_nX + (end.m_nX - start.m_nX) / 2;
        m_points.push_back({m, start.m_nY});
        m_points.push_back({m, end.m_nY});
    } else {
        // The end pin lies left of the start or straight above or below it, so the wire runs level
        // halfway between the two heights. With equal x both bends share that x, and
        // FollowMovedPins then slides them onto the pins, leaving one straight line.
        const int m = start.m_nY + (end.m_nY - start.m_nY) / 2;
        m_points.push_back({start.m_nX, m});
        m_points.push_back({end.m_nX, m});
    }
}

void CWire::FollowMovedPins(const CPinInfo &start, const CPinInfo &end)
{
    // A shared x means an upright run between the first two bends. Only heights change, so the run
    // keeps the x it was routed to; a route with a level middle run is left alone.
    if (m_points.size() >= 2 && m_points[0].x == m_points[1].x) {
        m_points[1].y = end.m_nY;
        m_points[0].y = start.m_nY;
    }
}

std::vector<CPoint> CWire::PathBetween(const CPinInfo &start, const CPinInfo &end) const
{
    // The copy takes the default route and the moved bends, so asking for the path leaves the wire
    // itself unchanged.
    CWire drawn = *this;
    if (drawn.m_points.empty())
        drawn.ApplyDefaultRoute(start, end);
    drawn.FollowMovedPins(start, end);
    std::vector<CPoint> path{{start.m_nX, start.m_nY}};
    path.insert(path.end(), drawn.m_points.begin(), drawn.m_points.end());
    path.push_back({end.m_nX, end.m_nY});
    return path;
}

unsigned int CWire::PenColor() const
{
    if (m_bHighlight == 0)
        return 0x000000;
    return m_bSimulation ? 0x00FA00 : 0xFF0000;
}

bool CWire::HitTestSegment(int x, int y, int ax, int ay, int bx, int by)
{
    // The box widens the segment by 3 units a side, so level and upright wires can be hit slightly
    // off the line. It also rejects points beyond the ends before any square root.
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
    // A slanting segment's box holds much empty space, so the point must also lie along the line:
    // its projection then nearly equals its distance from the start. For (0,0) to (30,40), point
    // (20,20) gives 28 against 28.3, a hit; point (30,0) gives 18 against 30, a miss.
    const double projection = (dy * py + dx * px) / length;
    return std::fabs(projection - distance) <= 1.0;
}

bool CWire::HitTest(int x, int y, const CPinList &pins) const
{
    const CPinInfo *start = pins.FindById(m_nFromPin);
    const CPinInfo *end = pins.FindById(m_nToPin);
    if (!start || !end)
        return false;
    // Tests each run between stored bends, then the last one to the end pin. A wire without bends
    // is tested as a straight line between its pins.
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
    // With both extreme corners of the wire's bounding box inside, every pin and bend between them
    // is inside too.
    return rc.PtInRect({minX, minY}) && rc.PtInRect({maxX, maxY});
}

// Also drops the selection and both pin ids, so the wire no longer names its ends; the block names
// stay.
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
    // Every wire looks up two pins: the index answers for the whole drawing instead of two searches
    // of the pin list per wire. The first pin with an id answers, as in the list's own search.
    const CWireEnds &ends = Ends(pins);
    // An index of -1 becomes null, which DrawBetween takes as a missing pin and skips.
    const auto pin = [&pins](int i) { return i < 0 ? nullptr : &pins[i]; };
    for (int w = 0; w < GetCount(); ++w) {
        CWire &wire = m_wires[static_cast<std::size_t>(w)];
        if (nPage != -1) {
            // A wire between pages 1 and 2 is drawn on both. The page numbers come from its last
            // drawing, so a wire never drawn needs a pass with page -1 first.
            if (wire.m_nFromPage != nPage && wire.m_nToPage != nPage)
                continue;
            // Set before DrawBetween, which picks the page shift from it in page mode.
            wire.m_nDrawPage = nPage;
        }
        wire.DrawBetween(pDC, orgX, orgY, pin(ends.FromPin(w)), pin(ends.ToPin(w)), scrollX, scrollY, zoom);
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

const CWireEnds &CWireList::Ends(const CPinList &pins) const
{
    // The returned reference is to the list's own index, so a later call with other pins changes
    // what it answers.
    m_ends.Update(pins, m_wires);
    return m_ends;
}

bool CWireEnds::Matches(const CPinList &pins, const std::deque<CWire> &wires) const
{
    // Equal sizes are checked first because the loops below advance the stored iterators without
    // testing for their end.
    if (m_pinIds.size() != static_cast<std::size_t>(pins.GetCount()) || m_wireIds.size() != wires.size())
        return false;
    auto id = m_pinIds.begin();
    for (const CPinInfo &pin : pins) {
        if (pin.m_nId != *id++)
            return false;
    }
    auto ends = m_wireIds.begin();
    for (const CWire &wire : wires) {
        if (wire.m_nFromPin != ends->first || wire.m_nToPin != ends->second)
            return false;
        ++ends;
    }
    return true;
}

void CWireEnds::Update(const CPinList &pins, const std::deque<CWire> &wires)
{
    if (Matches(pins, wires))
        return;
    // The pin list's own search decides which pin bears an id, as for every other lookup.
    const auto nPins = static_cast<std::size_t>(pins.GetCount());
    m_pinIds.clear();
    m_firstOfId.clear();
    for (const CPinInfo &pin : pins) {
        m_pinIds.push_back(pin.m_nId);
        m_firstOfId.push_back(pins.FindIndexById(pin.m_nId));
    }
    m_wireIds.clear();
    m_ends.clear();
    for (const CWire &wire : wires) {
        m_wireIds.emplace_back(wire.m_nFromPin, wire.m_nToPin);
        m_ends.emplace_back(pins.FindIndexById(wire.m_nFromPin), pins.FindIndexById(wire.m_nToPin));
    }
    // Wires grouped by the pin they leave, each group in list order.
    m_fromBegin.assign(nPins + 1, 0);
    // Counts each pin's wires one slot late, so that the running sum gives where each group
    // begins. For three pins and wires starting at pins 2, 0 and 2, the counts 0,1,0,2 become
    // 0,1,1,3, and m_fromWires ends as 1,0,2. Wires without a start pin join no group.
    for (const auto &end : m_ends) {
        if (end.first >= 0)
            ++m_fromBegin[static_cast<std::size_t>(end.first) + 1];
    }
    for (std::size_t i = 0; i < nPins; ++i)
        m_fromBegin[i + 1] += m_fromBegin[i];
    m_fromWires.assign(static_cast<std::size_t>(m_fromBegin[nPins]), 0);
    // A copy serves as the write positions, since m_fromBegin must keep the group starts for
    // WiresFrom.
    std::vector<int> next(m_fromBegin.begin(), m_fromBegin.end() - 1);
    for (std::size_t w = 0; w < m_ends.size(); ++w) {
        if (const int from = m_ends[w].first; from >= 0) {
            int &at = next[static_cast<std::size_t>(from)];
            m_fromWires[static_cast<std::size_t>(at++)] = static_cast<int>(w);
        }
    }
}

std::span<const int> CWireEnds::WiresFrom(int nPin) const
{
    // Pins sharing an id answer with the first one's group, where Update filed the wires. nPin
    // must be a valid index at the last Update, and the span lasts only until the index is
    // rebuilt.
    const auto first = static_cast<std::size_t>(m_firstOfId[static_cast<std::size_t>(nPin)]);
    const auto begin = static_cast<std::size_t>(m_fromBegin[first]);
    const auto end = static_cast<std::size_t>(m_fromBegin[first + 1]);
    return std::span<const int>(m_fromWires).subspan(begin, end - begin);
}
