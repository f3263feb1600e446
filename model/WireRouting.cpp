// After the automatic layout: sources moved left of the blocks they feed, and wires routed around
// blocks and apart from each other. The grid placement gives a source the column of the first
// block that reaches it, so a source feeding blocks of several depths could sit right of one of
// them, and its wire would run back through the blocks between; and the default bends of
// neighbouring wires fall on the same spots, so that two wires drawn over one another, a corner
// two wires share or a wire along a row of pins shows a connection that does not exist.
#include "model/Diagram.h"
#include "model/DiagramSupport.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr int kFirstColumnX = 65;
constexpr int kFirstRowY = 40;
constexpr int kColumns = 8;

int ColumnStep()
{
    return (g_nPageWidth - 60) / kColumns;
}

int RowStep()
{
    return (g_nPageHeight - 60) / 5;
}

struct Segment
{
    CPoint a;
    CPoint b;
    int nNet = 0; // id of the output pin the wire leaves: wires of one net may share their path
};

bool Vertical(const Segment &s)
{
    return s.a.x == s.b.x;
}

// Length of the overlap of the open intervals (a0, a1) and (b0, b1), 0 when they do not overlap.
int Overlap(int a0, int a1, int b0, int b1)
{
    if (a0 > a1)
        std::swap(a0, a1);
    if (b0 > b1)
        std::swap(b0, b1);
    return std::max(0, std::min(a1, b1) - std::max(a0, b0));
}

bool Within(int v, int lo, int hi)
{
    if (lo > hi)
        std::swap(lo, hi);
    return v > lo && v < hi;
}

bool OnSegment(const CPoint &p, const Segment &s)
{
    if (Vertical(s))
        return p.x == s.a.x && Within(p.y, s.a.y, s.b.y);
    return p.y == s.a.y && Within(p.x, s.a.x, s.b.x);
}

// What a route costs: crossing a block or running along another net's wire most, a corner on
// another wire or a run over a block's pins next, a plain crossing least.
constexpr long kThroughBlock = 1000;
constexpr long kAlongWire = 500;
constexpr long kAlongPins = 300;
constexpr long kSharedPoint = 200;
constexpr long kThroughName = 100;
constexpr long kCrossing = 1;
// The block's name stands above it.
constexpr int kNameHeight = 16;
// Two parallel runs this close look like one line.
constexpr int kParallelGap = 3;
// Half the width of the band at a block's edge where its pin stubs end; a vertical run within it
// is on the block's edge, not through the block.
constexpr int kStubBand = 3;

class CRouter
{
public:
    CRouter(const CItemList &items, const CPinList &pins)
    {
        for (const auto &pItem : items)
            m_blocks.push_back(CRect{pItem->m_nX, pItem->m_nY, pItem->m_nX + pItem->Width(),
                                     pItem->m_nY + pItem->Height()});
        for (const CPinInfo &pin : pins)
            m_pins.push_back({pin.m_nX, pin.m_nY});
    }

