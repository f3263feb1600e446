// Programs deeper than the page's eight columns: the automatic layout shows every block, on no
// more pages than its bands of rows need, and every wire clear, through a junction pair where it
// goes on from one band to the next. Junction halves a user made stand beside the blocks they join.
#include "support/DiagramPicture.h"
#include "support/LargeDiagram.h"
#include "support/WiredDiagram.h"

#include "model/DiagramSupport.h"
#include "platform/DialogRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string Numbered(const char *prefix, int n)
{
    return prefix + std::string(n < 10 ? "0" : "") + std::to_string(n);
}

const CItemBase &BlockNamed(const CDiagram &d, const std::string &name)
{
    return *d.m_items.GetAt(d.m_items.FindByName(name));
}

int JunctionHalves(const CDiagram &d)
{
    int n = 0;
    for (const auto &pItem : d.m_items)
        n += pItem->m_nType == ITEM_SPLIT ? 1 : 0;
    return n;
}

// Diagram > Auto Layout on the view that holds the diagram.
void AutoLayout(CWiredDiagram &d)
{
    platform::ScopedDialogScript script;
    d.View().OnAutoLayout();
    EXPECT_TRUE(script.Dialogs().isEmpty()) << "a column was refused";
}

// I01, n AND gates B01..Bn and Q01, each feeding the next one's first input.
void BuildChain(CWiredDiagram &d, int nGates)
{
    d.Add(ITEM_INPUT, "I01");
    std::string last = "I01";
    for (int g = 1; g <= nGates; ++g) {
        const std::string gate = Numbered("B", g);
        d.Add(ITEM_AND, gate);
        d.Wire(last, "0", gate, "1");
        last = gate;
    }
    d.Add(ITEM_OUTPUT, "Q01");
    d.Wire(last, "0", "Q01", "1");
}

// The block a wire leaves and the block it ends at, read through junction pairs: the exit half
// stands for whatever feeds its entry half.
std::string Source(const CDiagram &d, const std::string &peer)
{
    if (!IsJunctionName(peer))
        return peer;
    for (const CPinInfo &pin : d.m_pins) {
        if (pin.IsInput() && pin.m_strOwner == diagram::JunctionPartnerName(peer))
            return Source(d, pin.m_strPeer);
    }
    return {};
}

} // namespace

// A chain of gates deeper than eight columns piled every level beyond the eighth into column 0,
// on top of each other: seven gates hid one block, twenty fourteen. Every depth up to 60 gates now
// shows each block on its own, reads left to right and band by band down the page, takes no
// more pages than its bands need (six bands of one row to a page, clear of the strip the printed
// title block covers) and passes every picture check.
TEST(DeepLayout, ChainsOfEveryDepthShowEveryBlockBandByBand)
{
    for (int nGates = 1; nGates <= 60; ++nGates) {
        SCOPED_TRACE(testing::Message() << nGates << " gates");
        CWiredDiagram d;
        BuildChain(d, nGates);
        AutoLayout(d);
        const CDiagram &diagram = d.Diagram();
        // The last band holds the outputs and the six levels before them, every other band six,
        // and the first one I01 besides, in the column the others keep for the wires coming in.
        const int nLevels = nGates + 2;
        const int nBands = nLevels <= 8 ? 1 : 1 + (nLevels - 8 + 5) / 6;
        // Cut into pieces as wide as the page where that saves a page, with fewer pairs.
        const int nHalves = JunctionHalves(diagram);
        EXPECT_LE(nHalves, 2 * (nBands - 1)) << "at most a pair between each two bands";
        EXPECT_EQ(nHalves > 0, nBands > 1);
        EXPECT_LE(diagram.m_nPages, (nBands + 5) / 6);
        for (int g = 1; g <= nGates + 1; ++g) {
            const CItemBase &from = BlockNamed(diagram, g == 1 ? "I01" : Numbered("B", g - 1));
            const CItemBase &to = BlockNamed(diagram, g == nGates + 1 ? "Q01" : Numbered("B", g));
            EXPECT_TRUE((from.m_nY == to.m_nY && from.m_nX < to.m_nX) || from.m_nY < to.m_nY)
                << from.m_strName << " before " << to.m_strName;
        }
        EXPECT_EQ(picture::CheckedWires(diagram), nGates + 1 + nHalves / 2);
        EXPECT_EQ(picture::Faults(diagram), std::vector<std::string>{});
        // Drawing every zoom step is slow; a chain of two bands and one of six show what the
        // bands' wires and pairs look like at each.
        if (nGates == 9 || nGates == 30) {
            EXPECT_EQ(picture::FaultsAtEveryZoom(diagram), std::vector<std::string>{});
        }
    }
}

struct FanInCase
{
    const char *label;
    std::function<void(CWiredDiagram &)> build;
};

class DeepFanIns : public ::testing::TestWithParam<FanInCase>
{
};

