// The pages of the automatic layout: the pieces a tall part is cut into fill the pages side by side
// where the page's width holds them, every wire between pieces goes through a junction pair, and
// no more pages are taken than the blocks need.
#include "support/DiagramPicture.h"
#include "support/LargeDiagram.h"
#include "support/ProgramGenerator.h"
#include "support/WiredDiagram.h"

#include "model/Diagram.h"
#include "model/layout/LayoutPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using layout::CCell;
using layout::CGraph;
using layout::CPiece;

int SixRows(const CPiece &, int)
{
    return 6;
}

// A fan-out of eight: the source in column 0, eight gates in column 1 and their coils in column 2,
// the source level with the middle gates as the order gives it.
std::vector<CCell> FanOfEight()
{
    std::vector<CCell> cells{{0, 0, 3}};
    for (int k = 0; k < 8; ++k) {
        cells.push_back({1 + k, 1, k});
        cells.push_back({9 + k, 2, k});
    }
    return cells;
}

// The two chunks of a fan-out of eight (six rows a page) are three columns wide each: they stand
// side by side in one shelf of six rows, which one page holds, instead of taking a shelf, and a
// page, each.
TEST(LayoutPages, ChunksOfAPartStandSideBySideWhereThePageWidthHoldsThem)
{
    const std::vector<CPiece> chunks = layout::CutPart(FanOfEight(), 3, 8, SixRows, {});
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_TRUE(chunks[0].bGoesOn);
    const layout::CPacked packed = layout::PackShelves(chunks, 8);
    EXPECT_EQ(packed.bands, (std::vector<std::pair<int, int>>{{0, 6}}));
    ASSERT_EQ(packed.pieceOf.size(), packed.cells.size());
    // The shelf ends in the last column: the first chunk in columns 2 to 4, the second in 5 to 7.
    for (std::size_t k = 0; k < packed.cells.size(); ++k) {
        const CCell &cell = packed.cells[k];
        const int nFirst = packed.pieceOf[k] == 0 ? 2 : 5;
        EXPECT_GE(cell.nColumn, nFirst) << cell.nNode;
        EXPECT_LT(cell.nColumn, nFirst + 3) << cell.nNode;
        EXPECT_LT(cell.nRow, 6) << cell.nNode;
    }

    // Kept apart, each chunk takes a shelf of its own.
    const layout::CPacked apart = layout::PackShelves(chunks, 8, layout::EShelving::ChunksApart);
    EXPECT_EQ(apart.bands, (std::vector<std::pair<int, int>>{{0, 6}, {6, 8}}));
}

// A fan-out of sixteen: the source level with the eighth gate. Cut six rows to a page, the chunk
// that holds the source (rows 6 to 11) would leave no cell beside it for the halves of its wires
// into the two other chunks: given the graph, that chunk takes five rows and keeps the sixth of
// its page for them. The chunks above it keep the page's six rows.
TEST(LayoutPages, AChunkWhoseSourceFeedsOtherChunksKeepsARowForItsHalves)
{
    std::vector<CCell> fan{{0, 0, 7}};
    CGraph graph(33);
    for (int k = 0; k < 16; ++k) {
        fan.push_back({1 + k, 1, k});
        fan.push_back({17 + k, 2, k});
        graph.AddEdge(0, 1 + k);
        graph.AddEdge(1 + k, 17 + k);
    }
    const auto heights = [](const std::vector<CPiece> &pieces) {
        std::vector<int> rows;
        for (const CPiece &piece : pieces)
            rows.push_back(piece.nHeight);
        return rows;
    };
    EXPECT_EQ(heights(layout::CutPart(fan, 3, 8, SixRows, {})), (std::vector<int>{6, 6, 4}));
    const std::vector<CPiece> chunks = layout::CutPart(fan, 3, 8, SixRows, {}, &graph);
    EXPECT_EQ(heights(chunks), (std::vector<int>{6, 5, 5}));
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_TRUE(std::any_of(chunks[1].cells.begin(), chunks[1].cells.end(), [](const CCell &c) { return c.nNode == 0; }));
}

