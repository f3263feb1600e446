#include "model/layout/LayoutOrder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>
#include <set>
#include <unordered_map>

namespace layout {

CLayering::CLayering(const CGraph &graph, const std::vector<int> &levels, const std::vector<int> &nodes,
                     bool bShareLanes)
    : m_slotOfNode(static_cast<std::size_t>(graph.NodeCount()), -1)
{
    int nTop = 0;
    for (const int n : nodes) {
        m_slotOfNode[static_cast<std::size_t>(n)] = static_cast<int>(m_slots.size());
        CSlot slot;
        slot.nNode = n;
        slot.nLevel = levels[static_cast<std::size_t>(n)];
        slot.nKeptLeft = graph.CellsKeptLeft(n);
        nTop = std::max(nTop, slot.nLevel);
        m_slots.push_back(slot);
    }
    // Shared, the wires of one source that skip columns take one lane, a placeholder in each
    // level it passes, as far as the farthest of the blocks they feed.
    std::vector<std::vector<int>> laneOf(static_cast<std::size_t>(graph.NodeCount()));
    if (bShareLanes) {
        std::vector<int> nearest(static_cast<std::size_t>(graph.NodeCount()), INT_MAX);
        for (const int t : nodes) {
            const int nTarget = m_slotOfNode[static_cast<std::size_t>(t)];
            for (const int s : graph.Sources(t)) {
                if (m_slotOfNode[static_cast<std::size_t>(s)] >= 0 && graph.NeedsLane(s, t))
                    nearest[static_cast<std::size_t>(s)] =
                        std::min(nearest[static_cast<std::size_t>(s)], m_slots[static_cast<std::size_t>(nTarget)].nLevel);
            }
        }
        for (const int s : nodes) {
            const int nSource = m_slotOfNode[static_cast<std::size_t>(s)];
            const int nLevel = m_slots[static_cast<std::size_t>(nSource)].nLevel;
            std::vector<int> &lane = laneOf[static_cast<std::size_t>(s)];
            int nPrev = nSource;
            for (int l = nLevel - 1; l > nearest[static_cast<std::size_t>(s)]; --l) {
                nPrev = AddLane(l, nPrev, true);
                lane.push_back(nPrev);
            }
        }
    }
    // Each wire joins its target to its source, or to a lane in the level next to the target:
    // the source's shared one, else one of its own from the target leftwards. A wire through a
    // junction pair runs from half to half beside its blocks, in no lane.
    for (const int t : nodes) {
        const int nTarget = m_slotOfNode[static_cast<std::size_t>(t)];
        const int nTargetLevel = m_slots[static_cast<std::size_t>(nTarget)].nLevel;
        for (const int s : graph.Sources(t)) {
            const int nSource = m_slotOfNode[static_cast<std::size_t>(s)];
            if (nSource < 0)
                continue;
            int nFrom = nSource;
            const int nSourceLevel = m_slots[static_cast<std::size_t>(nSource)].nLevel;
            if (graph.NeedsLane(s, t) && nSourceLevel > nTargetLevel + 1) {
                const std::vector<int> &lane = laneOf[static_cast<std::size_t>(s)];
                if (!lane.empty()) {
                    nFrom = lane[static_cast<std::size_t>(nSourceLevel - nTargetLevel - 2)];
                } else {
                    int nPrev = nTarget;
                    for (int l = nTargetLevel + 1; l < nSourceLevel; ++l)
                        nPrev = AddLane(l, nPrev, false);
                    m_slots[static_cast<std::size_t>(nPrev)].left.push_back(nSource);
                    m_slots[static_cast<std::size_t>(nSource)].right.push_back(nPrev);
                    continue;
                }
            }
            m_slots[static_cast<std::size_t>(nTarget)].left.push_back(nFrom);
            m_slots[static_cast<std::size_t>(nFrom)].right.push_back(nTarget);
        }
    }
    // The first order: the right end in node order, then each level from the slots that the
    // level on its right reaches first.
    m_levels.assign(static_cast<std::size_t>(nTop) + 1, {});
    std::vector<char> queued(m_slots.size(), 0);
    for (const int n : nodes) {
        const int s = m_slotOfNode[static_cast<std::size_t>(n)];
        if (m_slots[static_cast<std::size_t>(s)].nLevel == 0) {
            m_levels[0].push_back(s);
            queued[static_cast<std::size_t>(s)] = 1;
        }
    }
    for (int l = 0; l + 1 <= nTop; ++l) {
        for (const int s : m_levels[static_cast<std::size_t>(l)]) {
            for (const int f : m_slots[static_cast<std::size_t>(s)].left) {
                if (!queued[static_cast<std::size_t>(f)] && m_slots[static_cast<std::size_t>(f)].nLevel == l + 1) {
                    queued[static_cast<std::size_t>(f)] = 1;
                    m_levels[static_cast<std::size_t>(l) + 1].push_back(f);
                }
            }
        }
    }
    // Every slot has a neighbour one level right unless it is at level 0; a node the graph gave a
    // level it could not have reached still gets a place.
    for (std::size_t s = 0; s < m_slots.size(); ++s) {
        if (!queued[s])
            m_levels[static_cast<std::size_t>(m_slots[s].nLevel)].push_back(static_cast<int>(s));
    }
    m_position.assign(m_slots.size(), 0);
    for (const auto &level : m_levels) {
        for (std::size_t i = 0; i < level.size(); ++i)
            m_position[static_cast<std::size_t>(level[i])] = static_cast<int>(i);
    }
}

int CLayering::AddLane(int nLevel, int nNeighbour, bool bNeighbourLeft)
{
    CSlot slot;
    slot.nLevel = nLevel;
    (bNeighbourLeft ? slot.left : slot.right).push_back(nNeighbour);
    const int nLane = static_cast<int>(m_slots.size());
    m_slots.push_back(slot);
    CSlot &neighbour = m_slots[static_cast<std::size_t>(nNeighbour)];
    (bNeighbourLeft ? neighbour.right : neighbour.left).push_back(nLane);
    return nLane;
}

long CLayering::CrossingsBetween(int nLevel) const
{
    // Wires between level nLevel and the one left of it, as pairs of positions; two cross when
    // their ends are in opposite order.
    std::vector<std::pair<int, int>> wires;
    for (const int s : m_levels[static_cast<std::size_t>(nLevel)]) {
        for (const int f : m_slots[static_cast<std::size_t>(s)].left) {
            if (m_slots[static_cast<std::size_t>(f)].nLevel != nLevel + 1)
                continue; // a wire through a pair, from half to half
            wires.emplace_back(m_position[static_cast<std::size_t>(s)], m_position[static_cast<std::size_t>(f)]);
        }
    }
    std::sort(wires.begin(), wires.end());
    long nCrossings = 0;
    for (std::size_t i = 0; i < wires.size(); ++i) {
        for (std::size_t j = i + 1; j < wires.size(); ++j) {
            if (wires[j].first > wires[i].first && wires[j].second < wires[i].second)
                ++nCrossings;
        }
    }
    return nCrossings;
}

long CLayering::Crossings() const
{
    long nCrossings = 0;
    for (int l = 0; l + 1 < LevelCount(); ++l)
        nCrossings += CrossingsBetween(l);
    return nCrossings;
}

void CLayering::SortLevel(int nLevel, bool byRight)
{
    std::vector<int> &level = m_levels[static_cast<std::size_t>(nLevel)];
    std::vector<double> key(level.size());
    for (std::size_t i = 0; i < level.size(); ++i) {
        const CSlot &slot = m_slots[static_cast<std::size_t>(level[i])];
        const std::vector<int> &near = byRight ? slot.right : slot.left;
        if (near.empty()) {
            key[i] = static_cast<double>(i);
            continue;
        }
        double sum = 0;
        for (const int n : near)
            sum += m_position[static_cast<std::size_t>(n)];
        key[i] = sum / static_cast<double>(near.size());
    }
    std::vector<std::size_t> order(level.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key[a] < key[b]; });
    std::vector<int> sorted;
    sorted.reserve(level.size());
    for (const std::size_t i : order)
        sorted.push_back(level[i]);
    level = std::move(sorted);
    for (std::size_t i = 0; i < level.size(); ++i)
        m_position[static_cast<std::size_t>(level[i])] = static_cast<int>(i);
}

