#pragma once
// Order within the columns: each level's blocks top to bottom, with a placeholder in every column
// a wire skips, so that the wire's lane through those columns is counted and kept free. The first
// order follows the wires back from the right end, each block's sources in the order of its
// inputs; sweeps that sort each level by the mean position of its neighbours then keep whichever
// order crosses the fewest wires. Rows follow from the order: a block stands level with the
// first block it feeds where that is free, as a tree is drawn, else on the next free row.
#include "model/layout/LayoutGraph.h"

#include <vector>

namespace layout {

// How the rows of a layering are drawn.
enum class ERows
{
    Tree,  // a block keeps a row of its level for each of its sources
    Dense, // the next block of a level on the row below
    Close  // each slot as near the slots it joins as the order lets it, lanes shared
};

class CLayering
{
public:
    // A slot of a level: a block, or a placeholder for a wire that passes the level.
    struct CSlot
    {
        int nNode = -1;            // the block, -1 for a placeholder
        int nLevel = 0;            // 0 at the right end
        std::vector<int> left;     // slots one level left that feed this one, in input order
        std::vector<int> right;    // slots one level right that this one feeds
        int nRow = 0;
        int nKeptLeft = 0;         // cells left of it kept for junction halves
    };

    // The slots of the given nodes (one part of the program, in node order) and of the wires
    // between them, in their first order: a lane for each wire that skips levels, or, where
    // bShareLanes, one for all the wires of a source that do (they run level with it, from the
    // source to the gap before each block they feed).
    CLayering(const CGraph &graph, const std::vector<int> &levels, const std::vector<int> &nodes,
              bool bShareLanes = false);

    // Sorting sweeps that keep the order with the fewest crossings.
    void ReduceCrossings(int nSweeps = 4);
    // Rows from the order, right to left. As a tree is drawn, a block keeps a row of its own level
    // for each of its sources, so that they stand level with it and below it; dense, the next
    // block of its level stands on the row below it, which takes fewer rows where many blocks
    // read several wires. Either way the cells kept left of a block for its junction halves stay
    // free of the level left of it.
    void AssignRows(bool bDense = false);
    // Rows from the order, drawn close: each slot as near as its order lets it to the rows of
    // the slots it joins, a lane level with the wire it carries, sweeping from the right, then
    // from the left, then from the right again, so that a level no wider than its neighbours
    // takes no more rows than they do. The cells kept left of a block for its junction halves
    // stay free of the level left of it.
    void AssignCloseRows();

    int LevelCount() const { return static_cast<int>(m_levels.size()); }
    const std::vector<int> &Level(int nLevel) const { return m_levels[static_cast<std::size_t>(nLevel)]; }
    const CSlot &Slot(int nSlot) const { return m_slots[static_cast<std::size_t>(nSlot)]; }
    int SlotCount() const { return static_cast<int>(m_slots.size()); }
    // Row of a node given to the constructor, -1 for any other.
    int RowOf(int nNode) const;
    // Rows the layering takes, placeholders included.
    int RowCount() const;
    // Wires that cross between neighbouring levels in the current order.
    long Crossings() const;

private:
    // A placeholder in level nLevel joined to slot nNeighbour, on its left or its right side.
    int AddLane(int nLevel, int nNeighbour, bool bNeighbourLeft);
    long CrossingsBetween(int nLevel) const;
    void SortLevel(int nLevel, bool byRight);

    std::vector<CSlot> m_slots;
    std::vector<std::vector<int>> m_levels;
    std::vector<int> m_position; // of each slot within its level
    std::vector<int> m_slotOfNode;
};

} // namespace layout