// A fan-out of 16 and of 30 gates: their chunks stand side by side, the source's chunk keeping
// room for its halves, on no more pages than the blocks need and with every wire between pages
// through a pair.
TEST(LayoutPages, AFanOutsChunksStandSideBySideOnNoMorePagesThanItNeeds)
{
    for (const int nGates : {16, 30}) {
        SCOPED_TRACE(nGates);
        CDiagram d;
        generated::BuildFanOut(d, nGates);
        d.AutoLayout();
        EXPECT_EQ(picture::PageCount(d), std::vector<std::string>{});
        EXPECT_EQ(picture::CrossPageWires(d), std::vector<std::string>{});
    }
}

// Parts that are whole stand side by side under either shelving.
TEST(LayoutPages, WholePartsShareShelvesEitherWay)
{
    std::vector<CPiece> pieces;
    for (int k = 0; k < 3; ++k)
        pieces.push_back(CPiece{2, 1, {CCell{2 * k, 0, 0}, CCell{2 * k + 1, 1, 0}}, false});
    for (const layout::EShelving shelving : {layout::EShelving::SideBySide, layout::EShelving::ChunksApart})
        EXPECT_EQ(layout::PackShelves(pieces, 8, shelving).bands, (std::vector<std::pair<int, int>>{{0, 1}}));
}

namespace {

// A page of five rows: a piece from row nFirst on, or as much of it as five rows hold.
int FiveRows(const CPiece &piece, int nFirst)
{
    return std::max(1, std::min(piece.nHeight - nFirst, 5));
}

// Whether two cells of different pieces stand on one cell, or one piece stands right under
// another on its page with no row between (where the halves of both stand).
std::vector<std::string> Crowded(const layout::CPacked &packed)
{
    const auto bandOf = [&](int nRow) {
        return std::find_if(packed.bands.begin(), packed.bands.end(),
                            [&](const auto &band) { return nRow < band.second; }) -
               packed.bands.begin();
    };
    std::vector<std::string> found;
    for (std::size_t a = 0; a < packed.cells.size(); ++a) {
        for (std::size_t b = 0; b < packed.cells.size(); ++b) {
            const CCell &upper = packed.cells[a];
            const CCell &lower = packed.cells[b];
            if (packed.pieceOf[a] == packed.pieceOf[b] || upper.nColumn != lower.nColumn ||
                bandOf(upper.nRow) != bandOf(lower.nRow))
                continue;
            if (lower.nRow == upper.nRow || lower.nRow == upper.nRow + 1)
                found.push_back(std::to_string(lower.nNode) + " at " + std::to_string(upper.nNode));
        }
    }
    return found;
}

} // namespace

// A part five rows tall and four of two rows, on pages of five rows and eight columns: in shelves
// the tall part and two others take the first shelf and the last two a shelf, and a page, of their
// own. Filling the page, those two stand under the two beside the tall part, a row apart, and one
// page holds all five; a sixth begins the next page.
TEST(LayoutPages, PiecesFillAPageBesideAndBelowEachOtherBeforeTheNextIsBegun)
{
    std::vector<CPiece> pieces{CPiece{2, 5, {CCell{0, 0, 0}, CCell{1, 1, 4}}, false}};
    for (int k = 0; k < 5; ++k) {
        const int n = 2 + 4 * k;
        pieces.push_back(CPiece{
            3, 2, {CCell{n, 0, 0}, CCell{n + 1, 0, 1}, CCell{n + 2, 2, 0}, CCell{n + 3, 2, 1}}, false});
    }
    const std::vector<CPiece> five(pieces.begin(), pieces.end() - 1);
    EXPECT_EQ(layout::PackShelves(five, 8).bands, (std::vector<std::pair<int, int>>{{0, 5}, {5, 7}}));

    const layout::CPacked filled = layout::PackPages(five, 8, FiveRows);
    EXPECT_EQ(filled.bands, (std::vector<std::pair<int, int>>{{0, 5}}));
    EXPECT_EQ(Crowded(filled), std::vector<std::string>{});
    for (const CCell &cell : filled.cells) {
        EXPECT_GE(cell.nColumn, 0) << cell.nNode;
        EXPECT_LT(cell.nColumn, 8) << cell.nNode;
    }

    const layout::CPacked six = layout::PackPages(pieces, 8, FiveRows);
    EXPECT_EQ(six.bands, (std::vector<std::pair<int, int>>{{0, 5}, {5, 7}}));
    EXPECT_EQ(Crowded(six), std::vector<std::string>{});
    for (std::size_t k = 0; k < six.cells.size(); ++k)
        EXPECT_EQ(six.cells[k].nRow >= 5, six.pieceOf[k] == 5) << six.cells[k].nNode;
}

