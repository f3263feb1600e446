// Wires routed around blocks and apart from each other, after the automatic layout and for a wire
// the user draws. The default bends of neighbouring wires fall on the same spots, so that two wires
// drawn over one another, a corner two wires share or a wire along a row of pins would show a
// connection that does not exist, and a wire between distant blocks would run through the blocks
// between.
#include "model/Diagram.h"
#include "model/DiagramSupport.h"
#include "model/DrawHelpers.h"
#include "model/ItemFactory.h"
#include "model/ItemType.h"
#include "model/ZoomSteps.h"
#include "model/layout/LayoutRoutes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace {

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

// How far apart the intervals (a0, a1) and (b0, b1) end, 0 when they meet or overlap.
int Apart(int a0, int a1, int b0, int b1)
{
    return std::max({0, std::min(b0, b1) - std::max(a0, a1), std::min(a0, a1) - std::max(b0, b1)});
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

// The runs a route draws: two bends on a straight line (a wire between pins of one height) draw
// no corner and two runs that go on in one direction draw one line, so they are joined, and
// runs of no length are left out. Only a real corner is then judged as one.
std::vector<Segment> Drawn(const std::vector<Segment> &route)
{
    std::vector<Segment> runs;
    for (const Segment &s : route) {
        if (s.a == s.b)
            continue;
        if (!runs.empty()) {
            Segment &last = runs.back();
            const bool onward = Vertical(last) == Vertical(s) && last.b == s.a &&
                                (Vertical(s) ? (last.a.y < last.b.y) == (s.a.y < s.b.y)
                                             : (last.a.x < last.b.x) == (s.a.x < s.b.x));
            if (onward) {
                last.b = s.b;
                continue;
            }
        }
        runs.push_back(s);
    }
    return runs;
}

// What a route costs: crossing a block, running along another net's wire or along a page's edge
// (where the separator hides it) most, a corner on another wire or a run over a block's pins
// next, a run through a block's texts (its name, comment or value caption), then a run that
// touches letters or passes beside a pin's tip only as a smaller zoom draws them, a plain
// crossing least.
constexpr long kThroughBlock = 1000;
constexpr long kAlongWire = 500;
constexpr long kAlongPageEdge = 500;
constexpr long kAlongPins = 300;
constexpr long kSharedPoint = 200;
constexpr long kThroughText = 100;
constexpr long kNearAtSomeZoom = 50;
constexpr long kCrossing = 1;
// Plain crossings are what a diagram has; a route is looked for again only for what reads wrong.
constexpr long kLeastWorthMending = kNearAtSomeZoom;
// A route that costs this much touches something it does not join at every zoom, not only at a
// small one.
constexpr long kTouchesSomething = kThroughText;
// Runs are tried this far apart: wires that close stay apart at the smallest zoom.
constexpr int kTryStep = 8;
// At most about this many places are tried for each run, and this many for a whole diagram: a
// diagram so crowded that its wires use them up keeps the routes of the rest as they are, so that
// a large program read from the controller is laid out without holding up the window.
constexpr int kMostTries = 60;
constexpr int kTriesPerDiagram = 5000;
// Parallel runs nearer than this read as one bundle at the usual zoom: they cannot be followed.
constexpr int kReadableGap = 8;
// Half the width of the band around a pin's point where a vertical run reads as touching its stub.
constexpr int kStubBand = kReadableGap - 1;

// The same band as the smallest zoom draws it: a run nearer than this to a pin's point lands
// with no clear pixel between it and the stub's tip there, once the view truncates both.
int StubBandAtEveryZoom()
{
    static const int nBand = [] {
        const std::vector<float> &zooms = modeldraw::ZoomSteps();
        const double smallest = *std::min_element(zooms.begin(), zooms.end());
        return std::max(kStubBand, static_cast<int>(std::ceil(2.0 / smallest)) - 1);
    }();
    return nBand;
}

// Indices of things by the cells of a coarse grid they touch, so that a run is compared only
// with what lies near it. The grid covers the box given; what lies beyond it falls into its edge
// cells.
class CCellIndex
{
public:
    CCellIndex(int x0, int y0, int x1, int y1)
        : m_nX0(x0), m_nY0(y0), m_nCell(std::max(kCell, std::max(x1 - x0, y1 - y0) / kMaxCells + 1)),
          m_nColumns((x1 - x0) / m_nCell + 1), m_nRows((y1 - y0) / m_nCell + 1),
          m_cells(static_cast<std::size_t>(m_nColumns) * static_cast<std::size_t>(m_nRows))
    {
    }
    void Insert(int nIndex, int x0, int y0, int x1, int y1)
    {
        ForCells(x0, y0, x1, y1, [&](std::vector<int> &cell) { cell.push_back(nIndex); });
        if (nIndex >= static_cast<int>(m_seen.size()))
            m_seen.resize(static_cast<std::size_t>(nIndex) + 1, 0);
    }
    // Calls f once for each index whose cells meet the box.
    template <class F> void Visit(int x0, int y0, int x1, int y1, F &&f) const
    {
        ++m_nStamp;
        const_cast<CCellIndex *>(this)->ForCells(x0, y0, x1, y1, [&](const std::vector<int> &cell) {
            for (const int n : cell) {
                unsigned &seen = m_seen[static_cast<std::size_t>(n)];
                if (seen != m_nStamp) {
                    seen = m_nStamp;
                    f(n);
                }
            }
        });
    }

private:
    static constexpr int kCell = 64;
    // A diagram spread far (a damaged file's stray pin) gets larger cells, not more of them.
    static constexpr int kMaxCells = 256;
    template <class F> void ForCells(int x0, int y0, int x1, int y1, F &&f)
    {
        const auto cellOf = [this](int v, int nOrigin, int nCount) {
            const long long n = (static_cast<long long>(v) - nOrigin) / m_nCell;
            return static_cast<int>(std::clamp<long long>(n, 0, nCount - 1));
        };
        const auto column = [&](int x) { return cellOf(x, m_nX0, m_nColumns); };
        const auto row = [&](int y) { return cellOf(y, m_nY0, m_nRows); };
        const int cx1 = column(std::max(x0, x1));
        const int cy1 = row(std::max(y0, y1));
        for (int cx = column(std::min(x0, x1)); cx <= cx1; ++cx) {
            for (int cy = row(std::min(y0, y1)); cy <= cy1; ++cy)
                f(m_cells[static_cast<std::size_t>(cy) * static_cast<std::size_t>(m_nColumns) +
                          static_cast<std::size_t>(cx)]);
        }
    }
    int m_nX0;
    int m_nY0;
    int m_nCell;
    int m_nColumns;
    int m_nRows;
    std::vector<std::vector<int>> m_cells;
    mutable std::vector<unsigned> m_seen;
    mutable unsigned m_nStamp = 0;
};

// The box of the diagram with room for the runs tried around it.
CRect RoutingBox(const CItemList &items, const CPinList &pins)
{
    CRect box{0, 0, g_nPageWidth, g_nPageHeight};
    for (const auto &pItem : items) {
        box.left = std::min(box.left, pItem->m_nX);
        box.top = std::min(box.top, pItem->m_nY);
        box.right = std::max(box.right, pItem->m_nX + pItem->Width());
        box.bottom = std::max(box.bottom, pItem->m_nY + pItem->Height());
    }
    for (const CPinInfo &pin : pins) {
        box.left = std::min(box.left, pin.m_nX);
        box.top = std::min(box.top, pin.m_nY);
        box.right = std::max(box.right, pin.m_nX);
        box.bottom = std::max(box.bottom, pin.m_nY);
    }
    // A damaged file may place things anywhere: the grid stays of a sensible size, its edge cells
    // taking the rest.
    constexpr int kLimit = 1 << 21;
    box.left = std::max(box.left, -kLimit);
    box.top = std::max(box.top, -kLimit);
    box.right = std::min(box.right, kLimit);
    box.bottom = std::min(box.bottom, kLimit);
    return box;
}

// Whether the segment passes through the inside of the rectangle.
bool Crosses(const Segment &s, const CRect &r)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return false;
    if (Vertical(s))
        return s.a.x > r.left && s.a.x < r.right && Overlap(s.a.y, s.b.y, r.top, r.bottom) > 0;
    return s.a.y > r.top && s.a.y < r.bottom && Overlap(s.a.x, s.b.x, r.left, r.right) > 0;
}

