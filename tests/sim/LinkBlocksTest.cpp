#include "sim/SimTestDiagram.h"

#include "model/ItemType.h"

#include <gtest/gtest.h>

namespace {

// A link block enabled by I0C: kind, first point, first entry and count as the link dialog sets
// them; receive (mode 1) or send (mode 0).
CLink &AddLink(SimTestDiagram &d, int nMode, int nKind, int nStart, int nAddress, int nCount)
{
    auto &link = d.Add<CLink>(ITEM_LINK, "L01");
    link.m_nAddressMode = nMode;
    link.m_nParam1 = nKind;
    link.m_nParam2 = nStart;
    link.m_nAddress = nAddress;
    link.m_nParam3 = nCount;
    d.Add(ITEM_INPUT, "I0C");
    d.Wire("I0C", "0", "L01", "1");
    return link;
}

TEST(LinkBlocks, SendingBlockPublishesItsInputsWhileEnabled)
{
    SimTestDiagram d;
    AddLink(d, 0, 0, 1, 9, 8);
    d.m_sim.Enter();
    d.m_sim.m_ioI = {1, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 0};
    d.m_sim.Step(); // the link's enable is read in this step and acts from the next one
    EXPECT_EQ(d.m_sim.m_pToggleTable->Value(9), 0);
    d.Set("I0C", 1);
    d.m_sim.Step();
    d.m_sim.Step();
    std::vector<int> entries;
    for (int k = 8; k <= 17; ++k)
        entries.push_back(d.m_sim.m_pToggleTable->Value(k));
    EXPECT_EQ(entries, (std::vector<int>{0, 1, 0, 1, 1, 0, 0, 0, 1, 0}));
    d.Set("I0C", 0);
    d.m_sim.Step();
    d.m_sim.m_ioI.fill(0);
    d.m_sim.Step();
    EXPECT_EQ(d.m_sim.m_pToggleTable->Value(9), 1) << "a disabled link leaves the table alone";
}

TEST(LinkBlocks, ReceivingBlockForcesPointsOverTheirLogic)
{
    SimTestDiagram d;
    AddLink(d, 1, 4, 3, 9, 2);
    d.Add(ITEM_MARKER, "M03");
    d.Add(ITEM_MARKER, "M04");
    d.Add(ITEM_HIGH, "High1");
    d.Wire("High1", "0", "M03", "1");
    d.m_sim.Enter();
    d.m_sim.m_pToggleTable->SetValue(9, 0);
    d.m_sim.m_pToggleTable->SetValue(10, 1);
    d.Item("I0C").m_nState = 1;
    d.m_sim.Step();
    EXPECT_EQ(d.State("M03"), 1) << "not enabled before this step";
    d.m_sim.Step();
    EXPECT_EQ(d.State("M03"), 0) << "the table's entry wins over the wired High";
    EXPECT_EQ(d.State("M04"), 1);
    EXPECT_EQ(d.m_sim.m_ioM[2], 0);
    EXPECT_EQ(d.m_sim.m_ioM[3], 1);

    // Online the controller's own values stand: receiving links do nothing.
    d.m_sim.m_bOnline = 1;
    d.m_sim.Step();
    EXPECT_EQ(d.State("M03"), 1);
}

TEST(LinkBlocks, CountZeroCopiesNothing)
{
    SimTestDiagram d;
    d.m_sim.m_ioQ.fill(1);
    d.m_sim.CopyIoToLink(1, 2, 1, 0);
    d.m_sim.CopyLinkToIo(1, 2, 1, 0);
    for (int k = 1; k <= CToggleTable::kEntries; ++k)
        ASSERT_EQ(d.m_sim.m_pToggleTable->Value(k), 0);
    EXPECT_EQ(d.m_sim.m_ioQ, (std::array<int, 8>{1, 1, 1, 1, 1, 1, 1, 1}));
}

// Ranges from a damaged file or a controller record are clipped to the 64 entries and the image.
struct RangeCase
{
    int nAddress, nKind, nStart, nCount;
    int nEntriesWritten; // entries that become 1 when the whole image is 1
};

class LinkRanges : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P(LinkRanges, CopiesStayInsideTableAndImage)
{
    const RangeCase &c = GetParam();
    SimTestDiagram d;
    for (auto *image : {&d.m_sim.m_ioI, &d.m_sim.m_ioX, &d.m_sim.m_ioY})
        image->fill(1);
    d.m_sim.m_ioQ.fill(1);
    d.m_sim.m_ioM.fill(1);
    d.m_sim.m_ioN.fill(1);
    d.m_sim.CopyIoToLink(c.nAddress, c.nKind, c.nStart, c.nCount);
    int nWritten = 0;
    for (int v : d.m_sim.m_pToggleTable->m_anValue)
        nWritten += v;
    EXPECT_EQ(nWritten, c.nEntriesWritten);
    // And back: every entry 2 lands only on points the image has.
    d.m_sim.m_pToggleTable->m_anValue.fill(2);
    d.m_sim.CopyLinkToIo(c.nAddress, c.nKind, c.nStart, c.nCount);
    int nReceived = 0;
    for (int n = 1; n <= 15; ++n) {
        if (const int *pPoint = d.m_sim.ImagePoint(c.nKind, n))
            nReceived += *pPoint == 2;
    }
    EXPECT_EQ(nReceived, c.nEntriesWritten);
}

INSTANTIATE_TEST_SUITE_P(LinkBlocks, LinkRanges,
                         ::testing::Values(RangeCase{60, 4, 1, 8, 5},   // past entry 64
                                           RangeCase{-2, 4, 1, 8, 5},   // before entry 1
                                           RangeCase{1, 2, 5, 8, 4},    // past Q08
                                           RangeCase{1, 0, -3, 8, 4},   // first point below 1
                                           RangeCase{1, 7, 1, 8, 0},    // no such kind
                                           RangeCase{1, 5, 1, 200, 15}, // count beyond everything
                                           RangeCase{1, 5, 1, -5, 0}));

TEST(LinkBlocks, LeavingClearsTheTable)
{
    SimTestDiagram d;
    d.m_sim.m_pToggleTable->m_anValue.fill(1);
    d.m_sim.Leave();
    for (int v : d.m_sim.m_pToggleTable->m_anValue)
        ASSERT_EQ(v, 0);
    EXPECT_EQ(d.m_sim.m_pToggleTable->m_anAux[63], -1);
}

} // namespace