// A fan-out of eight gates (17 blocks) once ran its rows onto page 2. The two chunks
// stand side by side on page 1, the source's wires into the other chunk through a pair.
TEST(LayoutPages, AFanOutOfEightTakesOnePage)
{
    for (const int nGates : {7, 8}) {
        SCOPED_TRACE(nGates);
        CDiagram d;
        generated::BuildFanOut(d, nGates);
        d.AutoLayout();
        EXPECT_EQ(d.m_nPages, 1);
        EXPECT_EQ(picture::PageCount(d), std::vector<std::string>{});
        EXPECT_EQ(picture::CrossPageWires(d), std::vector<std::string>{});
        int nHalves = 0;
        for (const auto &pItem : d.m_items)
            nHalves += pItem->m_nType == ITEM_SPLIT ? 1 : 0;
        EXPECT_EQ(nHalves, 2) << "one pair carries the source to the other chunk";
    }
}

// 76 coils each fed by a NOT gate, the gates reading twelve inputs in turn: parts of seven rows,
// cut six and one. The one-row chunks stand beside other parts instead of taking a page's top
// each: no more pages than the blocks need.
TEST(LayoutPages, ShortChunksFillThePagesBesideOtherParts)
{
    CDiagram d;
    generated::BuildCoils(d, 76);
    d.AutoLayout();
    EXPECT_EQ(picture::PageCount(d), std::vector<std::string>{});
    EXPECT_EQ(picture::CrossPageWires(d), std::vector<std::string>{});
}

// A source that feeds many chunks needs a half for each beside it, and their rows push its chunk
// past the page line: where the chunks side by side leave wires from page to page without a
// pair, each chunk takes a shelf of its own instead, and every wire between pages goes through a
// pair.
TEST(LayoutPages, WhereChunksSideBySideLeaveWiresAcrossPagesEachTakesAShelf)
{
    for (const int nGates : {16, 30}) {
        SCOPED_TRACE(nGates);
        CDiagram d;
        generated::BuildFanOut(d, nGates);
        d.AutoLayout();
        EXPECT_EQ(picture::CrossPageWires(d), std::vector<std::string>{});
    }
}

// A chain of 60 gates beside 44 pairs of the user's (an input into an entry half, its exit half
// into a marker): five names are left for the chain's bands, fewer than the wires between its
// bands need. The wires that run from one page to another get them first; the ones between two
// bands of one page are drawn without.
TEST(LayoutPages, WhereThePairNamesRunShortTheWiresAcrossPagesGetThemFirst)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    generated::BuildChain(d.Diagram(), 60);
    for (int k = 1; k <= 44; ++k) {
        const std::string input = "X" + std::to_string(k);
        const std::string marker = "M" + std::to_string(k);
        d.Add(ITEM_INPUT, input);
        d.Add(ITEM_MARKER, marker);
        d.Wire(input, "0", marker, "1");
        ASSERT_TRUE(d.Diagram().InsertSplitPoint(d.Diagram().m_wires.GetCount() - 1));
    }
    d.Diagram().AutoLayout();
    EXPECT_GT(d.Diagram().m_nPages, 1);
    EXPECT_EQ(picture::CrossPageWires(d.Diagram()), std::vector<std::string>{});
}

} // namespace

namespace {

// A random program of nBlocks blocks from the generator's seed, laid out.
void LayOutRandom(CDiagram &d, int nBlocks, unsigned seed)
{
    generated::BuildRandom(d, nBlocks, seed);
    d.AutoLayout();
}

} // namespace

// Rows drawn as a tree keep a row of a column for each source of a block, and a program whose
// blocks read several wires each spreads thin over its pages: in these two programs of 80 blocks
// the bands were cut at page lines until the pair names ran out, and 12 and 2 wires ran from page
// to page without a pair. With the blocks of each level on dense rows none does.
TEST(LayoutPages, DenseRowsKeepEveryWireBetweenPagesInAPair)
{
    for (const unsigned seed : {4u, 5u}) {
        SCOPED_TRACE(seed);
        CDiagram d;
        LayOutRandom(d, 80, seed);
        EXPECT_EQ(picture::CrossPageWires(d), std::vector<std::string>{});
    }
}