// Whether the segment passes through the rectangle or along one of its edges: a text's letters
// reach the edges of its box, and a run along one touches them.
bool Meets(const Segment &s, const CRect &r)
{
    const auto between = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    const auto spans = [](int a0, int a1, int lo, int hi) { return std::min(a0, a1) <= hi && std::max(a0, a1) >= lo; };
    if (Vertical(s))
        return between(s.a.x, r.left, r.right) && spans(s.a.y, s.b.y, r.top, r.bottom);
    return between(s.a.y, r.top, r.bottom) && spans(s.a.x, s.b.x, r.left, r.right);
}

// A block as the router keeps clear of it: its picture, its texts (as zoom 1 draws them and as
// every zoom does) and the points of its pins.
struct Obstacle
{
    CRect body;
    std::vector<CRect> texts;
    std::vector<CRect> textsAtEveryZoom;
    std::vector<CPoint> pins;
};

// A block's text boxes as the zooms a user reads texts at draw them: each zoom's font takes its
// own room, and the view truncates where the letters start, so a run at a readable distance in
// diagram units can land on the pixel beside them. Each box grows to where a run outside it leaves
// a clear pixel at every one of those zooms.
std::vector<CRect> ClearOfTextsAtEveryZoom(const CItemBase &item, const std::vector<CRect> &boxes)
{
    std::vector<CRect> wide = boxes;
    const auto span = [](double z, int from, int to, int &lo, int &hi) {
        const double first = std::floor(z * from);
        const double n = std::ceil(z * (to - from));
        lo = std::min(lo, static_cast<int>(std::ceil((first - 1) / z)));
        hi = std::max(hi, static_cast<int>(std::ceil((first + n + 1) / z)) - 1);
    };
    for (const float zoom : modeldraw::ReadableZoomSteps()) {
        const std::vector<CRect> drawn = modeldraw::TextBoxesAtZoom(item, zoom);
        for (std::size_t k = 0; k < wide.size() && k < drawn.size(); ++k) {
            span(zoom, drawn[k].left, drawn[k].right, wide[k].left, wide[k].right);
            span(zoom, drawn[k].top, drawn[k].bottom, wide[k].top, wide[k].bottom);
        }
    }
    return wide;
}

Obstacle ObstacleOf(const CItemBase &item)
{
    Obstacle o{{item.m_nX, item.m_nY, item.m_nX + item.Width(), item.m_nY + item.Height()},
               modeldraw::TextBoxes(item),
               {},
               {}};
    o.textsAtEveryZoom = ClearOfTextsAtEveryZoom(item, o.texts);
    return o;
}

class CRouter
{
public:
    CRouter(const CItemList &items, const CPinList &pins) : CRouter(items, pins, RoutingBox(items, pins)) {}
    // The same with each block's obstacle measured already, one for each block in list order.
    CRouter(const CItemList &items, const CPinList &pins, const std::vector<Obstacle> &blocks)
        : CRouter(pins, RoutingBox(items, pins))
    {
        for (const Obstacle &o : blocks)
            AddObstacle(o);
    }