void CLayering::ReduceCrossings(int nSweeps)
{
    long nBest = Crossings();
    std::vector<std::vector<int>> best = m_levels;
    for (int sweep = 0; sweep < nSweeps && nBest > 0; ++sweep) {
        // Leftwards, each level by the blocks it feeds; then rightwards by the blocks feeding it.
        for (int l = 1; l < LevelCount(); ++l)
            SortLevel(l, true);
        for (int l = LevelCount() - 2; l >= 0; --l)
            SortLevel(l, false);
        const long nNow = Crossings();
        if (nNow < nBest) {
            nBest = nNow;
            best = m_levels;
        }
    }
    m_levels = std::move(best);
    for (const auto &level : m_levels) {
        for (std::size_t i = 0; i < level.size(); ++i)
            m_position[static_cast<std::size_t>(level[i])] = static_cast<int>(i);
    }
}

void CLayering::AssignRows(bool bDense)
{
    std::vector<int> claim(m_slots.size(), -1);
    std::vector<char> claimed(m_slots.size(), 0);
    std::set<int> kept; // rows of the level being placed kept for the halves of the level right of it
    for (int l = 0; l < LevelCount(); ++l) {
        int nNext = 0;
        std::set<int> keptNext;
        for (const int s : m_levels[static_cast<std::size_t>(l)]) {
            CSlot &slot = m_slots[static_cast<std::size_t>(s)];
            slot.nRow = std::max(nNext, claim[static_cast<std::size_t>(s)]);
            while (bDense && kept.count(slot.nRow) != 0)
                ++slot.nRow;
            for (int k = 0; k < slot.nKeptLeft; ++k)
                keptNext.insert(slot.nRow + k);
            // This slot's sources not yet given a row start level with it, in their own order.
            std::vector<int> sources;
            for (const int f : slot.left) {
                if (!claimed[static_cast<std::size_t>(f)] && m_slots[static_cast<std::size_t>(f)].nLevel == l + 1) {
                    claimed[static_cast<std::size_t>(f)] = 1;
                    sources.push_back(f);
                }
            }
            std::sort(sources.begin(), sources.end(), [&](int a, int b) {
                return m_position[static_cast<std::size_t>(a)] < m_position[static_cast<std::size_t>(b)];
            });
            for (std::size_t k = 0; k < sources.size(); ++k)
                claim[static_cast<std::size_t>(sources[k])] = slot.nRow + slot.nKeptLeft + static_cast<int>(k);
            nNext = bDense ? slot.nRow + 1
                           : slot.nRow + std::max<int>(1, slot.nKeptLeft + static_cast<int>(sources.size()));
        }
        kept = std::move(keptNext);
    }
}