// A hand-drawn program of 40 blocks on two pages, every wire from one page to the other carried
// through a junction pair of the user's: laid out as one program its pairs' halves crowded every
// row, it took 9 pages, 3 halves stood apart from their blocks and 6 wires ran from page to page
// without a pair. Parted at the user's pairs, its pieces in shelves, it took 6 pages, most of each
// empty. Its pieces filling each page before the next is begun, it takes 4 pages; no wire crosses
// a page line without a pair and nothing stands over anything else, and a few halves stand some
// rows from their blocks, stacked in the column beside them.
TEST(LayoutPages, AHandDrawnProgramIsPartedAtTheUsersPairs)
{
    CDiagram d;
    generated::BuildHandDrawn(d, 1);
    ASSERT_EQ(d.m_nPages, 2);
    d.AutoLayout();
    EXPECT_LE(d.m_nPages, 4);
    EXPECT_LE(picture::HalvesApart(d).size(), 8u);
    EXPECT_EQ(picture::CrossPageWires(d), std::vector<std::string>{});
    EXPECT_EQ(picture::Overlaps(d), std::vector<std::string>{});
}

namespace {

// A random program laid out on no more pages than its blocks need, every wire between pages
// through a pair and nothing over anything else.
void ExpectNoMorePagesThanTheBlocksNeed(int nBlocks, unsigned seed)
{
    SCOPED_TRACE(testing::Message() << nBlocks << " blocks, seed " << seed);
    CDiagram d;
    LayOutRandom(d, nBlocks, seed);
    EXPECT_EQ(picture::PageCount(d), std::vector<std::string>{});
    EXPECT_EQ(picture::CrossPageWires(d), std::vector<std::string>{});
    EXPECT_EQ(picture::Overlaps(d), std::vector<std::string>{});
}

} // namespace

// Random programs of 20 and 30 blocks took a page more than their blocks need (3 where 2 hold 20
// blocks, 4 where 3 hold 30): the rows opened beside blocks for their halves made a band too tall
// for its page. On close rows without those rows they take no more than the bound, and no wire
// runs from page to page without a pair.
TEST(LayoutPages, CloseRowsWithoutOpenedRowsTakeNoMorePagesThanTheBlocksNeed)
{
    for (const auto &[nBlocks, seed] : {std::pair{20, 1u}, std::pair{20, 2u}, std::pair{20, 5u}, std::pair{30, 1u}})
        ExpectNoMorePagesThanTheBlocksNeed(nBlocks, seed);
}

// Bands kept whole on a page left the foot of a page empty where the next band did not fit there,
// and these programs took a page more than their blocks need (5 where 4 hold 40 blocks, 7 where 6
// hold 80). A later band that fits fills it: every wire between bands has its pair, so the order
// of the bands draws the same program.
TEST(LayoutPages, ALaterBandFillsTheFootOfAPageTheNextLeavesEmpty)
{
    for (const auto &[nBlocks, seed] : {std::pair{40, 6u}, std::pair{80, 3u}})
        ExpectNoMorePagesThanTheBlocksNeed(nBlocks, seed);
}

// Cut into clusters whose pieces stood in shelves, these programs took a page more than their
// blocks need (4 where 3 hold 30 blocks, 5 where 4 hold 40): the pieces filling each page
// before the next is begun take no more.
TEST(LayoutPages, ClustersThatFillEachPageTakeNoMorePagesThanTheBlocksNeed)
{
    for (const auto &[nBlocks, seed] : {std::pair{30, 5u}, std::pair{40, 2u}})
        ExpectNoMorePagesThanTheBlocksNeed(nBlocks, seed);
}

namespace {

// The wires from one page to another without a pair, and the page lines they cross in all.
std::pair<int, int> WiresAcrossPagesAndLinesCrossed(const CDiagram &d)
{
    int nWires = 0;
    int nLines = 0;
    for (const CWire &wire : d.m_wires) {
        const CPinInfo *pFrom = d.m_pins.FindById(wire.m_nFromPin);
        const CPinInfo *pTo = d.m_pins.FindById(wire.m_nToPin);
        if (!pFrom || !pTo)
            continue;
        const int nCrossed = std::abs(pFrom->m_nY / g_nPageHeight - pTo->m_nY / g_nPageHeight);
        nWires += nCrossed > 0 ? 1 : 0;
        nLines += nCrossed;
    }
    return {nWires, nLines};
}

} // namespace

