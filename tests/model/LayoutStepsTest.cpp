// The steps of the automatic layout on small graphs, without a diagram: loops, levels, the order
// within the columns, the packing of parts onto the pages and the clusters a big program is cut
// into.
#include "model/layout/LayoutClusters.h"
#include "model/layout/LayoutGraph.h"
#include "model/layout/LayoutLevels.h"
#include "model/layout/LayoutOrder.h"
#include "model/layout/LayoutPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using layout::CCell;
using layout::CGraph;
using layout::CLayering;
using layout::CPiece;

std::vector<std::pair<int, int>> BackPairs(const CGraph &graph)
{
    std::vector<std::pair<int, int>> pairs;
    for (const layout::CEdge &edge : graph.WiresBack())
        pairs.emplace_back(edge.nFrom, edge.nTo);
    return pairs;
}

bool Acyclic(const CGraph &graph)
{
    for (int n = 0; n < graph.NodeCount(); ++n) {
        for (const int t : graph.Targets(n)) {
            if (graph.Reaches(t, n))
                return false;
        }
    }
    return true;
}

// The self-holding latch: I0 and Q (into the OR's middle input) feed the OR B, which feeds Q; Q
// also feeds a second output R. The walk from R meets the loop at Q > B, whose input is a middle
// one; B > Q into Q's single input runs back instead, so Q stands left of its gate.
TEST(LayoutGraph, TheLatchsWireBackIsTheOneIntoAClearInput)
{
    enum { I0, B, Q, R };
    CGraph graph(4);
    graph.AddEdge(I0, B);
    graph.AddEdge(Q, B, false);
    graph.AddEdge(B, Q);
    graph.AddEdge(Q, R);
    graph.BreakLoops();
    EXPECT_EQ(BackPairs(graph), (std::vector<std::pair<int, int>>{{B, Q}}));
    EXPECT_TRUE(Acyclic(graph));
    const std::vector<int> levels = layout::AssignLevels(graph);
    EXPECT_GT(levels[Q], levels[B]) << "Q left of B";
    EXPECT_GT(levels[I0], levels[B]);
    EXPECT_GT(levels[Q], levels[R]);
}

// A ring that drives nothing else, and a message block that drives a gate: each gets one wire
// back, and the message block stays at the right end.
TEST(LayoutGraph, RingsAndPinnedBlocksLeaveAnAcyclicGraph)
{
    CGraph graph(5);
    graph.AddEdge(0, 1);
    graph.AddEdge(1, 2);
    graph.AddEdge(2, 0);
    graph.PinRight(3);
    graph.AddEdge(3, 4);
    graph.AddEdge(4, 3);
    graph.AddEdge(4, 4); // a block on its own input adds nothing
    graph.AddEdge(0, 1); // nor does a second wire between the same blocks
    graph.BreakLoops();
    EXPECT_TRUE(Acyclic(graph));
    EXPECT_EQ(graph.Edges().size(), 5u);
    EXPECT_EQ(graph.WiresBack().size(), 2u);
    EXPECT_EQ(layout::AssignLevels(graph)[3], 0);
    EXPECT_EQ(layout::AssignLevels(graph)[4], 1);
}

// Levels from the right: the blocks that drive nothing at 0, each source just left of the left-most
// block it feeds, so that an input feeding only the last gate of a chain stands next to it.
TEST(LayoutLevels, SourcesStandJustLeftOfTheirLeftMostTarget)
{
    enum { A, B, C, X, Lone, Q2 };
    CGraph graph(6);
    graph.AddEdge(A, B);
    graph.AddEdge(B, C);
    graph.AddEdge(A, C);
    graph.AddEdge(X, C);
    graph.AddEdge(A, Q2);
    graph.BreakLoops();
    const std::vector<int> levels = layout::AssignLevels(graph);
    EXPECT_EQ(levels, (std::vector<int>{2, 1, 0, 1, 0, 0}));
}

// A long chain is walked without deep recursion: a walk that recursed for each block would run out
// of stack long before this one ends.
TEST(LayoutLevels, AChainOfThousandsOfBlocks)
{
    constexpr int kBlocks = 50000;
    CGraph graph(kBlocks);
    for (int n = 0; n + 1 < kBlocks; ++n)
        graph.AddEdge(n, n + 1);
    graph.BreakLoops();
    const std::vector<int> levels = layout::AssignLevels(graph);
    EXPECT_EQ(levels.front(), kBlocks - 1);
    EXPECT_EQ(levels.back(), 0);
}