TEST_P(DeepFanIns, ShowEveryBlockAndClearWires)
{
    CWiredDiagram d;
    GetParam().build(d);
    std::vector<std::pair<std::string, std::string>> connections;
    for (const CPinInfo &pin : d.Diagram().m_pins) {
        if (pin.IsInput() && !pin.m_strPeer.empty())
            connections.emplace_back(pin.m_strPeer, pin.m_strOwner);
    }
    AutoLayout(d);
    const CDiagram &diagram = d.Diagram();
    // The program is the one drawn: the pairs between bands only carry its wires.
    std::vector<std::pair<std::string, std::string>> after;
    for (const CPinInfo &pin : diagram.m_pins) {
        if (pin.IsInput() && !pin.m_strPeer.empty() && !IsJunctionName(pin.m_strOwner))
            after.emplace_back(Source(diagram, pin.m_strPeer), pin.m_strOwner);
    }
    EXPECT_EQ(after, connections);
    EXPECT_EQ(picture::CheckedWires(diagram), diagram.m_wires.GetCount());
    EXPECT_EQ(picture::Faults(diagram), std::vector<std::string>{});
    EXPECT_EQ(picture::FaultsAtEveryZoom(diagram), std::vector<std::string>{});
}

// An OR gate of four inputs.
void FourInputGate(CWiredDiagram &d, const std::string &name)
{
    d.AddWithPins(ITEM_OR, name, {"0"}, {"1", "2", "3", "4"}).m_nInputCount = 5;
}

// Four chains of different depths into one OR, the deepest of 20 blocks.
void ChainsIntoOneGate(CWiredDiagram &d)
{
    FourInputGate(d, "B01");
    d.Add(ITEM_OUTPUT, "Q01");
    d.Wire("B01", "0", "Q01", "1");
    int nBlock = 2;
    const int lengths[] = {3, 8, 12, 20};
    for (int c = 0; c < 4; ++c) {
        const std::string input = Numbered("I", c + 1);
        d.Add(ITEM_INPUT, input);
        std::string last = input;
        for (int k = 0; k < lengths[c]; ++k) {
            const std::string gate = Numbered("B", nBlock++);
            d.Add(ITEM_NOT, gate);
            d.Wire(last, "0", gate, "1");
            last = gate;
        }
        d.Wire(last, "0", "B01", std::to_string(c + 1));
    }
}

// A gate of four inputs at the start of the last band, each input fed from the band above.
void FourSourcesFromTheBandAbove(CWiredDiagram &d)
{
    FourInputGate(d, "B01");
    std::string last = "B01";
    for (int k = 2; k <= 7; ++k) {
        const std::string gate = Numbered("B", k);
        d.Add(ITEM_NOT, gate);
        d.Wire(last, "0", gate, "1");
        last = gate;
    }
    d.Add(ITEM_OUTPUT, "Q01");
    d.Wire(last, "0", "Q01", "1");
    for (int s = 1; s <= 4; ++s) {
        const std::string gate = Numbered("B", 7 + s);
        const std::string input = Numbered("I", s);
        d.Add(ITEM_AND, gate);
        d.Add(ITEM_INPUT, input);
        d.Wire(input, "0", gate, "1");
        d.Wire(gate, "0", "B01", std::to_string(s));
    }
}

// A ladder: each of 20 gates reads the gate before it and an input of its own.
void Ladder(CWiredDiagram &d)
{
    d.Add(ITEM_INPUT, "I01");
    std::string last = "I01";
    for (int g = 1; g <= 20; ++g) {
        const std::string gate = Numbered("B", g);
        const std::string input = Numbered("I", g + 1);
        d.Add(ITEM_AND, gate);
        d.Add(ITEM_INPUT, input);
        d.Wire(last, "0", gate, "1");
        d.Wire(input, "0", gate, "2");
        last = gate;
    }
    d.Add(ITEM_OUTPUT, "Q01");
    d.Wire(last, "0", "Q01", "1");
}

// Timers and counters, whose value captions stand under them, in a chain of 14 blocks.
void ChainWithCaptions(CWiredDiagram &d)
{
    d.Add(ITEM_INPUT, "I01");
    std::string last = "I01";
    for (int k = 1; k <= 14; ++k) {
        const std::string block = Numbered("B", k);
        const int nType = k % 3 == 0 ? ITEM_COUNTER : k % 3 == 1 ? ITEM_TIMER : ITEM_NOT;
        CItemBase &item = d.Add(nType, block);
        if (auto *pTimer = dynamic_cast<CTimer *>(&item))
            pTimer->m_nNumber = k;
        if (auto *pCounter = dynamic_cast<CCounter *>(&item))
            pCounter->m_nNumber = k;
        d.Wire(last, "0", block, "1");
        last = block;
    }
    d.Add(ITEM_OUTPUT, "Q01");
    d.Wire(last, "0", "Q01", "1");
}

INSTANTIATE_TEST_SUITE_P(DeepLayout, DeepFanIns,
                         ::testing::Values(FanInCase{"ChainsOfFourDepthsIntoOneGate", ChainsIntoOneGate},
                                           FanInCase{"FourSourcesFromTheBandAbove", FourSourcesFromTheBandAbove},
                                           FanInCase{"ALadderOfTwentyGates", Ladder},
                                           FanInCase{"TimersAndCountersInAChain", ChainWithCaptions}),
                         [](const auto &info) { return std::string(info.param.label); });