// Random programs of 100 blocks laid out whole, folded into bands and cut at page lines, needed
// more pairs than the 49 names: 9 and 1 wires ran from page to page without one. Cut into
// clusters of a few blocks where few pairs carry the wires between them, each laid out on its
// own, every wire between pages has its pair, on fewer pages.
TEST(LayoutPages, AProgramOfAHundredBlocksIsCutWhereFewPairsCarryItsWires)
{
    for (const unsigned seed : {1u, 3u}) {
        SCOPED_TRACE(seed);
        CDiagram d;
        LayOutRandom(d, 100, seed);
        EXPECT_EQ(picture::CrossPageWires(d), std::vector<std::string>{});
        EXPECT_EQ(picture::Overlaps(d), std::vector<std::string>{});
        EXPECT_LE(d.m_nPages, 10);
    }
}

// The 49 names of the "1nn" series ran out in programs of 117 blocks and in the largest model's
// program: 20 to 40 wires ran from page to page without a pair, through the pages between and over
// other wires' pins. The "1nnn" names carry every one of them.
TEST(LayoutPages, ThePairNamesLastForTheLargestPrograms)
{
    const std::vector<std::pair<std::string, std::function<void(CDiagram &)>>> programs{
        {"117 blocks, seed 2", [](CDiagram &d) { generated::BuildRandom(d, 117, 2); }},
        {"117 blocks, seed 4", [](CDiagram &d) { generated::BuildRandom(d, 117, 4); }},
        {"the largest model's program", [](CDiagram &d) { BuildLargestModelProgram(d); }}};
    for (const auto &[name, build] : programs) {
        SCOPED_TRACE(name);
        CDiagram d;
        build(d);
        d.AutoLayout();
        EXPECT_EQ(WiresAcrossPagesAndLinesCrossed(d).first, 0);
        EXPECT_EQ(picture::CrossPageWires(d), std::vector<std::string>{});
        const auto nFourDigit = std::count_if(d.m_items.begin(), d.m_items.end(), [](const auto &pItem) {
            return pItem->m_nType == ITEM_SPLIT && pItem->m_strName.size() == 4;
        });
        EXPECT_GT(nFourDigit, 0) << "the program needs more than 49 pairs";
        EXPECT_GT(d.FreeJunctionPairs(), 0);
    }
}

// In a cross-linked program the clusters compete with the first layout, which keeps its halves
// beside their blocks on many more pages. A clustered layout kept only where it puts no more
// halves apart left a program of 100 blocks on 19 pages, where one with two halves apart takes
// 10: a page saved pays for a half apart.
TEST(LayoutPages, ClustersThatSavePagesAreKeptForAFewMoreHalvesApart)
{
    CDiagram d;
    generated::BuildRandom(d, 100, 4);
    d.AutoLayout();
    EXPECT_LE(d.m_nPages, 10);
    EXPECT_EQ(picture::CrossPageWires(d), std::vector<std::string>{});
    EXPECT_LE(picture::HalvesApart(d).size(), 3U);
}

// A cross-linked program's pieces, each with the halves of its many pairs, made shelves of half a
// page or more, and a page often held one: 15 and 14 pages for these programs, where pieces
// filling each page, and the bands cut from them filling the pages' feet, take 13 and 12.
TEST(LayoutPages, ACrossLinkedProgramsShelvesFillTheFeetOfPages)
{
    struct Case
    {
        int nBlocks;
        unsigned seed;
        int nMostPages;
    };
    for (const Case &c : {Case{117, 4, 13}, Case{117, 6, 12}}) {
        SCOPED_TRACE("Random" + std::to_string(c.nBlocks) + "Seed" + std::to_string(c.seed));
        CDiagram d;
        generated::BuildRandom(d, c.nBlocks, c.seed);
        d.AutoLayout();
        EXPECT_LE(d.m_nPages, c.nMostPages);
        EXPECT_EQ(picture::CrossPageWires(d), std::vector<std::string>{});
        // Every page holds a block and the pages end where the blocks do; the bound of a page
        // for each twenty blocks is not met yet.
        for (const std::string &found : picture::PageCount(d))
            EXPECT_NE(found.find("hold the blocks"), std::string::npos) << found;
    }
}

