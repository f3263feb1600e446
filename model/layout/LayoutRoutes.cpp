#include "model/layout/LayoutRoutes.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>

namespace layout {

namespace {

// One wire's vertical run in its gap, with the level runs that reach it: from the source's side
// at height s, on to the target's side at height t.
struct CRun
{
    int nWire = 0;
    int s = 0;
    int t = 0;
    int nFromX = 0; // where the source's level run starts, within the gap or at its left edge
    int nToX = 0;   // where the target's level run ends
};

// The runs of one output in a gap: they share a track.
struct CUnit
{
    int nNet = 0;
    int s = 0;
    std::vector<int> targets;
    std::vector<int> runs;
    int nTop = 0;
    int nBottom = 0;
    int lo = INT_MIN; // where its track may stand
    int hi = INT_MAX;
    int nTrack = -1;
};

// A level run through the columns that a wire claimed.
struct CLane
{
    int y = 0;
    int x0 = 0;
    int x1 = 0;
    int nNet = 0;
};

class CGapRouter
{
public:
    explicit CGapRouter(const CRouteInput &input) : m_in(input) {}

    // Whether a level run at height y from x0 to x1 passes no block, no text, no pin tip but the
    // wire's own ends and no lane of another output.
    bool LaneClear(int y, int x0, int x1, int nWire) const
    {
        if (x1 <= x0)
            return true;
        for (const CRect &r : m_in.obstacles) {
            if (y >= r.top && y <= r.bottom && r.left < x1 && r.right > x0)
                return false;
        }
        if (PinNear(y, x0, x1, nWire))
            return false;
        const int nNet = m_in.wires[static_cast<std::size_t>(nWire)].nNet;
        for (const CLane &lane : m_lanes) {
            if (lane.nNet != nNet && std::abs(lane.y - y) < m_in.nTrackGap &&
                std::min(lane.x1, x1) - std::max(lane.x0, x0) > -m_in.nTrackGap)
                return false;
        }
        return true;
    }

    void Claim(int y, int x0, int x1, int nWire)
    {
        if (x1 > x0)
            m_lanes.push_back({y, x0, x1, m_in.wires[static_cast<std::size_t>(nWire)].nNet});
    }

    // Where the vertical run of `run` may stand in gap g: off the pin tips and clear of the blocks
    // and texts beside it, its level runs too.
    std::pair<int, int> Room(const CRun &run, int g) const
    {
        const auto [left, right] = m_in.gaps[static_cast<std::size_t>(g)];
        const int band = m_in.nPinBand;
        int lo = left + band + 1;
        int hi = right - band - 1;
        const int y0 = std::min(run.s, run.t);
        const int y1 = std::max(run.s, run.t);
        const int mid = left + (right - left) / 2;
        const CRouteInput::CWireEnds &ends = m_in.wires[static_cast<std::size_t>(run.nWire)];
        for (const CPoint &p : m_in.pins) {
            if (p.x < left - 2 * band - 2 || p.x > right + 2 * band + 2)
                continue;
            if (p.y >= y0 && p.y <= y1) {
                if (p.x <= mid)
                    lo = std::max(lo, p.x + band + 1);
                else
                    hi = std::min(hi, p.x - band - 1);
            }
            if (p == ends.from || p == ends.to)
                continue;
            if (std::abs(p.y - run.s) < m_in.nTrackGap && p.x > run.nFromX)
                hi = std::min(hi, p.x - band - 1);
            if (std::abs(p.y - run.t) < m_in.nTrackGap && p.x < run.nToX)
                lo = std::max(lo, p.x + band + 1);
        }
        for (const CRect &r : m_in.obstacles) {
            if (r.right < left - 1 || r.left > right + 1)
                continue;
            if (r.top <= y1 && r.bottom >= y0) {
                if (r.left + (r.right - r.left) / 2 <= mid)
                    lo = std::max(lo, r.right + 1);
                else
                    hi = std::min(hi, r.left - 1);
            }
            if (run.s >= r.top && run.s <= r.bottom && r.right > run.nFromX)
                hi = std::min(hi, r.left - 1);
            if (run.t >= r.top && run.t <= r.bottom && r.left < run.nToX)
                lo = std::max(lo, r.right + 1);
        }
        return {lo, hi};
    }