std::vector<int> AllNodes(const CGraph &graph)
{
    std::vector<int> nodes(static_cast<std::size_t>(graph.NodeCount()));
    for (int n = 0; n < graph.NodeCount(); ++n)
        nodes[static_cast<std::size_t>(n)] = n;
    return nodes;
}

// S1 feeds the first and the third gate, S2 the second: in the order the wires give, S1's wire to
// the third gate crosses S2's. The sweeps find the order without a crossing.
TEST(LayoutOrder, SweepsRemoveTheCrossingsTheFirstOrderHas)
{
    enum { T1, T2, T3, M1, M2, M3, S1, S2 };
    CGraph graph(8);
    graph.AddEdge(M1, T1);
    graph.AddEdge(M2, T2);
    graph.AddEdge(M3, T3);
    graph.AddEdge(S1, M1);
    graph.AddEdge(S2, M2);
    graph.AddEdge(S1, M3);
    graph.BreakLoops();
    const std::vector<int> levels = layout::AssignLevels(graph);
    CLayering layering(graph, levels, AllNodes(graph));
    EXPECT_GT(layering.Crossings(), 0);
    layering.ReduceCrossings();
    EXPECT_EQ(layering.Crossings(), 0);
    // Every block keeps its level.
    for (int l = 0; l < layering.LevelCount(); ++l) {
        for (const int s : layering.Level(l))
            EXPECT_EQ(layering.Slot(s).nLevel, l);
    }
}

// A wire that skips a level has a placeholder there: a lane through the column it skips, on a
// row of its own, off the cell of the block in that column.
TEST(LayoutOrder, AWireThatSkipsAColumnKeepsItsLaneFree)
{
    enum { Q, G, I1 };
    CGraph graph(3);
    graph.AddEdge(G, Q);
    graph.AddEdge(I1, G);
    graph.AddEdge(I1, Q); // skips G's column
    graph.BreakLoops();
    const std::vector<int> levels = layout::AssignLevels(graph);
    ASSERT_EQ(levels[I1], 2);
    CLayering layering(graph, levels, AllNodes(graph));
    layering.ReduceCrossings();
    layering.AssignRows();
    int nLanes = 0;
    for (int s = 0; s < layering.SlotCount(); ++s) {
        const CLayering::CSlot &slot = layering.Slot(s);
        if (slot.nNode >= 0)
            continue;
        ++nLanes;
        EXPECT_EQ(slot.nLevel, 1);
        EXPECT_NE(slot.nRow, layering.RowOf(G)) << "the lane is not the gate's cell";
    }
    EXPECT_EQ(nLanes, 1);
    EXPECT_EQ(layering.RowCount(), 2);
}

// A wire through a junction pair runs from half to half beside its blocks, not across the
// columns between them: it keeps no lane, unless a wire of its own joins the same two blocks.
TEST(LayoutOrder, AWireThroughAJunctionPairKeepsNoLane)
{
    enum { Q, G, I1 };
    struct Case
    {
        bool bAlsoDirect;
        int nLanes;
        int nRows;
    };
    for (const Case c : {Case{false, 0, 1}, Case{true, 1, 2}}) {
        SCOPED_TRACE(c.bAlsoDirect);
        CGraph graph(3);
        graph.AddEdge(G, Q);
        graph.AddEdge(I1, G);
        graph.AddEdge(I1, Q, true, true);
        if (c.bAlsoDirect)
            graph.AddEdge(I1, Q);
        graph.BreakLoops();
        const std::vector<int> levels = layout::AssignLevels(graph);
        ASSERT_EQ(levels[I1], 2);
        CLayering layering(graph, levels, AllNodes(graph));
        layering.ReduceCrossings();
        layering.AssignRows();
        int nLanes = 0;
        for (int s = 0; s < layering.SlotCount(); ++s)
            nLanes += layering.Slot(s).nNode < 0 ? 1 : 0;
        EXPECT_EQ(nLanes, c.nLanes);
        EXPECT_EQ(layering.RowCount(), c.nRows);
        EXPECT_EQ(layering.Crossings(), 0);
    }
}

// Cells kept left of a block for the exit halves that feed it: its sources start below them.
TEST(LayoutOrder, CellsKeptForJunctionHalvesPushTheSourcesDown)
{
    enum { B, Q, I1 };
    CGraph graph(3);
    graph.AddEdge(I1, B);
    graph.KeepCellsLeft(B, 1);
    graph.BreakLoops();
    CLayering layering(graph, layout::AssignLevels(graph), AllNodes(graph));
    layering.AssignRows();
    EXPECT_EQ(layering.RowOf(B), 0);
    EXPECT_EQ(layering.RowOf(I1), 1);
    EXPECT_EQ(layering.RowOf(Q), 2);
}