namespace {

// Least-squares positions for a column's slots in their order, each at least one row below the
// one before: the weighted means of runs of wanted rows pooled wherever the order would be broken
// (pool-adjacent-violators on the wanted rows less each slot's index).
std::vector<int> RowsInOrder(const std::vector<double> &want, const std::vector<double> &weight)
{
    struct CPool
    {
        double sum = 0;
        double weight = 0;
        std::size_t count = 0;
        double Mean() const { return sum / weight; }
    };
    std::vector<CPool> pools;
    for (std::size_t i = 0; i < want.size(); ++i) {
        pools.push_back({(want[i] - static_cast<double>(i)) * weight[i], weight[i], 1});
        while (pools.size() > 1 && pools[pools.size() - 2].Mean() >= pools.back().Mean()) {
            CPool &below = pools[pools.size() - 2];
            below.sum += pools.back().sum;
            below.weight += pools.back().weight;
            below.count += pools.back().count;
            pools.pop_back();
        }
    }
    std::vector<int> rows;
    rows.reserve(want.size());
    for (const CPool &pool : pools) {
        const int y = static_cast<int>(std::lround(pool.Mean()));
        for (std::size_t k = 0; k < pool.count; ++k)
            rows.push_back(y + static_cast<int>(rows.size()));
    }
    return rows;
}

} // namespace