    // The tracks of one gap's runs; the routed runs get their x, the others stay at INT_MIN.
    int Tracks(int g, const std::vector<CRun> &runs, std::vector<int> &x) const;

private:
    bool PinNear(int y, int x0, int x1, int nWire) const
    {
        const CRouteInput::CWireEnds &ends = m_in.wires[static_cast<std::size_t>(nWire)];
        for (const CPoint &p : m_in.pins) {
            if (p == ends.from || p == ends.to)
                continue;
            if (std::abs(p.y - y) < m_in.nTrackGap && p.x >= x0 - m_in.nPinBand && p.x <= x1 + m_in.nPinBand)
                return true;
        }
        return false;
    }

    const CRouteInput &m_in;
    std::vector<CLane> m_lanes;
};

// What it costs for unit a's track to stand left of unit b's: the level runs that cross the other
// unit's vertical run, and far more where a level run of one would run on into the other's corner.
constexpr long kIntoCorner = 1000;

long LeftOfCost(const CUnit &a, const CUnit &b, int nGap)
{
    const auto inside = [](int v, const CUnit &u) { return v > u.nTop && v < u.nBottom; };
    long cost = inside(b.s, a) ? 1 : 0;
    for (const int t : a.targets) {
        if (inside(t, b))
            ++cost;
        if (std::abs(t - b.s) < nGap)
            cost += kIntoCorner;
    }
    return cost;
}

// Whether the vertical runs of two units would read as one bundle on one track.
bool Conflict(const CUnit &a, const CUnit &b, int nGap)
{
    return std::min(a.nBottom, b.nBottom) - std::max(a.nTop, b.nTop) > -nGap;
}

// An order of the units, left to right, with the least cost: a first order by height, then each
// unit moved to where it costs least while that still saves.
std::vector<int> Order(const std::vector<CUnit> &units, int nGap)
{
    const std::size_t n = units.size();
    std::vector<std::vector<long>> cost(n, std::vector<long>(n, 0));
    for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = 0; b < n; ++b) {
            if (a != b && Conflict(units[a], units[b], nGap))
                cost[a][b] = LeftOfCost(units[a], units[b], nGap);
        }
    }
    std::vector<int> order(n);
    for (std::size_t k = 0; k < n; ++k)
        order[k] = static_cast<int>(k);
    // A run down to a lower target stands left of one that turns down higher up, a run up right of
    // one that starts lower: fewer of their level runs cross.
    const auto key = [&](int u) {
        const CUnit &unit = units[static_cast<std::size_t>(u)];
        const bool down = unit.nBottom > unit.s;
        return down ? -unit.nBottom : unit.nTop + 100000;
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
    for (int pass = 0; pass < 20; ++pass) {
        bool moved = false;
        for (std::size_t i = 0; i < n; ++i) {
            const int u = order[i];
            // The change of cost when u moves from i to j, each step past one neighbour.
            long best = 0;
            std::size_t bestAt = i;
            long delta = 0;
            for (std::size_t j = i; j-- > 0;) {
                const int v = order[j];
                delta += cost[static_cast<std::size_t>(u)][static_cast<std::size_t>(v)] -
                         cost[static_cast<std::size_t>(v)][static_cast<std::size_t>(u)];
                if (delta < best) {
                    best = delta;
                    bestAt = j;
                }
            }
            delta = 0;
            for (std::size_t j = i + 1; j < n; ++j) {
                const int v = order[j];
                delta += cost[static_cast<std::size_t>(v)][static_cast<std::size_t>(u)] -
                         cost[static_cast<std::size_t>(u)][static_cast<std::size_t>(v)];
                if (delta < best) {
                    best = delta;
                    bestAt = j;
                }
            }
            if (bestAt != i) {
                order.erase(order.begin() + static_cast<std::ptrdiff_t>(i));
                order.insert(order.begin() + static_cast<std::ptrdiff_t>(bestAt), u);
                moved = true;
            }
        }
        if (!moved)
            break;
    }
    return order;
}

int CGapRouter::Tracks(int g, const std::vector<CRun> &runs, std::vector<int> &x) const
{
    const int nGap = m_in.nTrackGap;
    x.assign(runs.size(), INT_MIN);
    // The runs of one output make one unit.
    std::vector<CUnit> units;
    std::map<int, std::size_t> unitOfNet;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const CRun &run = runs[r];
        const int nNet = m_in.wires[static_cast<std::size_t>(run.nWire)].nNet;
        auto it = unitOfNet.find(nNet);
        if (it == unitOfNet.end()) {
            it = unitOfNet.emplace(nNet, units.size()).first;
            CUnit unit;
            unit.nNet = nNet;
            unit.s = run.s;
            unit.nTop = unit.nBottom = run.s;
            units.push_back(unit);
        }
        CUnit &unit = units[it->second];
        unit.runs.push_back(static_cast<int>(r));
        unit.targets.push_back(run.t);
        unit.nTop = std::min({unit.nTop, run.s, run.t});
        unit.nBottom = std::max({unit.nBottom, run.s, run.t});
        const auto [lo, hi] = Room(run, g);
        unit.lo = std::max(unit.lo, lo);
        unit.hi = std::min(unit.hi, hi);
    }
    const auto [left, right] = m_in.gaps[static_cast<std::size_t>(g)];
    const int gl = left + m_in.nPinBand + 1;
    const int gh = right - m_in.nPinBand - 1;
    std::vector<char> dropped(units.size(), 0);
    for (std::size_t u = 0; u < units.size(); ++u)
        dropped[u] = units[u].lo > units[u].hi;
    const std::vector<int> order = Order(units, nGap);
    for (;;) {
        // Tracks from the order: each unit right of every earlier one it would bundle with.
        int nTracks = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            CUnit &b = units[static_cast<std::size_t>(order[i])];
            if (dropped[static_cast<std::size_t>(order[i])])
                continue;
            b.nTrack = 0;
            for (std::size_t j = 0; j < i; ++j) {
                const CUnit &a = units[static_cast<std::size_t>(order[j])];
                if (!dropped[static_cast<std::size_t>(order[j])] && Conflict(a, b, nGap))
                    b.nTrack = std::max(b.nTrack, a.nTrack + 1);
            }
            nTracks = std::max(nTracks, b.nTrack + 1);
        }
        if (nTracks == 0)
            return 0;
        // Each track's room, the least and the most x it may take with its neighbours a gap apart,
        // and where it would stand spread evenly over the gap.
        std::vector<int> lo(static_cast<std::size_t>(nTracks), gl);
        std::vector<int> hi(static_cast<std::size_t>(nTracks), gh);
        for (std::size_t u = 0; u < units.size(); ++u) {
            if (dropped[u])
                continue;
            const auto k = static_cast<std::size_t>(units[u].nTrack);
            lo[k] = std::max(lo[k], units[u].lo);
            hi[k] = std::min(hi[k], units[u].hi);
        }
        std::vector<int> least(lo.size());
        std::vector<int> most(hi.size());
        for (std::size_t k = 0; k < lo.size(); ++k)
            least[k] = k == 0 ? lo[k] : std::max(lo[k], least[k - 1] + nGap);
        for (std::size_t k = hi.size(); k-- > 0;)
            most[k] = k + 1 == hi.size() ? hi[k] : std::min(hi[k], most[k + 1] - nGap);
        std::size_t nFailing = lo.size();
        for (std::size_t k = 0; k < lo.size() && nFailing == lo.size(); ++k) {
            if (least[k] > most[k])
                nFailing = k;
        }
        if (nFailing == lo.size()) {
            std::vector<int> at(lo.size());
            const int n = nTracks;
            for (std::size_t k = 0; k < at.size(); ++k) {
                const int i = static_cast<int>(k);
                int ideal = gl + (gh - gl) * (i + 1) / (n + 1);
                if ((gh - gl) / (n + 1) < nGap && n > 1)
                    ideal = gl + (gh - gl) * i / (n - 1);
                at[k] = std::clamp(ideal, least[k], most[k]);
                if (k > 0)
                    at[k] = std::max(at[k], at[k - 1] + nGap);
            }
            for (std::size_t u = 0; u < units.size(); ++u) {
                if (dropped[u])
                    continue;
                for (const int r : units[u].runs)
                    x[static_cast<std::size_t>(r)] = at[static_cast<std::size_t>(units[u].nTrack)];
            }
            return nTracks;
        }
        // No room for every track: the unit of the failing track with the least room goes to
        // the caller, and the rest take their tracks again.
        std::size_t worst = units.size();
        for (std::size_t u = 0; u < units.size(); ++u) {
            if (dropped[u] || static_cast<std::size_t>(units[u].nTrack) != nFailing)
                continue;
            if (worst == units.size() || units[u].hi - units[u].lo < units[worst].hi - units[worst].lo)
                worst = u;
        }
        if (worst == units.size())
            return 0;
        dropped[worst] = 1;
    }
}