// Rows as a tree is drawn: a block's sources start level with it and take a row each; the next
// block of its column starts below them.
TEST(LayoutOrder, ABlocksSourcesStartLevelWithIt)
{
    enum { B, Q, I1, I2, I3 };
    CGraph graph(5);
    graph.AddEdge(I1, B);
    graph.AddEdge(I2, B);
    graph.AddEdge(I3, B);
    graph.BreakLoops();
    CLayering layering(graph, layout::AssignLevels(graph), AllNodes(graph));
    layering.ReduceCrossings();
    layering.AssignRows();
    EXPECT_EQ(layering.RowOf(B), 0);
    EXPECT_EQ(layering.RowOf(Q), 3);
    EXPECT_EQ(layering.RowOf(I1), 0);
    EXPECT_EQ(layering.RowOf(I2), 1);
    EXPECT_EQ(layering.RowOf(I3), 2);
    EXPECT_EQ(layering.RowCount(), 4);
}

// Dense rows: the next block of a column stands on the row below, not below the rows its
// neighbour's sources take. B1 reads three inputs and B2 one of them: as a tree B2 stands below
// all three, four rows in all; dense it stands on row 1 and the part takes three. A cell kept left
// of B2 for its junction half stays free of the inputs' column either way.
TEST(LayoutOrder, DenseRowsPutTheNextBlockOfAColumnOnTheRowBelow)
{
    enum { B1, B2, I1, I2, I3 };
    struct Case
    {
        bool bDense;
        int nKept;
        int nRowOfB2;
        int nRows;
    };
    for (const Case c : {Case{false, 0, 3, 4}, Case{true, 0, 1, 3}, Case{true, 1, 1, 4}}) {
        SCOPED_TRACE(testing::Message() << (c.bDense ? "dense" : "tree") << ", kept " << c.nKept);
        CGraph graph(5);
        for (const int i : {I1, I2, I3})
            graph.AddEdge(i, B1);
        graph.AddEdge(I1, B2);
        graph.KeepCellsLeft(B2, c.nKept);
        graph.BreakLoops();
        CLayering layering(graph, layout::AssignLevels(graph), AllNodes(graph));
        layering.ReduceCrossings();
        layering.AssignRows(c.bDense);
        EXPECT_EQ(layering.RowOf(B1), 0);
        EXPECT_EQ(layering.RowOf(B2), c.nRowOfB2);
        const std::set<int> inputRows{layering.RowOf(I1), layering.RowOf(I2), layering.RowOf(I3)};
        EXPECT_EQ(inputRows.size(), 3u) << "a row each";
        if (c.nKept > 0) {
            EXPECT_EQ(inputRows.count(layering.RowOf(B2)), 0u) << "the cell kept for B2's half";
        }
        EXPECT_EQ(layering.RowCount(), c.nRows);
    }
}

// A source whose wires skip columns to several blocks: each wire in a lane of its own makes the
// columns between as tall as the wires are many; shared, the source's wires run in one lane, level
// with it, which stops at the gap before the farthest block it feeds.
TEST(LayoutOrder, TheWiresOfOneSourceThatSkipColumnsShareOneLane)
{
    enum { T1, T2, T3, G2, S };
    struct Case
    {
        bool bShare;
        std::size_t nLanesLeft;  // in the level next to S
        std::size_t nLanesRight; // in the level of T3
    };
    for (const Case c : {Case{false, 3, 2}, Case{true, 1, 1}}) {
        SCOPED_TRACE(c.bShare ? "shared" : "a lane each");
        CGraph graph(5);
        graph.AddEdge(G2, T3);
        graph.AddEdge(T3, T1);
        graph.AddEdge(S, G2);
        graph.AddEdge(S, T1);
        graph.AddEdge(S, T2);
        graph.AddEdge(S, T3);
        graph.BreakLoops();
        const std::vector<int> levels = layout::AssignLevels(graph);
        ASSERT_EQ(levels[S], 3);
        ASSERT_EQ(levels[T3], 1);
        ASSERT_EQ(levels[T2], 0);
        CLayering layering(graph, levels, AllNodes(graph), c.bShare);
        const auto lanesIn = [&](int nLevel) {
            std::size_t n = 0;
            for (const int s : layering.Level(nLevel))
                n += layering.Slot(s).nNode < 0 ? 1 : 0;
            return n;
        };
        EXPECT_EQ(lanesIn(2), c.nLanesLeft);
        EXPECT_EQ(lanesIn(1), c.nLanesRight);
        // Every wire still joins its two blocks: each target's inputs lead back to S.
        for (const int t : {T1, T2, T3}) {
            int nSlot = -1;
            for (int k = 0; k < layering.SlotCount(); ++k)
                nSlot = layering.Slot(k).nNode == t ? k : nSlot;
            bool bFromS = false;
            for (int from : layering.Slot(nSlot).left) {
                while (layering.Slot(from).nNode < 0)
                    from = layering.Slot(from).left.front();
                bFromS = bFromS || layering.Slot(from).nNode == S;
            }
            EXPECT_TRUE(bFromS) << t;
        }
    }
}