// The largest program the biggest model holds is eleven levels deep: its blocks all stand apart,
// on the pages, however its many wires between the bands are carried.
TEST(DeepLayout, TheLargestModelsBiggestProgramShowsEveryBlock)
{
    CWiredDiagram d;
    BuildLargestModelProgram(d.Diagram());
    const int nBlocks = d.Diagram().m_items.GetCount();
    AutoLayout(d);
    const CDiagram &diagram = d.Diagram();
    EXPECT_GE(diagram.m_items.GetCount(), nBlocks);
    EXPECT_EQ(picture::Overlaps(diagram), std::vector<std::string>{});
    for (const auto &pItem : diagram.m_items) {
        EXPECT_GT(pItem->m_nX, 0) << pItem->m_strName;
        EXPECT_LT(pItem->m_nX + pItem->Width(), g_nPageWidth) << pItem->m_strName;
        EXPECT_LT(pItem->m_nY + pItem->Height(), diagram.m_nPages * g_nPageHeight) << pItem->m_strName;
    }
}

// A user's two-page program of 21 blocks with four junction pairs: Auto Layout made three pages
// of it, threw every junction half to the foot of page 2 and onto page 3, each pair joined by a
// long wire, and ran wires across page lines and through captions. Now each half stands beside the
// block it joins, the program takes the one page its blocks need, and every picture check passes.
TEST(DeepLayout, JunctionPairsStayBesideTheirBlocksOnTheFewestPages)
{
    CWiredDiagram d;
    const auto at = [&](int nType, const char *name, int x, int y, int nNumber = 0) {
        CItemBase &item = d.Add(nType, name, x, y);
        if (auto *pTimer = dynamic_cast<CTimer *>(&item))
            pTimer->m_nNumber = nNumber;
        if (auto *pCounter = dynamic_cast<CCounter *>(&item))
            pCounter->m_nNumber = nNumber;
    };
    at(ITEM_INPUT, "I01", 65, 40);
    at(ITEM_INPUT, "I02", 65, 164);
    at(ITEM_INPUT, "I03", 65, 288);
    at(ITEM_INPUT, "I04", 65, 412);
    at(ITEM_INPUT, "I05", 65, 536);
    at(ITEM_AND, "B01", 321, 100);
    at(ITEM_OR, "B02", 449, 230);
    at(ITEM_TIMER, "B03", 577, 300, 1);
    at(ITEM_COUNTER, "B04", 321, 800, 1);
    at(ITEM_AND, "B05", 705, 900);
    at(ITEM_OUTPUT, "Q01", 961, 900);
    at(ITEM_OUTPUT, "Q02", 961, 760);
    at(ITEM_OUTPUT, "Q03", 961, 1100);
    d.Wire("I01", "0", "B01", "1");
    d.Wire("I02", "0", "B01", "2");
    d.Wire("B01", "0", "B02", "1");
    d.Wire("I03", "0", "B02", "2");
    d.Wire("B02", "0", "B03", "1");
    d.Wire("I04", "0", "B04", "1");
    d.Wire("I05", "0", "B04", "2");
    d.Wire("B03", "0", "B05", "1");
    d.Wire("B04", "0", "B05", "2");
    d.Wire("B05", "0", "Q01", "1");
    d.Wire("B01", "0", "Q02", "1");
    d.Wire("B04", "0", "Q03", "1");
    for (const auto &[from, to] : {std::pair{"B01", "Q02"}, {"B03", "B05"}, {"B04", "B05"}, {"B04", "Q03"}})
        ASSERT_TRUE(d.Diagram().InsertSplitPoint(d.WireIndex(from, to)));
    d.Diagram().m_nPages = 2;
    ASSERT_EQ(d.Diagram().m_items.GetCount(), 21);

    AutoLayout(d);
    const CDiagram &diagram = d.Diagram();
    EXPECT_EQ(diagram.m_nPages, 1);
    // Each half's pin a column's gap from the pin of the block it joins, on its page and at most
    // two rows from it where the cell level with it is taken: no long wire to a far half.
    for (const CWire &wire : diagram.m_wires) {
        const CPinInfo &from = *diagram.m_pins.FindById(wire.m_nFromPin);
        const CPinInfo &to = *diagram.m_pins.FindById(wire.m_nToPin);
        if (IsJunctionName(from.m_strOwner) == IsJunctionName(to.m_strOwner))
            continue;
        const std::string what = from.m_strOwner + " to " + to.m_strOwner;
        EXPECT_LE(std::abs(to.m_nX - from.m_nX), diagram::LayoutColumnStep() - 60) << what;
        EXPECT_LT(std::abs(to.m_nY - from.m_nY), 5 * diagram::LayoutRowStep() / 2) << what;
        EXPECT_EQ(to.m_nY / g_nPageHeight, from.m_nY / g_nPageHeight) << what;
    }
    EXPECT_EQ(picture::CheckedWires(diagram), diagram.m_wires.GetCount());
    EXPECT_EQ(picture::Faults(diagram), std::vector<std::string>{});
    EXPECT_EQ(picture::FaultsAtEveryZoom(diagram), std::vector<std::string>{});
}