    // What the route costs, counted until nLimit is reached: blocks and texts first, which
    // turn most tries away, then pins, then the wires already routed.
    long Cost(const std::vector<Segment> &route, long nLimit) const
    {
        const CPoint from = route.front().a;
        const CPoint to = route.back().b;
        const std::vector<Segment> runs = Drawn(route);
        long cost = 0;
        for (const Segment &s : runs)
            cost += BlockCost(s);
        if (cost >= nLimit)
            return cost;
        for (const Segment &s : runs)
            cost += PinCost(s, from, to) + PageEdgeCost(s);
        for (std::size_t k = 0; k + 1 < runs.size(); ++k)
            cost += CornerCost(runs[k].b, from, to);
        if (cost >= nLimit)
            return cost;
        for (const Segment &s : runs) {
            cost += WireCost(s);
            if (cost >= nLimit)
                return cost;
        }
        return cost;
    }

    void Add(const std::vector<Segment> &route)
    {
        for (const Segment &s : Drawn(route)) {
            m_routedCells.Insert(static_cast<int>(m_routed.size()), std::min(s.a.x, s.b.x) - kReadableGap,
                                 std::min(s.a.y, s.b.y) - kReadableGap, std::max(s.a.x, s.b.x) + kReadableGap,
                                 std::max(s.a.y, s.b.y) + kReadableGap);
            m_routed.push_back(s);
        }
    }

    void AddObstacle(const Obstacle &o)
    {
        m_blockCells.Insert(static_cast<int>(m_blocks.size()), o.body.left, o.body.top, o.body.right, o.body.bottom);
        m_blocks.push_back(o.body);
        for (std::size_t k = 0; k < o.texts.size(); ++k) {
            const CRect &wide = k < o.textsAtEveryZoom.size() ? o.textsAtEveryZoom[k] : o.texts[k];
            m_textCells.Insert(static_cast<int>(m_texts.size()), wide.left, wide.top, wide.right, wide.bottom);
            m_texts.push_back(o.texts[k]);
            m_textsAtEveryZoom.push_back(wide);
        }
        for (const CPoint &pin : o.pins)
            AddPin(pin);
    }

    // Whether a block standing on `area` (its picture and its texts) would stand clear: a
    // readable gap off every other block and text, off the tips of pins and off the runs routed
    // so far, and on one page. The block it joins may meet it edge to edge, and the pin it is
    // wired to is its own.
    bool StandsClear(const CRect &area, const CRect &joined, const CPoint &joinedPin) const
    {
        if (area.left <= 0 || area.right >= g_nPageWidth || area.top < 0 ||
            area.top / g_nPageHeight != (area.bottom - 1) / g_nPageHeight)
            return false;
        CRect wide = area;
        wide.InflateRect(kReadableGap, kReadableGap);
        bool clear = true;
        m_blockCells.Visit(wide.left, wide.top, wide.right, wide.bottom, [&](int n) {
            const CRect &block = m_blocks[static_cast<std::size_t>(n)];
            if (block == joined ? block.Intersects(area) : block.Intersects(wide))
                clear = false;
        });
        m_textCells.Visit(wide.left, wide.top, wide.right, wide.bottom, [&](int n) {
            if (m_textsAtEveryZoom[static_cast<std::size_t>(n)].Intersects(wide))
                clear = false;
        });
        const int nBand = StubBandAtEveryZoom();
        m_pinCells.Visit(area.left - nBand, area.top - nBand, area.right + nBand, area.bottom + nBand, [&](int n) {
            const CPoint &pin = m_pins[static_cast<std::size_t>(n)];
            if (!(pin == joinedPin) && pin.x >= area.left - nBand && pin.x <= area.right + nBand &&
                pin.y >= area.top - nBand && pin.y <= area.bottom + nBand)
                clear = false;
        });
        m_routedCells.Visit(wide.left, wide.top, wide.right, wide.bottom, [&](int n) {
            if (Meets(m_routed[static_cast<std::size_t>(n)], wide))
                clear = false;
        });
        return clear;
    }

private:
    CRouter(const CItemList &items, const CPinList &pins, const CRect &box) : CRouter(pins, box)
    {
        for (const auto &pItem : items)
            AddObstacle(ObstacleOf(*pItem));
    }

    CRouter(const CPinList &pins, const CRect &box)
        : m_blockCells(box.left, box.top, box.right, box.bottom),
          m_textCells(box.left, box.top, box.right, box.bottom),
          m_pinCells(box.left, box.top, box.right, box.bottom),
          m_routedCells(box.left, box.top, box.right, box.bottom)
    {
        for (const CPinInfo &pin : pins)
            AddPin({pin.m_nX, pin.m_nY});
    }

    void AddPin(const CPoint &pin)
    {
        const int nBand = StubBandAtEveryZoom();
        m_pinCells.Insert(static_cast<int>(m_pins.size()), pin.x - nBand, pin.y - nBand, pin.x + nBand, pin.y + nBand);
        m_pins.push_back(pin);
    }

    static bool Empty(const Segment &s) { return s.a.x == s.b.x && s.a.y == s.b.y; }

    long BlockCost(const Segment &s) const
    {
        long cost = 0;
        if (Empty(s))
            return cost;
        m_blockCells.Visit(s.a.x, s.a.y, s.b.x, s.b.y, [&](int n) {
            // A run down a block's edge, where its pins are, is not through it.
            if (Crosses(s, m_blocks[static_cast<std::size_t>(n)]))
                cost += kThroughBlock;
        });
        m_textCells.Visit(s.a.x, s.a.y, s.b.x, s.b.y, [&](int n) {
            if (Meets(s, m_texts[static_cast<std::size_t>(n)]))
                cost += kThroughText;
            else if (Meets(s, m_textsAtEveryZoom[static_cast<std::size_t>(n)]))
                cost += kNearAtSomeZoom;
        });
        return cost;
    }