void CLayering::AssignCloseRows()
{
    // A lane pulls hard on the slots of its run, so that a wire that skips columns keeps one row.
    constexpr double kLanePull = 8.0;
    std::vector<double> row(m_slots.size(), 0.0);
    for (const auto &level : m_levels) {
        for (std::size_t i = 0; i < level.size(); ++i)
            row[static_cast<std::size_t>(level[i])] = static_cast<double>(i);
    }
    // Where a slot wants to be, seen from its neighbours on one side: level with the first input
    // it feeds, and each further source of a block a row lower.
    const auto place = [&](int nLevel, bool byRight, const std::set<int> &kept) {
        const std::vector<int> &level = m_levels[static_cast<std::size_t>(nLevel)];
        std::vector<double> want(level.size());
        std::vector<double> weight(level.size());
        for (std::size_t i = 0; i < level.size(); ++i) {
            const CSlot &slot = m_slots[static_cast<std::size_t>(level[i])];
            double sum = 0;
            double total = 0;
            for (const int n : byRight ? slot.right : slot.left) {
                const CSlot &near = m_slots[static_cast<std::size_t>(n)];
                const std::vector<int> &inputs = byRight ? near.left : slot.left;
                const int nFed = byRight ? level[i] : n;
                const auto at = std::find(inputs.begin(), inputs.end(), nFed);
                const double offset = static_cast<double>(at - inputs.begin()) +
                                      (byRight ? near.nKeptLeft : slot.nKeptLeft);
                // A lane follows its source and the rest of its own run; the blocks it feeds
                // pull it no more than any wire does.
                const bool bRun = byRight ? near.nNode < 0 : slot.nNode < 0 || near.nNode < 0;
                const double pull = bRun ? kLanePull : 1.0;
                sum += pull * (row[static_cast<std::size_t>(n)] + (byRight ? offset : -offset));
                total += pull;
            }
            // A slot joined to nothing on this side stays where it is, lightly held.
            want[i] = total > 0 ? sum / total : row[static_cast<std::size_t>(level[i])];
            weight[i] = total > 0 ? total : 0.25;
        }
        std::vector<int> rows = RowsInOrder(want, weight);
        int nPrev = INT_MIN;
        for (std::size_t i = 0; i < level.size(); ++i) {
            int r = nPrev == INT_MIN ? rows[i] : std::max(rows[i], nPrev + 1);
            while (kept.count(r) != 0)
                ++r;
            nPrev = r;
            row[static_cast<std::size_t>(level[i])] = r;
        }
    };
    const auto keptLeftOf = [&](int nLevel) {
        std::set<int> kept;
        for (const int s : m_levels[static_cast<std::size_t>(nLevel)]) {
            const CSlot &slot = m_slots[static_cast<std::size_t>(s)];
            for (int k = 0; k < slot.nKeptLeft; ++k)
                kept.insert(static_cast<int>(row[static_cast<std::size_t>(s)]) + k);
        }
        return kept;
    };
    const std::set<int> none;
    for (int l = 1; l < LevelCount(); ++l)
        place(l, true, keptLeftOf(l - 1));
    for (int l = LevelCount() - 2; l >= 0; --l)
        place(l, false, none);
    for (int l = 1; l < LevelCount(); ++l)
        place(l, true, keptLeftOf(l - 1));
    // A lane the order pushed off its run's row goes back where its neighbours leave room.
    for (int l = LevelCount() - 2; l >= 0; --l) {
        const std::vector<int> &level = m_levels[static_cast<std::size_t>(l)];
        const std::set<int> kept = l > 0 ? keptLeftOf(l - 1) : none;
        for (std::size_t i = 0; i < level.size(); ++i) {
            const CSlot &slot = m_slots[static_cast<std::size_t>(level[i])];
            if (slot.nNode >= 0 || slot.left.empty())
                continue;
            const double r = row[static_cast<std::size_t>(slot.left.front())];
            if (kept.count(static_cast<int>(r)) == 0 && (i == 0 || row[static_cast<std::size_t>(level[i - 1])] < r) &&
                (i + 1 == level.size() || row[static_cast<std::size_t>(level[i + 1])] > r))
                row[static_cast<std::size_t>(level[i])] = r;
        }
    }
    int nTop = INT_MAX;
    for (const double r : row)
        nTop = std::min(nTop, static_cast<int>(r));
    for (std::size_t s = 0; s < m_slots.size(); ++s)
        m_slots[s].nRow = static_cast<int>(row[s]) - (m_slots.empty() ? 0 : nTop);
}

int CLayering::RowOf(int nNode) const
{
    if (nNode < 0 || nNode >= static_cast<int>(m_slotOfNode.size()) || m_slotOfNode[static_cast<std::size_t>(nNode)] < 0)
        return -1;
    return m_slots[static_cast<std::size_t>(m_slotOfNode[static_cast<std::size_t>(nNode)])].nRow;
}

int CLayering::RowCount() const
{
    int nRows = 0;
    for (const CSlot &slot : m_slots)
        nRows = std::max(nRows, slot.nRow + 1);
    return nRows;
}

} // namespace layout
