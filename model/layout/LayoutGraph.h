#pragma once
// The program as the layout sees it: a directed graph of the blocks that take cells, a wire from
// the block that drives it to the block it feeds. Loops are broken here: a wire that closes one
// becomes a wire back, drawn from right to left, and the rest runs left to right.
#include <set>
#include <utility>
#include <vector>

namespace layout {

struct CEdge
{
    int nFrom = 0;
    int nTo = 0;
    // The wire reaches its input along the block's edge (the input is the top-most or the
    // bottom-most one): as a wire back it runs clear of the block's other input tips.
    bool bClearBack = true;
};

class CGraph
{
public:
    explicit CGraph(int nNodes);

    int NodeCount() const { return m_nNodes; }
    // A wire from node nFrom to node nTo; a block feeding itself and a second wire between the
    // same two blocks add nothing to the placement.
    // bThroughPair: the wire runs through a junction pair, its halves beside the two blocks, so
    // it needs no lane through the columns between them.
    void AddEdge(int nFrom, int nTo, bool bClearBack = true, bool bThroughPair = false);
    // Whether a wire between the two blocks, either way, runs across the columns between them.
    bool NeedsLane(int nFrom, int nTo) const
    {
        return m_direct.count({nFrom, nTo}) != 0 || m_direct.count({nTo, nFrom}) != 0;
    }
    // A block that stands at the right end of its part whatever it drives (message, PWM, shift and
    // link blocks): its own outputs run back.
    void PinRight(int nNode);
    bool IsPinnedRight(int nNode) const { return m_pinned[static_cast<std::size_t>(nNode)] != 0; }
    // Cells left of a block, from its row down, kept for the exit halves of junction pairs that
    // feed it: its sources start below them.
    void KeepCellsLeft(int nNode, int nCells);
    int CellsKeptLeft(int nNode) const { return m_keptLeft[static_cast<std::size_t>(nNode)]; }

    // Chooses the wires back: a depth-first walk against the wires, from the pinned blocks and
    // the blocks that drive nothing in node order, then from the first block not reached (a ring
    // that drives nothing else); a wire into a block still on the walk closes a loop. Where that
    // wire would run back into a middle input while the loop's other wire runs into a clear one,
    // the other wire runs back instead.
    void BreakLoops();

    const std::vector<CEdge> &Edges() const { return m_edges; }
    // After BreakLoops: the edges that run left to right, and those that run back.
    const std::vector<int> &Targets(int nNode) const { return m_targets[static_cast<std::size_t>(nNode)]; }
    const std::vector<int> &Sources(int nNode) const { return m_sources[static_cast<std::size_t>(nNode)]; }
    const std::vector<CEdge> &WiresBack() const { return m_back; }
    // Whether nTo can be reached from nFrom along the forward edges.
    bool Reaches(int nFrom, int nTo) const;

private:
    void Rebuild(const std::vector<char> &back);

    int m_nNodes = 0;
    std::vector<CEdge> m_edges;
    std::vector<char> m_pinned;
    std::vector<int> m_keptLeft;
    std::vector<std::vector<int>> m_targets;
    std::vector<std::vector<int>> m_sources;
    std::vector<CEdge> m_back;
    std::set<std::pair<int, int>> m_direct; // edges with a wire of their own, not through a pair
};

} // namespace layout
