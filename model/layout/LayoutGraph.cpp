/*
 * Holds nodes and wires as a directed graph and picks the wires that run back, so that the rest
 * form no loop. AddEdge fills the edge list along with the target and source lists; BreakLoops
 * then flags edges as back and has Rebuild refill those lists with the forward edges alone, the
 * others going to m_back. Edges and pins have to be in place before BreakLoops, since a later
 * AddEdge or PinRight does not run it again.
 */
#include "model/layout/LayoutGraph.h"

#include <algorithm>
#include <utility>

namespace layout {

CGraph::CGraph(int nNodes)
    : m_nNodes(std::max(nNodes, 0)), m_pinned(static_cast<std::size_t>(m_nNodes), 0),
      m_keptLeft(static_cast<std::size_t>(m_nNodes), 0),
      m_targets(static_cast<std::size_t>(m_nNodes)), m_sources(static_cast<std::size_t>(m_nNodes))
{
}

void CGraph::AddEdge(int nFrom, int nTo, bool bClearBack, bool bThroughPair)
{
    if (nFrom == nTo || nFrom < 0 || nTo < 0 || nFrom >= m_nNodes || nTo >= m_nNodes)
        return;
    // Recorded before the search for a repeat, so a direct wire counts even when a wire through a
    // pair already joined the same two nodes.
    if (!bThroughPair)
        m_direct.insert({nFrom, nTo});
    for (CEdge &edge : m_edges) {
        if (edge.nFrom == nFrom && edge.nTo == nTo) {
            // Two wires between the same blocks run back clear only when both do.
            edge.bClearBack = edge.bClearBack && bClearBack;
            return;
        }
    }
    m_edges.push_back({nFrom, nTo, bClearBack});
    m_targets[static_cast<std::size_t>(nFrom)].push_back(nTo);
    m_sources[static_cast<std::size_t>(nTo)].push_back(nFrom);
}

void CGraph::PinRight(int nNode)
{
    if (nNode >= 0 && nNode < m_nNodes)
        m_pinned[static_cast<std::size_t>(nNode)] = 1;
}

void CGraph::KeepCellsLeft(int nNode, int nCells)
{
    if (nNode >= 0 && nNode < m_nNodes)
        m_keptLeft[static_cast<std::size_t>(nNode)] = std::max(nCells, 0);
}

// The flags go by position in m_edges, which itself stays whole, so BreakLoops can call this again
// with other flags.
void CGraph::Rebuild(const std::vector<char> &back)
{
    for (auto &list : m_targets)
        list.clear();
    for (auto &list : m_sources)
        list.clear();
    m_back.clear();
    for (std::size_t e = 0; e < m_edges.size(); ++e) {
        const CEdge &edge = m_edges[e];
        if (back[e]) {
            m_back.push_back(edge);
            continue;
        }
        m_targets[static_cast<std::size_t>(edge.nFrom)].push_back(edge.nTo);
        m_sources[static_cast<std::size_t>(edge.nTo)].push_back(edge.nFrom);
    }
}

// Searches depth-first along m_targets, so after Rebuild only forward edges count; a node reaches
// itself without any edge.
bool CGraph::Reaches(int nFrom, int nTo) const
{
    std::vector<char> seen(static_cast<std::size_t>(m_nNodes), 0);
    std::vector<int> stack{nFrom};
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        if (n == nTo)
            return true;
        // A node can be pushed by several sources before it is popped; skipping repeats also ends
        // the search when the graph has a loop.
        if (seen[static_cast<std::size_t>(n)])
            continue;
        seen[static_cast<std::size_t>(n)] = 1;
        for (const int t : m_targets[static_cast<std::size_t>(n)])
            stack.push_back(t);
    }
    return false;
}