// Close rows on a program of forty blocks with wires skipping up to four columns: each level's
// slots keep their order on rows of their own, every lane stands level with the slot it carries
// the wire to on its left, and the program takes fewer rows than drawn as a tree or dense (23 and
// 17 rows; close, 12).
TEST(LayoutOrder, CloseRowsDrawAProgramInFewerRowsWithItsLanesLevel)
{
    constexpr int kNodes = 40;
    CGraph graph(kNodes);
    std::mt19937 random(7);
    for (int n = 4; n < kNodes; ++n) {
        const int nFeeds = 1 + static_cast<int>(random() % 2);
        for (int k = 0; k < nFeeds; ++k)
            graph.AddEdge(n, std::max(0, n - 1 - static_cast<int>(random() % 12)));
    }
    graph.BreakLoops();
    const std::vector<int> levels = layout::AssignLevels(graph);
    const auto rowsOf = [&](layout::ERows rows) {
        CLayering layering(graph, levels, AllNodes(graph), rows == layout::ERows::Close);
        layering.ReduceCrossings();
        if (rows == layout::ERows::Close)
            layering.AssignCloseRows();
        else
            layering.AssignRows(rows == layout::ERows::Dense);
        return layering;
    };
    const CLayering close = rowsOf(layout::ERows::Close);
    for (int l = 0; l < close.LevelCount(); ++l) {
        int nPrev = -1;
        for (const int s : close.Level(l)) {
            EXPECT_GT(close.Slot(s).nRow, nPrev) << "level " << l;
            nPrev = close.Slot(s).nRow;
        }
    }
    int nLanes = 0;
    for (int s = 0; s < close.SlotCount(); ++s) {
        const CLayering::CSlot &slot = close.Slot(s);
        if (slot.nNode >= 0)
            continue;
        ++nLanes;
        EXPECT_EQ(slot.nRow, close.Slot(slot.left.front()).nRow) << "lane " << s;
    }
    EXPECT_GT(nLanes, 0);
    const int nTree = rowsOf(layout::ERows::Tree).RowCount();
    const int nDense = rowsOf(layout::ERows::Dense).RowCount();
    EXPECT_LT(close.RowCount(), nTree);
    EXPECT_LT(close.RowCount(), nDense);
}

TEST(LayoutPages, PartsAreTheBlocksJoinedByWires)
{
    // 51 NOT gates, each into a coil of its own.
    CGraph graph(102);
    for (int k = 0; k < 51; ++k)
        graph.AddEdge(2 * k, 2 * k + 1);
    const auto parts = layout::Parts(graph);
    ASSERT_EQ(parts.size(), 51u);
    EXPECT_EQ(parts[50], (std::vector<int>{100, 101}));
}

// Parts side by side in shelves, each shelf moved right so that its last part ends in the last
// column: one input and one output take the last two columns; 51 such pairs take 13 shelves of
// four, the last one with three.
TEST(LayoutPages, ShelvesFillThePageWidthAndEndInItsLastColumn)
{
    struct Case
    {
        int nParts;
        std::size_t nShelves;
    };
    for (const Case c : {Case{1, 1}, Case{4, 1}, Case{5, 2}, Case{51, 13}}) {
        SCOPED_TRACE(c.nParts);
        std::vector<CPiece> pieces;
        for (int k = 0; k < c.nParts; ++k)
            pieces.push_back(CPiece{2, 1, {CCell{2 * k, 0, 0}, CCell{2 * k + 1, 1, 0}}, false});
        const layout::CPacked packed = layout::PackShelves(pieces, 8);
        ASSERT_EQ(packed.bands.size(), c.nShelves);
        std::set<std::pair<int, int>> cells;
        for (const CCell &cell : packed.cells) {
            EXPECT_TRUE(cells.insert({cell.nColumn, cell.nRow}).second) << "one block a cell";
            EXPECT_GE(cell.nColumn, 0);
            EXPECT_LT(cell.nColumn, 8);
        }
        // The last pair of each shelf ends in column 7.
        for (std::size_t b = 0; b < packed.bands.size(); ++b) {
            const int nRow = packed.bands[b].first;
            EXPECT_EQ(packed.bands[b].second, nRow + 1);
            EXPECT_TRUE(cells.count({7, nRow})) << "shelf " << b;
        }
        EXPECT_EQ(packed.cells[0].nColumn, c.nParts == 1 ? 6 : 8 - 2 * std::min(c.nParts, 4));
    }
}