    // What a pin's point this near costs: on its stub at every zoom, or beside its tip with no
    // clear pixel between at the smallest.
    static long NearPinCost(int nOff)
    {
        if (nOff <= kStubBand)
            return kAlongPins;
        return nOff <= StubBandAtEveryZoom() ? kNearAtSomeZoom : 0;
    }

    // A run over the tip of a pin's stub, or a corner on it, looks wired to it; the route's own
    // ends are not passed but reached.
    long PinCost(const Segment &s, const CPoint &from, const CPoint &to) const
    {
        long cost = 0;
        if (Empty(s))
            return cost;
        m_pinCells.Visit(s.a.x, s.a.y, s.b.x, s.b.y, [&](int n) {
            const CPoint &pin = m_pins[static_cast<std::size_t>(n)];
            if (pin == from || pin == to)
                return;
            const auto between = [](int v, int a, int b) {
                return v >= std::min(a, b) && v <= std::max(a, b);
            };
            if (Vertical(s) ? between(pin.y, s.a.y, s.b.y) : between(pin.x, s.a.x, s.b.x))
                cost += NearPinCost(Vertical(s) ? std::abs(pin.x - s.a.x) : std::abs(pin.y - s.a.y));
        });
        return cost;
    }

    // A corner nearer a pin's point than the gap that keeps wires apart reads as reaching it.
    long CornerCost(const CPoint &corner, const CPoint &from, const CPoint &to) const
    {
        long cost = 0;
        const int nNear = StubBandAtEveryZoom();
        m_pinCells.Visit(corner.x - nNear, corner.y - nNear, corner.x + nNear, corner.y + nNear, [&](int n) {
            const CPoint &pin = m_pins[static_cast<std::size_t>(n)];
            if (pin == from || pin == to || pin == corner)
                return; // on the pin itself the runs through it are counted already
            cost += NearPinCost(std::max(std::abs(pin.x - corner.x), std::abs(pin.y - corner.y)));
        });
        return cost;
    }
    // The separator drawn between two pages, and the cut between two printed sheets, hide a run
    // along them; the frame hides a run along its sides, and nothing shows one beyond them or
    // above the first page.
    static long PageEdgeCost(const Segment &s)
    {
        if (Empty(s) || g_nPageHeight <= 0)
            return 0;
        if (std::min(s.a.y, s.b.y) < 0 || std::min(s.a.x, s.b.x) < 0 || std::max(s.a.x, s.b.x) > g_nPageWidth)
            return kAlongPageEdge;
        if (Vertical(s))
            return std::min(s.a.x, g_nPageWidth - s.a.x) < kReadableGap ? kAlongPageEdge : 0;
        const int nOff = ((s.a.y % g_nPageHeight) + g_nPageHeight) % g_nPageHeight;
        return std::min(nOff, g_nPageHeight - nOff) < kReadableGap ? kAlongPageEdge : 0;
    }

    long WireCost(const Segment &s) const
    {
        long cost = 0;
        if (Empty(s))
            return cost;
        m_routedCells.Visit(s.a.x, s.a.y, s.b.x, s.b.y, [&](int n) {
            const Segment &o = m_routed[static_cast<std::size_t>(n)];
            if (o.nNet == s.nNet)
                return;
            if (Vertical(s) == Vertical(o)) {
                const bool near = Vertical(s) ? std::abs(s.a.x - o.a.x) < kReadableGap
                                              : std::abs(s.a.y - o.a.y) < kReadableGap;
                const int overlap =
                    Vertical(s) ? Overlap(s.a.y, s.b.y, o.a.y, o.b.y) : Overlap(s.a.x, s.b.x, o.a.x, o.b.x);
                // Two runs on one line that end a few units apart read as one wire as well.
                const int apart =
                    Vertical(s) ? Apart(s.a.y, s.b.y, o.a.y, o.b.y) : Apart(s.a.x, s.b.x, o.a.x, o.b.x);
                if (near && (overlap > 0 || apart < kReadableGap))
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
        });
        return cost;
    }

    std::vector<CRect> m_blocks;
    std::vector<CRect> m_texts;
    std::vector<CRect> m_textsAtEveryZoom;
    std::vector<CPoint> m_pins;
    std::vector<Segment> m_routed;
    CCellIndex m_blockCells;
    CCellIndex m_textCells;
    CCellIndex m_pinCells;
    CCellIndex m_routedCells;
};

std::vector<Segment> RouteOf(const CPoint &from, const CPoint &bend1, const CPoint &bend2, const CPoint &to, int nNet)
{
    return {{from, bend1, nNet}, {bend1, bend2, nNet}, {bend2, to, nNet}};
}

// The run of a wire as the drawing shows it, from its start pin through its bends to its end pin.
std::vector<Segment> PathOf(const CPoint &from, const std::vector<CPoint> &bends, const CPoint &to, int nNet)
{
    std::vector<Segment> path;
    CPoint last = from;
    for (const CPoint &bend : bends) {
        path.push_back({last, bend, nNet});
        last = bend;
    }
    path.push_back({last, to, nNet});
    return path;
}

// Only upright and level runs are judged: bends set another way are someone's own.
bool Square(const std::vector<Segment> &route)
{
    return std::all_of(route.begin(), route.end(),
                       [](const Segment &seg) { return seg.a.x == seg.b.x || seg.a.y == seg.b.y; });
}

long Length(const std::vector<Segment> &route)
{
    long n = 0;
    for (const Segment &s : route)
        n += std::abs(s.a.x - s.b.x) + std::abs(s.a.y - s.b.y);
    return n;
}

// The best route of a wire tried so far: the least costly, the shorter of two that cost as much.
struct CRouteChoice
{
    std::vector<Segment> best;
    long nBest = LONG_MAX;
    long nBestLength = 0;