// The gap left of the first gap right of x: the one a pin at x leaves from, -1 past the last.
int GapRightOf(const std::vector<std::pair<int, int>> &gaps, int x)
{
    for (std::size_t g = 0; g < gaps.size(); ++g) {
        if (gaps[g].second > x)
            return static_cast<int>(g);
    }
    return -1;
}

int GapLeftOf(const std::vector<std::pair<int, int>> &gaps, int x)
{
    for (std::size_t g = gaps.size(); g-- > 0;) {
        if (gaps[g].first < x)
            return static_cast<int>(g);
    }
    return -1;
}

int PageOf(int y, int nPageHeight)
{
    if (nPageHeight <= 0)
        return 0;
    return y >= 0 ? y / nPageHeight : -1 - (-y - 1) / nPageHeight;
}

} // namespace

CRoutes RouteTracks(const CRouteInput &input)
{
    CRoutes out;
    const std::size_t nWires = input.wires.size();
    out.bends.assign(nWires, std::nullopt);
    out.why.assign(nWires, ERouteLeft::Routed);
    out.tracks.assign(input.gaps.size(), 0);
    CGapRouter router(input);
    // The gap each wire turns in, none for one the tracks do not carry.
    std::vector<std::vector<int>> choices(nWires);
    const auto claim = [&](std::size_t w, int g) {
        const CRouteInput::CWireEnds &wire = input.wires[w];
        const auto [left, right] = input.gaps[static_cast<std::size_t>(g)];
        router.Claim(wire.from.y, wire.from.x, left, static_cast<int>(w));
        router.Claim(wire.to.y, right, wire.to.x, static_cast<int>(w));
    };
    for (std::size_t w = 0; w < nWires; ++w) {
        const CRouteInput::CWireEnds &wire = input.wires[w];
        const int nWire = static_cast<int>(w);
        if (PageOf(wire.from.y, input.nPageHeight) != PageOf(wire.to.y, input.nPageHeight)) {
            out.why[w] = ERouteLeft::AcrossPages;
            continue;
        }
        if (wire.from.x >= wire.to.x) {
            out.why[w] = ERouteLeft::Back;
            continue;
        }
        if (wire.from.y == wire.to.y) {
            // Level with each other: a straight run needs no track.
            if (router.LaneClear(wire.from.y, wire.from.x, wire.to.x, nWire)) {
                const int m = wire.from.x + (wire.to.x - wire.from.x) / 2;
                out.bends[w] = std::pair{CPoint{m, wire.from.y}, CPoint{m, wire.to.y}};
                router.Claim(wire.from.y, wire.from.x, wire.to.x, nWire);
            } else {
                out.why[w] = ERouteLeft::NoLane;
            }
            continue;
        }
        const int gs = GapRightOf(input.gaps, wire.from.x);
        const int gt = GapLeftOf(input.gaps, wire.to.x);
        if (gs < 0 || gt < 0 || gt < gs) {
            out.why[w] = ERouteLeft::NoLane;
            continue;
        }
        // The gap beside the target first, where the layout keeps the source's row free, then the
        // one beside the source, then any between: the first whose lanes are free.
        std::vector<int> tried{gt};
        if (gs != gt)
            tried.push_back(gs);
        for (int g = gt - 1; g > gs; --g)
            tried.push_back(g);
        for (const int g : tried) {
            const auto [left, right] = input.gaps[static_cast<std::size_t>(g)];
            if (router.LaneClear(wire.from.y, wire.from.x, left, nWire) &&
                router.LaneClear(wire.to.y, right, wire.to.x, nWire)) {
                choices[w].push_back(g);
                break;
            }
        }
        if (choices[w].empty()) {
            out.why[w] = ERouteLeft::NoLane;
            continue;
        }
        claim(w, choices[w].front());
    }
    std::vector<std::vector<CRun>> runsOfGap(input.gaps.size());
    for (std::size_t w = 0; w < nWires; ++w) {
        if (choices[w].empty())
            continue;
        const CRouteInput::CWireEnds &wire = input.wires[w];
        const int g = choices[w].front();
        const auto [left, right] = input.gaps[static_cast<std::size_t>(g)];
        runsOfGap[static_cast<std::size_t>(g)].push_back(
            {static_cast<int>(w), wire.from.y, wire.to.y, std::max(wire.from.x, left), std::min(wire.to.x, right)});
    }
    for (std::size_t g = 0; g < input.gaps.size(); ++g) {
        const std::vector<CRun> &runs = runsOfGap[g];
        if (runs.empty())
            continue;
        std::vector<int> x;
        out.tracks[g] = router.Tracks(static_cast<int>(g), runs, x);
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const auto w = static_cast<std::size_t>(runs[r].nWire);
            if (x[r] == INT_MIN)
                out.why[w] = ERouteLeft::TooNarrow;
            else
                out.bends[w] = std::pair{CPoint{x[r], runs[r].s}, CPoint{x[r], runs[r].t}};
        }
    }
    return out;
}

} // namespace layout