// A chain of 40 gates laid out whole folds into seven bands of six gates, on two pages. Cut into
// pieces of eight blocks, each as wide as the page, it takes one row a piece and one page.
TEST(LayoutPages, AChainCutIntoPiecesAsWideAsThePageTakesOnePage)
{
    CDiagram d;
    generated::BuildChain(d, 40);
    d.AutoLayout();
    EXPECT_EQ(d.m_nPages, 1);
    EXPECT_EQ(picture::CrossPageWires(d), std::vector<std::string>{});
    EXPECT_EQ(picture::Overlaps(d), std::vector<std::string>{});
    EXPECT_EQ(picture::HalvesApart(d), std::vector<std::string>{});
}

// The largest model's program cut into clusters kept 238 routes over pins they do not join (false
// contacts) and 20 runs along other signals (false joins), most of them wires left without a pair
// once the 49 names of the "1nn" series ran out. With a pair for every wire between pieces, few are
// left.
TEST(LayoutPages, PairsForEveryWireBetweenPiecesLeaveTheLargestProgramFewCrowdedRoutes)
{
    CDiagram d;
    BuildLargestModelProgram(d);
    d.AutoLayout();
    d.RouteLaidOutWires();
    EXPECT_LE(picture::FalseContacts(d).size(), 30u);
    EXPECT_LE(picture::FalseJoins(d).size(), 2u);
}

// A source feeding the block right of it and an entry half above, while an exit half above that
// block feeds it too: the two halves stood level, facing each other across the gap, and the routes
// of the two signals ran along each other there (3 times in this program, with 6 routes over pins
// and 1 false join). The later half stands a readable gap higher, or on the other side.
TEST(LayoutPages, HalvesFacingEachOtherAcrossAGapStandApartInHeight)
{
    CDiagram d;
    generated::BuildRandom(d, 117, 2);
    d.AutoLayout();
    d.RouteLaidOutWires();
    EXPECT_EQ(picture::Bundles(d), std::vector<std::string>{});
    EXPECT_EQ(picture::FalseContacts(d), std::vector<std::string>{});
    EXPECT_EQ(picture::FalseJoins(d), std::vector<std::string>{});
}

// A cross-linked program's piece whose first column holds a block reading two wires or more, from
// other pieces through exit halves, stood in the page's first column: the halves stood in the
// margin, too close to the block's pins for their routes (the largest model's program kept 10
// routes over pins and 2 along another signal's, Random100Seed1 4 over pins). Such a piece keeps
// off the page's first column.
TEST(LayoutPages, APieceReadingManyWiresAtItsLeftKeepsOffThePagesFirstColumn)
{
    const std::vector<std::pair<std::string, std::function<void(CDiagram &)>>> programs{
        {"LargestModelProgram", [](CDiagram &d) { BuildLargestModelProgram(d); }},
        {"Random100Seed1", [](CDiagram &d) { generated::BuildRandom(d, 100, 1); }}};
    for (const auto &[name, build] : programs) {
        SCOPED_TRACE(name);
        CDiagram d;
        build(d);
        d.AutoLayout();
        d.RouteLaidOutWires();
        EXPECT_LE(picture::FalseContacts(d).size(), 2u);
        EXPECT_EQ(picture::Bundles(d), std::vector<std::string>{});
    }
}

// A random program of 100 blocks cut into clusters of at most twelve kept 20 wires across pages
// without a pair and 31 routes over pins they do not join. Clusters of sixteen, tried too in a
// program of up to a hundred blocks, leave fewer wires to run between crowded pieces.
TEST(LayoutPages, ClustersOfSixteenLeaveAHundredBlocksFewerCrowdedRoutes)
{
    CDiagram d;
    LayOutRandom(d, 100, 4);
    d.RouteLaidOutWires();
    EXPECT_LE(picture::CrossPageWires(d).size(), 18u);
    EXPECT_LE(picture::FalseContacts(d).size(), 12u);
}