    // The route with bends a and b, counted in nTries, kept where it does better.
    void Consider(const CRouter &router, const CPoint &from, const CPoint &a, const CPoint &b, const CPoint &to,
                  int nNet, int &nTries)
    {
        ++nTries;
        std::vector<Segment> route = RouteOf(from, a, b, to, nNet);
        const long cost = router.Cost(route, nBest == LONG_MAX ? LONG_MAX : nBest + 1);
        const long length = Length(route);
        if (cost < nBest || (cost == nBest && length < nBestLength)) {
            best = std::move(route);
            nBest = cost;
            nBestLength = length;
        }
    }
};

// The places from nFrom to nTo on a step of nStep, the nearest to nNear first.
std::vector<int> NearestFirst(int nFrom, int nTo, int nStep, int nNear)
{
    std::vector<int> values;
    for (int v = nFrom; v <= nTo; v += nStep)
        values.push_back(v);
    std::stable_sort(values.begin(), values.end(),
                     [nNear](int a, int b) { return std::abs(a - nNear) < std::abs(b - nNear); });
    return values;
}

// The two bends a wire from `from` to `to` gets: the ones it has when they touch nothing they
// should not, else the first tried that at most crosses wires, else the least costly tried. A wire
// into its own block keeps the loop below it. nTries counts the places tried against nMostTries.
// nCost gets what the route costs.
std::vector<Segment> ClearRoute(const CRouter &router, const CWire &wire, const CPoint &from, const CPoint &to,
                                int &nTries, int nMostTries, long &nCost)
{
    const int nNet = wire.m_nFromPin;
    CRouteChoice choice;
    choice.best = RouteOf(from, wire.m_points[0], wire.m_points[1], to, nNet);
    choice.nBest = router.Cost(choice.best, LONG_MAX);
    choice.nBestLength = Length(choice.best);
    nCost = choice.nBest;
    if (choice.nBest < kLeastWorthMending || wire.m_strFrom == wire.m_strTo || nTries >= nMostTries)
        return choice.best;
    // A vertical run between the two ends, then a horizontal one between the rows, each nearest
    // the one it had first (a run that goes right and turns once is as long wherever it turns).
    // Ends far apart are tried on a coarser step, so a long wire costs no more than a short one.
    const auto stepFor = [](int nFrom, int nTo) {
        return std::max(kTryStep, (nTo - nFrom) / kMostTries / kTryStep * kTryStep);
    };
    if (from.x < to.x) {
        for (const int x : NearestFirst(from.x + 6, to.x - 6, stepFor(from.x, to.x), choice.best[0].b.x)) {
            choice.Consider(router, from, {x, from.y}, {x, to.y}, to, nNet, nTries);
            nCost = choice.nBest;
            if (choice.nBest < kLeastWorthMending)
                return choice.best;
        }
    }
    // Rows taller than the grid's pitch (blocks with value captions) have their free lane further
    // off than one pitch.
    const int nReach = 2 * diagram::LayoutRowStep();
    const int nTop = std::min(from.y, to.y) - nReach;
    const int nBottom = std::max(from.y, to.y) + nReach;
    for (const int y : NearestFirst(nTop, nBottom, stepFor(nTop, nBottom), from.y + (to.y - from.y) / 2)) {
        choice.Consider(router, from, {from.x, y}, {to.x, y}, to, nNet, nTries);
        nCost = choice.nBest;
        if (choice.nBest < kLeastWorthMending)
            break;
    }
    return choice.best;
}

// A junction pair that carries a wire clear where two bends cannot: its entry half beside the
// source's pin, its exit half beside the end pin, as the split tool puts them, each placed where
// it and its short wire touch nothing. The pins are where the halves' own pins go.
struct JunctionPlan
{
    CPoint entryPin;
    CPoint exitPin;
    std::vector<Segment> into;  // from the source to the entry half
    std::vector<Segment> outOf; // from the exit half to the end pin
};

// A half of a junction pair standing with its pin at `pin`, with its comment, as an obstacle.
Obstacle HalfAt(const CPoint &pin, bool bExit, const std::string &comment)
{
    auto pHalf = NewBlockOfType(ITEM_SPLIT);
    pHalf->m_nX = bExit ? pin.x - 48 : pin.x;
    pHalf->m_nY = pin.y - 12;
    pHalf->SetComment(comment);
    Obstacle o = ObstacleOf(*pHalf);
    o.pins.push_back(pin);
    return o;
}

CRect Area(const Obstacle &o)
{
    CRect area = o.body;
    for (const CRect &t : o.textsAtEveryZoom) {
        area.left = std::min(area.left, t.left);
        area.top = std::min(area.top, t.top);
        area.right = std::max(area.right, t.right);
        area.bottom = std::max(area.bottom, t.bottom);
    }
    return area;
}

// The clear two bends of a short wire between a half and the pin it is wired to, if it has any.
std::optional<std::vector<Segment>> ClearShortRoute(const CRouter &router, const CPoint &from, const CPoint &to,
                                                    const std::string &fromName, const std::string &toName, int nNet)
{
    CWire wire;
    wire.m_strFrom = fromName;
    wire.m_strTo = toName;
    wire.m_nFromPin = nNet;
    CPinInfo start;
    start.m_nX = from.x;
    start.m_nY = from.y;
    CPinInfo end;
    end.m_nX = to.x;
    end.m_nY = to.y;
    wire.ApplyDefaultRoute(start, end);
    int nTries = 0;
    long nCost = 0;
    std::vector<Segment> route = ClearRoute(router, wire, from, to, nTries, kMostTries, nCost);
    if (nCost >= kLeastWorthMending)
        return std::nullopt;
    return route;
}

std::optional<JunctionPlan> PlanJunction(const CRouter &router, const CPoint &from, const CPoint &to,
                                         const CRect &source, const CRect &target, const std::string &sourceName,
                                         const std::string &targetName, const std::string &entryComment,
                                         int nNet)
{
    // Nearest first: the entry level with the source's pin a little off it, then above and below
    // (the split tool's own place is 36 above); the exit on the end pin, then a little off it.
    const int entryDx[] = {20, 12, 36, 60};
    const int entryDy[] = {0, -36, 36, -60, 60, -84, 84};
    const int exitDx[] = {0, 16, 32, 56};
    const int exitDy[] = {0, -36, 36, -60, 60};
    // Different from every pin id, so that the exit half's wire is no other wire's net.
    constexpr int kExitNet = -1;
    // Each half stands on the page of the pin it is wired to, above the strip the title block
    // covers there: a half on another page would be one more wire across a page line.
    const auto onPageOf = [](const CRect &area, const CPoint &pin) {
        const CRect page = diagram::PageBlockArea(pin.y / g_nPageHeight);
        return pin.y >= 0 && area.top >= page.top && area.bottom <= page.bottom;
    };
    for (const int dy : entryDy) {
        for (const int dx : entryDx) {
            const CPoint entryPin{from.x + dx, from.y + dy};
            const Obstacle entry = HalfAt(entryPin, false, entryComment);
            if (!onPageOf(Area(entry), from) || !router.StandsClear(Area(entry), source, from))
                continue;
            CRouter withEntry = router;
            withEntry.AddObstacle(entry);
            const auto into = ClearShortRoute(withEntry, from, entryPin, sourceName, "1", nNet);
            if (!into)
                continue;
            withEntry.Add(*into);
            for (const int ey : exitDy) {
                for (const int ex : exitDx) {
                    const CPoint exitPin{to.x - ex, to.y + ey};
                    const Obstacle exit = HalfAt(exitPin, true, sourceName);
                    if (!onPageOf(Area(exit), to) || !withEntry.StandsClear(Area(exit), target, to))
                        continue;
                    CRouter withBoth = withEntry;
                    withBoth.AddObstacle(exit);
                    const auto outOf = ClearShortRoute(withBoth, exitPin, to, "1", targetName, kExitNet);
                    if (outOf)
                        return JunctionPlan{entryPin, exitPin, *into, *outOf};
                }
            }
        }
    }
    return std::nullopt;
}

// A router that keeps clear of every block and of every wire but the listed ones, as drawn.
CRouter RouterBesides(const CItemList &items, const CPinList &pins, const CWireList &wires,
                      const std::vector<char> &listed)
{
    CRouter router(items, pins);
    for (int w = 0; w < wires.GetCount(); ++w) {
        if (listed[static_cast<std::size_t>(w)])
            continue;
        const CWire &other = wires[w];
        const CPinInfo *pStart = pins.FindById(other.m_nFromPin);
        const CPinInfo *pEnd = pins.FindById(other.m_nToPin);
        if (!pStart || !pEnd)
            continue;
        const std::vector<CPoint> points = other.PathBetween(*pStart, *pEnd);
        const std::vector<CPoint> bends(points.begin() + 1, points.end() - 1);
        const std::vector<Segment> path = PathOf(points.front(), bends, points.back(), other.m_nFromPin);
        if (Square(path))
            router.Add(path);
    }
    return router;
}

CRect BodyOf(const CItemList &items, const std::string &name)
{
    const CItemBase *pItem = items.GetAt(items.FindByName(name));
    return pItem ? CRect{pItem->m_nX, pItem->m_nY, pItem->m_nX + pItem->Width(), pItem->m_nY + pItem->Height()}
                 : CRect{};
}

// The two bends of a wire whose tries on ClearRoute's steps found nothing clean, looked for again
// at every place between: the one free place beside a block's pins, between two pin tips or
// between two tracks is often narrower than a step, and the steps pass over it. A route found
// replaces best when it costs less, and the search ends at the first clean one. nTries counts the
// places tried against nMostTries, a budget of their own, so that the wires after this one keep
// their share of the steps' tries.
void RefineRoute(const CRouter &router, const CPoint &from, const CPoint &to, int nNet,
                 std::vector<Segment> &best, long &nBest, int &nTries, int nMostTries)
{
    const long nLength = Length(best);
    CRouteChoice choice{std::move(best), nBest, nLength};
    // Nearest the bends it has first, so that of the clean places the one the coarse tries came
    // closest to wins.
    const auto done = [&] { return choice.nBest < kLeastWorthMending || nTries >= nMostTries; };
    if (from.x < to.x) {
        for (const int x : NearestFirst(from.x + 1, to.x - 1, 1, choice.best[0].b.x)) {
            if (done())
                break;
            choice.Consider(router, from, {x, from.y}, {x, to.y}, to, nNet, nTries);
        }
    }
    const int nReach = 2 * diagram::LayoutRowStep();
    const int nTop = std::min(from.y, to.y) - nReach;
    const int nBottom = std::max(from.y, to.y) + nReach;
    for (const int y : NearestFirst(nTop, nBottom, 1, choice.best[1].b.y)) {
        if (done())
            break;
        choice.Consider(router, from, {from.x, y}, {to.x, y}, to, nNet, nTries);
    }
    best = std::move(choice.best);
    nBest = choice.nBest;
}

// A wire routed afresh from its default route, clear of what the router holds, which then holds
// it too. Gives what the route costs.
long RouteAfresh(CRouter &router, CWire &wire, const CPinInfo &from, const CPinInfo &to, int &nTries, int nMostTries)
{
    wire.ApplyDefaultRoute(from, to);
    long nCost = 0;
    const std::vector<Segment> best =
        ClearRoute(router, wire, {from.m_nX, from.m_nY}, {to.m_nX, to.m_nY}, nTries, nMostTries, nCost);
    wire.m_points = {best[0].b, best[1].b};
    router.Add(best);
    return nCost;
}

// The wires routed afresh whose routes still touch something, each looked for again at every place
// between the steps once every wire has its route: a clean place found then is clean of all of
// them, and takes no place a wire routed after it would have needed. Only a clean place replaces
// a route: between two routes that both touch something the router's costs do not say which a
// reader follows better. The router keeps the old route as well (another output's wire keeps
// clear of it, the wire's own output does not see it). costs holds each wire's cost and gets the
// new one; nTries counts the places tried against nMostTries.
void RefineTouching(CRouter &router, CWireList &wires, const CPinList &pins, const std::vector<int> &routed,
                    std::vector<long> &costs, int &nTries, int nMostTries)
{
    for (std::size_t k = 0; k < routed.size() && nTries < nMostTries; ++k) {
        CWire &wire = wires[routed[k]];
        if (costs[k] < kLeastWorthMending || wire.m_strFrom == wire.m_strTo)
            continue;
        const CPinInfo *pFrom = pins.FindById(wire.m_nFromPin);
        const CPinInfo *pTo = pins.FindById(wire.m_nToPin);
        if (!pFrom || !pTo || wire.m_points.size() != 2)
            continue;
        const CPoint from{pFrom->m_nX, pFrom->m_nY};
        const CPoint to{pTo->m_nX, pTo->m_nY};
        std::vector<Segment> fine = RouteOf(from, wire.m_points[0], wire.m_points[1], to, wire.m_nFromPin);
        long nFine = costs[k];
        RefineRoute(router, from, to, wire.m_nFromPin, fine, nFine, nTries, nMostTries);
        if (nFine < kLeastWorthMending) {
            wire.m_points = {fine[0].b, fine[1].b};
            router.Add(fine);
            costs[k] = nFine;
        }
    }
}

} // namespace