int FiveRows(const CPiece &, int)
{
    return 5;
}

// A part wider than the page folds into bands of columns, the last band ending in the last column
// and every band above it keeping the first and the last column free; a part taller than a page
// is cut into chunks of rows; kept apart, each band and chunk takes a shelf of its own.
TEST(LayoutPages, WidePartsFoldAndTallPartsAreCut)
{
    // A chain of ten: columns 0 to 9, all on row 0.
    std::vector<CCell> chain;
    for (int n = 0; n < 10; ++n)
        chain.push_back({n, n, 0});
    const std::vector<char> readsWire = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const std::vector<CPiece> folded = layout::CutPart(chain, 10, 8, FiveRows, readsWire);
    ASSERT_EQ(folded.size(), 2u);
    EXPECT_TRUE(folded[0].bGoesOn);
    std::map<int, std::pair<std::size_t, int>> at; // node > piece, column
    for (std::size_t p = 0; p < folded.size(); ++p) {
        for (const CCell &cell : folded[p].cells)
            at[cell.nNode] = {p, cell.nColumn};
    }
    for (int n = 3; n < 10; ++n)
        EXPECT_EQ(at[n], std::make_pair(std::size_t{1}, n - 2)) << n;
    EXPECT_EQ(at[2], std::make_pair(std::size_t{0}, 6));
    EXPECT_EQ(at[0], std::make_pair(std::size_t{0}, 4));

    // A fan-out of twelve rows, five rows to a page.
    std::vector<CCell> fan{{0, 0, 0}};
    for (int n = 1; n <= 12; ++n)
        fan.push_back({n, 1, n - 1});
    const std::vector<CPiece> chunks = layout::CutPart(fan, 2, 8, FiveRows, {});
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].nHeight, 5);
    EXPECT_EQ(chunks[2].nHeight, 2);
    const layout::CPacked packed = layout::PackShelves(chunks, 8, layout::EShelving::ChunksApart);
    EXPECT_EQ(packed.bands, (std::vector<std::pair<int, int>>{{0, 5}, {5, 10}, {10, 12}}));
}

} // namespace

// A piece that does not fit beside the last one in the open shelf fills the free columns of a
// shelf above that is as tall as it, a column apart from what stands there, instead of opening a
// shelf (and a band, and maybe a page) of its own.
TEST(LayoutPages, APieceNoTallerThanAShelfAboveFillsItsFreeColumns)
{
    const auto block = [](int nNode, int nWidth, int nHeight) {
        CPiece piece{nWidth, nHeight, {}, false};
        for (int c = 0; c < nWidth; ++c) {
            for (int r = 0; r < nHeight; ++r)
                piece.cells.push_back(CCell{nNode++, c, r});
        }
        return piece;
    };
    const std::vector<CPiece> pieces{block(0, 4, 3), block(100, 6, 2), block(200, 3, 2), block(300, 3, 4)};
    const layout::CPacked packed = layout::PackShelves(pieces, 8);
    // The 3 by 2 piece stands left of the first one, with column 3 free between them; the 3 by 4
    // one is taller than any shelf above and opens a third.
    EXPECT_EQ(packed.bands, (std::vector<std::pair<int, int>>{{0, 3}, {3, 5}, {5, 9}}));
    std::set<std::pair<int, int>> cells;
    std::map<int, std::set<int>> columnsOf;
    for (std::size_t k = 0; k < packed.cells.size(); ++k) {
        const CCell &cell = packed.cells[k];
        EXPECT_TRUE(cells.insert({cell.nColumn, cell.nRow}).second) << "one block a cell";
        EXPECT_GE(cell.nColumn, 0);
        EXPECT_LT(cell.nColumn, 8);
        columnsOf[packed.pieceOf[k]].insert(cell.nColumn);
        EXPECT_EQ(packed.pieceOf[k], cell.nNode / 100);
    }
    EXPECT_EQ(columnsOf[0], (std::set<int>{4, 5, 6, 7}));
    EXPECT_EQ(columnsOf[2], (std::set<int>{0, 1, 2}));
    for (std::size_t k = 0; k < packed.cells.size(); ++k) {
        if (packed.pieceOf[k] == 2) {
            EXPECT_LT(packed.cells[k].nRow, 3);
        }
    }
}