    long Cost(const std::vector<Segment> &route, long nLimit) const
    {
        long cost = 0;
        for (const Segment &s : route) {
            if (s.a.x == s.b.x && s.a.y == s.b.y)
                continue;
            for (const CRect &r : m_blocks) {
                if (Vertical(s)) {
                    if (s.a.x > r.left + kStubBand && s.a.x < r.right - kStubBand) {
                        if (Overlap(s.a.y, s.b.y, r.top, r.bottom) > 0)
                            cost += kThroughBlock;
                        else if (Overlap(s.a.y, s.b.y, r.top - kNameHeight, r.top) > 0)
                            cost += kThroughName;
                    }
                } else if (Overlap(s.a.x, s.b.x, r.left, r.right) > 0) {
                    if (s.a.y > r.top && s.a.y < r.bottom)
                        cost += kThroughBlock;
                    else if (s.a.y > r.top - kNameHeight && s.a.y <= r.top)
                        cost += kThroughName;
                }
            }
            // A run over the tip of a pin's stub looks wired to it; the route's own ends are not
            // passed but reached.
            if (Vertical(s)) {
                for (const CPoint &pin : m_pins) {
                    if (std::abs(pin.x - s.a.x) <= kStubBand && Within(pin.y, s.a.y, s.b.y))
                        cost += kAlongPins;
                }
            }
            for (const Segment &o : m_routed) {
                if (o.nNet == s.nNet)
                    continue;
                if (Vertical(s) == Vertical(o)) {
                    const bool near = Vertical(s) ? std::abs(s.a.x - o.a.x) <= kParallelGap
                                                  : std::abs(s.a.y - o.a.y) <= kParallelGap;
                    const int overlap = Vertical(s) ? Overlap(s.a.y, s.b.y, o.a.y, o.b.y)
                                                    : Overlap(s.a.x, s.b.x, o.a.x, o.b.x);
                    if (near && overlap > 0)
                        cost += kAlongWire;
                } else {
                    const Segment &v = Vertical(s) ? s : o;
                    const Segment &h = Vertical(s) ? o : s;
                    const bool vx = Within(v.a.x, h.a.x, h.b.x) || v.a.x == h.a.x || v.a.x == h.b.x;
                    const bool hy = Within(h.a.y, v.a.y, v.b.y) || h.a.y == v.a.y || h.a.y == v.b.y;
                    if (vx && hy)
                        cost += Within(v.a.x, h.a.x, h.b.x) && Within(h.a.y, v.a.y, v.b.y) ? kCrossing : kSharedPoint;
                }
                if (OnSegment(s.a, o) || OnSegment(s.b, o) || OnSegment(o.a, s) || OnSegment(o.b, s))
                    cost += kSharedPoint;
            }
            if (cost >= nLimit)
                return cost;
        }
        return cost;
    }

    void Add(const std::vector<Segment> &route) { m_routed.insert(m_routed.end(), route.begin(), route.end()); }

private:
    std::vector<CRect> m_blocks;
    std::vector<CPoint> m_pins;
    std::vector<Segment> m_routed;
};

std::vector<Segment> RouteOf(const CPoint &from, const CPoint &bend1, const CPoint &bend2, const CPoint &to, int nNet)
{
    return {{from, bend1, nNet}, {bend1, bend2, nNet}, {bend2, to, nNet}};
}

long Length(const std::vector<Segment> &route)
{
    long n = 0;
    for (const Segment &s : route)
        n += std::abs(s.a.x - s.b.x) + std::abs(s.a.y - s.b.y);
    return n;
}

} // namespace