void CDiagram::UntangleWires()
{
    CRouter router(m_items, m_pins);
    int nTries = 0;
    for (CWire &wire : m_wires) {
        const CPinInfo *pFrom = m_pins.FindById(wire.m_nFromPin);
        const CPinInfo *pTo = m_pins.FindById(wire.m_nToPin);
        if (!pFrom || !pTo)
            continue;
        if (wire.m_points.size() != 2)
            wire.ApplyDefaultRoute(*pFrom, *pTo);
        const CPoint from{pFrom->m_nX, pFrom->m_nY};
        const CPoint to{pTo->m_nX, pTo->m_nY};
        if (!Square(RouteOf(from, wire.m_points[0], wire.m_points[1], to, 0)))
            continue;
        long nCost = 0;
        const std::vector<Segment> best = ClearRoute(router, wire, from, to, nTries, kTriesPerDiagram, nCost);
        wire.m_points = {best[0].b, best[1].b};
        router.Add(best);
    }
}

CDiagram::RoutesResult CDiagram::RouteWires(const std::vector<int> &wires, const std::vector<int> &undrawn)
{
    std::vector<char> listed(static_cast<std::size_t>(m_wires.GetCount()), 0);
    for (const std::vector<int> *pList : {&wires, &undrawn}) {
        for (const int w : *pList) {
            if (m_wires.IsValidIndex(w))
                listed[static_cast<std::size_t>(w)] = 1;
        }
    }
    // Every other wire stays as it runs; the listed ones keep clear of them as they are drawn, and
    // of each other in the order given.
    CRouter router = RouterBesides(m_items, m_pins, m_wires, listed);
    RoutesResult result;
    int nTries = 0;
    std::vector<int> routed;
    std::vector<long> costs;
    for (const int w : wires) {
        if (!m_wires.IsValidIndex(w))
            continue;
        CWire &wire = m_wires[w];
        const CPinInfo *pFrom = m_pins.FindById(wire.m_nFromPin);
        const CPinInfo *pTo = m_pins.FindById(wire.m_nToPin);
        if (!pFrom || !pTo)
            continue;
        routed.push_back(w);
        costs.push_back(RouteAfresh(router, wire, *pFrom, *pTo, nTries, kTriesPerDiagram));
    }
    int nFineTries = 0;
    RefineTouching(router, m_wires, m_pins, routed, costs, nFineTries, kTriesPerDiagram);
    for (const long nCost : costs) {
        result.nCost += nCost;
        if (nCost >= kLeastWorthMending)
            ++result.nTouching;
    }
    return result;
}