// One pair carries a source to every block it feeds in another cluster: a cut costs a pair for
// each source and cluster it feeds, not for each wire.
TEST(LayoutClusters, ACutCostsAPairForEachSourceAndClusterItFeeds)
{
    const std::vector<std::pair<int, int>> wires{{0, 1}, {0, 2}, {0, 3}, {1, 2}, {4, 3}};
    struct Case
    {
        std::vector<int> clusterOf;
        int nGroups;
    };
    for (const Case &c : {Case{{0, 0, 0, 0, 0}, 0}, Case{{0, 1, 1, 1, 0}, 2}, Case{{0, 1, 1, 2, 0}, 3},
                          Case{{0, 1, 2, 3, 3}, 4}}) {
        SCOPED_TRACE(testing::PrintToString(c.clusterOf));
        EXPECT_EQ(layout::CutGroups(wires, c.clusterOf), c.nGroups);
    }
}

namespace {

// Two groups of six blocks, each a chain with wires skipping ahead, joined by the wires of one
// source of the first group into three blocks of the second. The blocks of the first group are
// the even nodes, those of the second the odd ones, so that their order does not tell the groups.
std::vector<std::pair<int, int>> TwoGroups()
{
    std::vector<std::pair<int, int>> wires;
    for (const int nGroup : {0, 1}) {
        const auto node = [nGroup](int k) { return 2 * k + nGroup; };
        for (int k = 0; k < 5; ++k)
            wires.emplace_back(node(k), node(k + 1));
        for (int k = 0; k < 3; ++k)
            wires.emplace_back(node(k), node(k + 3));
    }
    for (const int k : {1, 3, 5})
        wires.emplace_back(4, 2 * k + 1);
    return wires;
}

} // namespace

// Cut into clusters of eight at most, the two groups part where one pair carries the wires
// between them.
TEST(LayoutClusters, TwoGroupsArePartedWhereOnePairCarriesTheWiresBetween)
{
    const std::vector<int> clusterOf = layout::ClusterNodes(12, TwoGroups(), 8);
    ASSERT_EQ(clusterOf.size(), 12u);
    for (int n = 1; n < 12; ++n)
        EXPECT_EQ(clusterOf[static_cast<std::size_t>(n)] == clusterOf[0], n % 2 == 0) << n;
    EXPECT_EQ(layout::CutGroups(TwoGroups(), clusterOf), 1);
}

// On random programs every cluster keeps to its size, every block is in one, and the cut costs
// fewer pairs than blocks taken in their order, as many to a cluster.
TEST(LayoutClusters, RandomProgramsAreCutIntoClustersOfTheirSizeAtLowCost)
{
    for (const unsigned seed : {1u, 2u, 3u}) {
        for (const int nMost : {8, 10, 16}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << nMost << " blocks a cluster");
            std::mt19937 engine(seed);
            const int nNodes = 120;
            std::vector<std::pair<int, int>> wires;
            for (int n = 1; n < nNodes; ++n) {
                for (int k = 0; k < 2; ++k) {
                    const int nBack = engine() % 3 == 0 ? static_cast<int>(engine() % static_cast<unsigned>(n))
                                                        : std::max(0, n - 1 - static_cast<int>(engine() % 4));
                    wires.emplace_back(nBack, n);
                }
            }
            const std::vector<int> clusterOf = layout::ClusterNodes(nNodes, wires, nMost);
            ASSERT_EQ(clusterOf.size(), static_cast<std::size_t>(nNodes));
            std::map<int, int> sizes;
            for (const int c : clusterOf)
                ++sizes[c];
            for (const auto &[c, nSize] : sizes)
                EXPECT_LE(nSize, nMost) << "cluster " << c;
            std::vector<int> inOrder;
            for (int n = 0; n < nNodes; ++n)
                inOrder.push_back(n / nMost);
            EXPECT_LT(layout::CutGroups(wires, clusterOf), layout::CutGroups(wires, inOrder));
        }
    }
}