// With only the wires 0 to 1 and 1 to 0 and no pins, the walk starts at 0, goes against the second
// wire to 1, and there meets the first wire coming from 0, still on the walk: 0 to 1 runs back.
void CGraph::BreakLoops()
{
    const std::size_t nEdges = m_edges.size();
    std::vector<char> back(nEdges, 0);
    // The pinned blocks' outputs run back; the walk goes against the other wires.
    std::vector<std::vector<int>> incoming(static_cast<std::size_t>(m_nNodes));
    std::vector<int> outCount(static_cast<std::size_t>(m_nNodes), 0);
    for (std::size_t e = 0; e < nEdges; ++e) {
        if (m_pinned[static_cast<std::size_t>(m_edges[e].nFrom)]) {
            back[e] = 1;
            continue;
        }
        incoming[static_cast<std::size_t>(m_edges[e].nTo)].push_back(static_cast<int>(e));
        ++outCount[static_cast<std::size_t>(m_edges[e].nFrom)];
    }
    enum : char { kNew, kOnWalk, kDone };
    std::vector<char> state(static_cast<std::size_t>(m_nNodes), kNew);
    const auto walkFrom = [&](int nStart) {
        if (state[static_cast<std::size_t>(nStart)] != kNew)
            return;
        // Each frame: the node and the next of its incoming edges to follow.
        std::vector<std::pair<int, std::size_t>> stack{{nStart, 0}};
        state[static_cast<std::size_t>(nStart)] = kOnWalk;
        while (!stack.empty()) {
            auto &[n, next] = stack.back();
            const std::vector<int> &in = incoming[static_cast<std::size_t>(n)];
            if (next >= in.size()) {
                state[static_cast<std::size_t>(n)] = kDone;
                stack.pop_back();
                continue;
            }
            // The position advances before emplace_back below, which may move the frames and leave
            // n and next dangling.
            const int e = in[next++];
            const int nSource = m_edges[static_cast<std::size_t>(e)].nFrom;
            // A source still on the walk closes a loop; one already done closes none, so its edge
            // stays forward.
            if (state[static_cast<std::size_t>(nSource)] == kOnWalk)
                back[static_cast<std::size_t>(e)] = 1;
            else if (state[static_cast<std::size_t>(nSource)] == kNew) {
                state[static_cast<std::size_t>(nSource)] = kOnWalk;
                stack.emplace_back(nSource, 0);
            }
        }
    };
    for (int n = 0; n < m_nNodes; ++n) {
        if (m_pinned[static_cast<std::size_t>(n)])
            walkFrom(n);
    }
    for (int n = 0; n < m_nNodes; ++n) {
        if (outCount[static_cast<std::size_t>(n)] == 0)
            walkFrom(n);
    }
    // Nodes still new here lead to no pinned node and no node without outputs, such as two that
    // feed only each other.
    for (int n = 0; n < m_nNodes; ++n)
        walkFrom(n);
    Rebuild(back);

    // A wire back into a middle input passes the tips above or below it; when the loop's other
    // wire between the same two blocks reaches a clear input, that one runs back instead, unless
    // that closes a loop elsewhere.
    for (std::size_t e = 0; e < nEdges; ++e) {
        const CEdge &edge = m_edges[e];
        // Edges out of a pinned node stay back, so a swap never gives that node a forward target.
        if (!back[e] || edge.bClearBack || m_pinned[static_cast<std::size_t>(edge.nFrom)])
            continue;
        for (std::size_t f = 0; f < nEdges; ++f) {
            const CEdge &other = m_edges[f];
            if (back[f] || other.nFrom != edge.nTo || other.nTo != edge.nFrom || !other.bClearBack)
                continue;
            back[e] = 0;
            back[f] = 1;
            Rebuild(back);
            // The forward edges had no loop before the swap, so a new one must pass through the
            // edge just turned forward.
            if (Reaches(edge.nTo, edge.nFrom)) {
                back[e] = 1;
                back[f] = 0;
                Rebuild(back);
            }
            break;
        }
    }
}

} // namespace layout