bool CDiagram::RouteDrawnWire(int nWire)
{
    if (!m_wires.IsValidIndex(nWire))
        return false;
    std::vector<char> listed(static_cast<std::size_t>(m_wires.GetCount()), 0);
    listed[static_cast<std::size_t>(nWire)] = 1;
    const CRouter router = RouterBesides(m_items, m_pins, m_wires, listed);
    CWire &wire = m_wires[nWire];
    const CPinInfo *pFrom = m_pins.FindById(wire.m_nFromPin);
    const CPinInfo *pTo = m_pins.FindById(wire.m_nToPin);
    if (!pFrom || !pTo)
        return false;
    const CPoint from{pFrom->m_nX, pFrom->m_nY};
    const CPoint to{pTo->m_nX, pTo->m_nY};
    wire.ApplyDefaultRoute(*pFrom, *pTo);
    int nTries = 0;
    long nCost = 0;
    const std::vector<Segment> best = ClearRoute(router, wire, from, to, nTries, kTriesPerDiagram, nCost);
    wire.m_points = {best[0].b, best[1].b};
    // Two bends that touch nothing, or only what a small zoom draws wider, are the wire's, unless
    // they run from one page to another: on paper such a wire is two ends that join nothing. A
    // wire into its own block loops below it, and a junction's own wires are not cut again.
    const bool bAcrossPages = from.y / g_nPageHeight != to.y / g_nPageHeight;
    if ((nCost < kTouchesSomething && !bAcrossPages) || wire.m_strFrom == wire.m_strTo ||
        IsJunctionName(wire.m_strFrom) ||
        IsJunctionName(wire.m_strTo) || MakeJunctionName().empty())
        return false;
    const std::string source = wire.m_strFrom;
    const std::string target = wire.m_strTo;
    const std::optional<JunctionPlan> plan =
        PlanJunction(router, from, to, BodyOf(m_items, source), BodyOf(m_items, target), source, target,
                     target + "/" + pTo->m_strPin, wire.m_nFromPin);
    if (!plan || !InsertSplitPoint(nWire))
        return false; // the two bends that touch the least
    // The pair stands at the end of the lists, entry half first, as the split tool leaves it; it
    // moves to its clear places with its pins, and its two wires take their clear bends.
    const int nItems = m_items.GetCount();
    CItemBase &entry = *m_items[nItems - 2];
    CItemBase &exit = *m_items[nItems - 1];
    entry.m_nX = plan->entryPin.x;
    entry.m_nY = plan->entryPin.y - 12;
    exit.m_nX = plan->exitPin.x - 48;
    exit.m_nY = plan->exitPin.y - 12;
    for (CPinInfo &pin : m_pins) {
        if (pin.m_strOwner == entry.m_strName)
            std::tie(pin.m_nX, pin.m_nY) = std::pair{plan->entryPin.x, plan->entryPin.y};
        else if (pin.m_strOwner == exit.m_strName)
            std::tie(pin.m_nX, pin.m_nY) = std::pair{plan->exitPin.x, plan->exitPin.y};
    }
    m_wires[nWire].m_points = {plan->into[0].b, plan->into[1].b};
    m_wires[m_wires.GetCount() - 1].m_points = {plan->outOf[0].b, plan->outOf[1].b};
    return true;
}

