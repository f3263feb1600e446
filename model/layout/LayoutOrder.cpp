#include "model/layout/LayoutOrder.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <unordered_map>

namespace layout {

CLayering::CLayering(const CGraph &graph, const std::vector<int> &levels, const std::vector<int> &nodes)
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
    // Each wire: from its target leftwards, one placeholder per level it skips, then its source.
    for (const int t : nodes) {
        const int nTarget = m_slotOfNode[static_cast<std::size_t>(t)];
        for (const int s : graph.Sources(t)) {
            const int nSource = m_slotOfNode[static_cast<std::size_t>(s)];
            if (nSource < 0)
                continue;
            int nPrev = nTarget;
            // A wire through a junction pair runs from half to half beside its blocks: no lane.
            const int nSkipTo = graph.NeedsLane(s, t) ? m_slots[static_cast<std::size_t>(nSource)].nLevel
                                                      : m_slots[static_cast<std::size_t>(nTarget)].nLevel + 1;
            for (int l = m_slots[static_cast<std::size_t>(nTarget)].nLevel + 1; l < nSkipTo; ++l) {
                CSlot lane;
                lane.nLevel = l;
                lane.right.push_back(nPrev);
                const int nLane = static_cast<int>(m_slots.size());
                m_slots.push_back(lane);
                m_slots[static_cast<std::size_t>(nPrev)].left.push_back(nLane);
                nPrev = nLane;
            }
            m_slots[static_cast<std::size_t>(nPrev)].left.push_back(nSource);
            m_slots[static_cast<std::size_t>(nSource)].right.push_back(nPrev);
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