void CDiagram::PullSourcesLeft()
{
    // Only a complete placement is on the grid; a refused column keeps its old positions.
    for (const auto &pItem : m_items) {
        if (!pItem->m_bPlaced)
            return;
    }
    const int nColStep = ColumnStep();
    const int nRowStep = RowStep();
    const auto columnOf = [&](const CItemBase &item) { return (item.m_nX - kFirstColumnX) / nColStep; };
    const auto rowOf = [&](const CItemBase &item) { return (item.m_nY - kFirstRowY) / nRowStep; };

    const diagram::CDiagramIndex index(m_items, m_pins);
    const auto itemNamed = [&](const std::string &name) -> int {
        const std::vector<int> &found = index.ItemsNamed(name);
        return found.empty() ? -1 : found.front();
    };
    // Who feeds whom, by block index.
    std::vector<std::vector<int>> feeds(static_cast<std::size_t>(m_items.GetCount()));
    for (const CPinInfo &pin : m_pins) {
        if (pin.m_strPeer.empty() || pin.IsOutput())
            continue;
        const int nSource = itemNamed(pin.m_strPeer);
        const int nTarget = itemNamed(pin.m_strOwner);
        if (nSource >= 0 && nTarget >= 0 && nSource != nTarget)
            feeds[static_cast<std::size_t>(nSource)].push_back(nTarget);
    }
    // A wire into a block that leads back to its source closes a loop: no column order can put
    // the source left of it.
    const auto reaches = [&](int nFrom, int nTo) {
        std::vector<char> seen(feeds.size(), 0);
        std::vector<int> stack{nFrom};
        while (!stack.empty()) {
            const int n = stack.back();
            stack.pop_back();
            if (n == nTo)
                return true;
            if (seen[static_cast<std::size_t>(n)])
                continue;
            seen[static_cast<std::size_t>(n)] = 1;
            for (const int next : feeds[static_cast<std::size_t>(n)])
                stack.push_back(next);
        }
        return false;
    };
    std::vector<std::vector<int>> forward(feeds.size());
    for (std::size_t s = 0; s < feeds.size(); ++s) {
        for (const int t : feeds[s]) {
            if (!reaches(t, static_cast<int>(s)))
                forward[s].push_back(t);
        }
    }

    std::set<std::pair<int, int>> occupied;
    for (const auto &pItem : m_items)
        occupied.insert({columnOf(*pItem), rowOf(*pItem)});

    // Each move takes a block at least one column left, so this ends.
    for (bool moved = true; moved;) {
        moved = false;
        for (int i = 0; i < m_items.GetCount(); ++i) {
            CItemBase &source = *m_items[i];
            // Junction halves stay beside each other, where the layout put the pair.
            if (source.m_nType == ITEM_SPLIT)
                continue;
            int nLeftmost = INT_MAX;
            int nRowNear = rowOf(source);
            for (const int t : forward[static_cast<std::size_t>(i)]) {
                const int c = columnOf(*m_items[t]);
                if (c < nLeftmost) {
                    nLeftmost = c;
                    nRowNear = rowOf(*m_items[t]);
                }
            }
            const int nColumn = columnOf(source);
            if (nLeftmost == INT_MAX || nColumn < nLeftmost || nLeftmost < 1)
                continue;
            const int nTo = nLeftmost - 1;
            int nRow = nRowNear;
            for (int d = 0;; ++d) {
                if (!occupied.count({nTo, nRowNear + d})) {
                    nRow = nRowNear + d;
                    break;
                }
                if (nRowNear - d >= 0 && !occupied.count({nTo, nRowNear - d})) {
                    nRow = nRowNear - d;
                    break;
                }
            }
            occupied.erase({nColumn, rowOf(source)});
            occupied.insert({nTo, nRow});
            source.m_nX = kFirstColumnX + nTo * nColStep;
            source.m_nY = kFirstRowY + nRow * nRowStep;
            LayoutItemPins(&source);
            moved = true;
        }
    }
}

void CDiagram::UntangleWires()
{
    CRouter router(m_items, m_pins);
    for (CWire &wire : m_wires) {
        const CPinInfo *pFrom = m_pins.FindById(wire.m_nFromPin);
        const CPinInfo *pTo = m_pins.FindById(wire.m_nToPin);
        if (!pFrom || !pTo)
            continue;
        if (wire.m_points.size() != 2)
            wire.ApplyDefaultRoute(*pFrom, *pTo);
        const CPoint from{pFrom->m_nX, pFrom->m_nY};
        const CPoint to{pTo->m_nX, pTo->m_nY};
        const int nNet = pFrom->m_nId;
        std::vector<Segment> best = RouteOf(from, wire.m_points[0], wire.m_points[1], to, nNet);
        long nBest = router.Cost(best, LONG_MAX);
        long nBestLength = Length(best);
        const auto consider = [&](const CPoint &a, const CPoint &b) {
            std::vector<Segment> route = RouteOf(from, a, b, to, nNet);
            const long cost = router.Cost(route, nBest + 1);
            const long length = Length(route);
            if (cost < nBest || (cost == nBest && length < nBestLength)) {
                best = std::move(route);
                nBest = cost;
                nBestLength = length;
            }
        };
        // The bends a wire into its own block keeps; every other wire that touches what it
        // should not tries a vertical run between the two ends, then a horizontal one between
        // the rows.
        if (nBest > 0 && wire.m_strFrom != wire.m_strTo) {
            if (from.x < to.x) {
                for (int x = from.x + 6; x <= to.x - 6; x += 4)
                    consider({x, from.y}, {x, to.y});
            }
            const int nRowStep = RowStep();
            const int nTop = std::min(from.y, to.y) - nRowStep;
            const int nBottom = std::max(from.y, to.y) + nRowStep;
            // Ends many rows apart are tried on a coarser step, so a long wire costs no more than
            // a short one.
            const int nStep = std::max(4, (nBottom - nTop) / 200 / 4 * 4);
            for (int y = nTop; y <= nBottom; y += nStep)
                consider({from.x, y}, {to.x, y});
        }
        wire.m_points = {best[0].b, best[1].b};
        router.Add(best);
    }
}