void CDiagram::RouteLaidOutWires()
{
    // The columns the layout put the blocks in, and the gaps between them and beside them.
    constexpr int kBlockWidth = 60;
    layout::CRouteInput input;
    int nLeft = 0;
    for (const CPoint &cell : m_ptLayoutGrid[0]) {
        input.gaps.emplace_back(nLeft, cell.x);
        nLeft = cell.x + kBlockWidth;
    }
    input.gaps.emplace_back(nLeft, g_nPageWidth);
    std::vector<Obstacle> blocks;
    for (const auto &pItem : m_items) {
        blocks.push_back(ObstacleOf(*pItem));
        const Obstacle &o = blocks.back();
        input.obstacles.push_back(o.body);
        input.obstacles.insert(input.obstacles.end(), o.textsAtEveryZoom.begin(), o.textsAtEveryZoom.end());
    }
    for (const CPinInfo &pin : m_pins)
        input.pins.push_back({pin.m_nX, pin.m_nY});
    input.nPinBand = StubBandAtEveryZoom();
    input.nTrackGap = kReadableGap;
    input.nPageHeight = g_nPageHeight;
    std::vector<int> drawn;
    for (int w = 0; w < m_wires.GetCount(); ++w) {
        const CPinInfo *pFrom = m_pins.FindById(m_wires[w].m_nFromPin);
        const CPinInfo *pTo = m_pins.FindById(m_wires[w].m_nToPin);
        if (!pFrom || !pTo)
            continue;
        input.wires.push_back({{pFrom->m_nX, pFrom->m_nY}, {pTo->m_nX, pTo->m_nY}, m_wires[w].m_nFromPin});
        drawn.push_back(w);
    }
    const layout::CRoutes routes = layout::RouteTracks(input);

    // The tracks go in first, in wire order. What they leave, and a track that still meets a
    // block, a text, a pin or a track before it (two wires whose rows swap at each other's pin
    // heights have no two tracks apart), goes to the router, in wire order, clear of the tracks.
    CRouter router(m_items, m_pins, blocks);
    std::vector<int> rest;
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        const auto &bends = routes.bends[k];
        const layout::CRouteInput::CWireEnds &ends = input.wires[k];
        if (!bends) {
            rest.push_back(drawn[k]);
            continue;
        }
        const std::vector<Segment> route = RouteOf(ends.from, bends->first, bends->second, ends.to, ends.nNet);
        if (router.Cost(route, kLeastWorthMending) >= kLeastWorthMending) {
            rest.push_back(drawn[k]);
            continue;
        }
        m_wires[drawn[k]].m_points = {bends->first, bends->second};
        router.Add(route);
    }
    // The wires left are the hard ones, each trying many places: they get a larger share of tries
    // than a diagram's wires together, still bounded for a program read from the controller.
    constexpr int kRestTries = 4 * kTriesPerDiagram;
    int nTries = 0;
    std::vector<long> costs;
    for (const int w : rest) {
        CWire &wire = m_wires[w];
        const CPinInfo *pFrom = m_pins.FindById(wire.m_nFromPin);
        const CPinInfo *pTo = m_pins.FindById(wire.m_nToPin);
        costs.push_back(RouteAfresh(router, wire, *pFrom, *pTo, nTries, kRestTries));
    }
    // A wire from one page to another stays a fault wherever it runs: only the others are looked
    // for again, on the budget of a diagram's wires.
    std::vector<int> onOnePage;
    std::vector<long> onOnePageCosts;
    for (std::size_t k = 0; k < rest.size(); ++k) {
        const CWire &wire = m_wires[rest[k]];
        if (m_pins.FindById(wire.m_nFromPin)->m_nY / g_nPageHeight ==
            m_pins.FindById(wire.m_nToPin)->m_nY / g_nPageHeight) {
            onOnePage.push_back(rest[k]);
            onOnePageCosts.push_back(costs[k]);
        }
    }
    int nFineTries = 0;
    RefineTouching(router, m_wires, m_pins, onOnePage, onOnePageCosts, nFineTries, kTriesPerDiagram);
}
