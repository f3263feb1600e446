// Junction halves after Auto Layout: every half stands beside the block it joins, on its page,
// its pin within a column step across and a row step up or down of that block's pin, however full
// the column beside the block is.
#include "support/DiagramPicture.h"
#include "support/ProgramGenerator.h"
#include "support/WiredDiagram.h"

#include "model/DiagramSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

void Build(CWiredDiagram &d, const std::string &name)
{
    for (const generated::Program &p : generated::LayoutBattery()) {
        if (p.name == name)
            p.build(d.Diagram());
    }
}

} // namespace

// Prints where every half of a battery program stands after Auto Layout, and what the picture
// check finds apart: QUILL_HALVES_PROGRAM names the program.
TEST(LayoutHalves, DISABLED_PrintTheHalvesOfAProgram)
{
    const char *name = std::getenv("QUILL_HALVES_PROGRAM");
    ASSERT_NE(name, nullptr);
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    Build(d, name);
    d.Diagram().AutoLayout();
    for (const auto &pItem : d.Diagram().m_items)
        std::printf("%s %d %d %s\n", pItem->m_strName.c_str(), pItem->m_nX, pItem->m_nY,
                    pItem->m_nType == ITEM_SPLIT ? "half" : "");
    for (const CWire &wire : d.Diagram().m_wires)
        std::printf("wire %s > %s\n", wire.m_strFrom.c_str(), wire.m_strTo.c_str());
    for (const std::string &found : picture::HalvesApart(d.Diagram()))
        std::printf("APART %s\n", found.c_str());
    std::printf("pages %d\n", d.Diagram().m_nPages);
}

namespace {

using generated::HalvesCase;

class LayoutHalvesWithoutRoom : public testing::TestWithParam<HalvesCase>
{
};

} // namespace

// The cells beside a block are full: in a fan-in the column left of a gate holds the chains that
// feed it, and the half found room only rows away (FanIn20: 134 units above its gate). It stands
// in the row above or below the block's, whichever is nearer the block's pin. And the rows spaced
// for their texts stood further apart than a row step: a half placed in the row next to its
// block's moves towards it onto free room (Random20Seed3 had 7 halves apart, Random20Seed6 5).
TEST_P(LayoutHalvesWithoutRoom, AHalfStandsInARowOpenedBesideItsBlock)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    Build(d, GetParam().program);
    ASSERT_GT(d.Diagram().m_items.GetCount(), 0);
    d.Diagram().AutoLayout();
    const std::vector<std::string> apart = picture::HalvesApart(d.Diagram());
    EXPECT_LE(apart.size(), GetParam().nMostApart) << testing::PrintToString(apart);
    EXPECT_EQ(picture::CrossPageWires(d.Diagram()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(LayoutHalves, LayoutHalvesWithoutRoom,
                         testing::Values(HalvesCase{"FanIn20", 0}, HalvesCase{"Random20Seed3", 0},
                                         HalvesCase{"Random20Seed6", 0}),
                         [](const auto &info) { return std::string(info.param.program); });

namespace {

class LayoutHalvesPages : public testing::TestWithParam<const char *>
{
};

} // namespace

// Rows opened beside blocks for their halves make the bands taller: in these programs they took
// one page more than the blocks need ("9 pages where 8 hold the blocks" for FanIn40). The layout
// without them is kept where it takes fewer pages, or where fewer wires run from page to page.
TEST_P(LayoutHalvesPages, RowsOpenedForHalvesTakeNoFurtherPage)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    Build(d, GetParam());
    ASSERT_GT(d.Diagram().m_items.GetCount(), 0);
    d.Diagram().AutoLayout();
    EXPECT_EQ(picture::PageCount(d.Diagram()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(LayoutHalves, LayoutHalvesPages, testing::Values("FanIn40", "Random20Seed6", "Random30Seed2"),
                         [](const auto &info) { return std::string(info.param); });

// With the rows opened for its halves, this program's bands were cut at more page lines, their
// pairs used up the 49 names, and four wires ran from page to page without a pair.
TEST(LayoutHalves, RowsOpenedForHalvesUseUpNoPairNames)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    Build(d, "Random80Seed3");
    ASSERT_GT(d.Diagram().m_items.GetCount(), 0);
    d.Diagram().AutoLayout();
    EXPECT_EQ(picture::CrossPageWires(d.Diagram()), std::vector<std::string>{});
}

// The 76 coils' NOT gates fill the column beside their inputs: rows are opened beside the
// inputs for the entry halves (without them 6 stood apart, on as many pages: of two layouts on
// as many pages the one with fewer halves apart is kept), and an exit half that feeds several
// inputs of one column (the gates a pair carries an input to) moves, like a half that feeds one,
// onto free room within a row's reach of the inputs it feeds where the spacing took it further
// (4 apart without that).
TEST(LayoutHalves, AnExitHalfFeedingSeveralInputsOfOneColumnMovesBesideThemAll)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    Build(d, "Coils76");
    ASSERT_GT(d.Diagram().m_items.GetCount(), 0);
    d.Diagram().AutoLayout();
    EXPECT_LE(picture::HalvesApart(d.Diagram()).size(), 2u) << testing::PrintToString(picture::HalvesApart(d.Diagram()));
}

// One pair carries I01 to every gate of a chunk of the fan-out: its exit half feeds gates in four
// rows, more than a row's reach holds. It moves to where it reaches the most of them (two), where
// it stood beside none (FanOut16 had 9 halves apart, 7 with this).
TEST(LayoutHalves, AnExitHalfFeedingMoreRowsThanItReachesStandsBesideTheMost)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    Build(d, "FanOut16");
    ASSERT_GT(d.Diagram().m_items.GetCount(), 0);
    d.Diagram().AutoLayout();
    EXPECT_LE(picture::HalvesApart(d.Diagram()).size(), 7u) << testing::PrintToString(picture::HalvesApart(d.Diagram()));
}

// One pair carried a source to every block it feeds in another piece, and its exit half stood
// beside the blocks of one column only: in these programs 1, 4, 3 and 2 halves stood apart from
// blocks they feed in other columns. Where pair names are left, each column takes a pair of its
// own, kept where that costs no page and no wire across one.
TEST(LayoutHalves, ASourceFeedingSeveralColumnsOfAPieceTakesAPairForEach)
{
    for (const char *name : {"Random20Seed1", "Random20Seed4", "Random30Seed3", "Random30Seed4"}) {
        SCOPED_TRACE(name);
        CWiredDiagram d{CWiredDiagram::Host::Diagram};
        Build(d, name);
        ASSERT_GT(d.Diagram().m_items.GetCount(), 0);
        d.Diagram().AutoLayout();
        EXPECT_EQ(picture::HalvesApart(d.Diagram()), std::vector<std::string>{});
        EXPECT_EQ(picture::PageCount(d.Diagram()), std::vector<std::string>{});
        EXPECT_EQ(picture::CrossPageWires(d.Diagram()), std::vector<std::string>{});
    }
}
