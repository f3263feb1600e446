/*
 * Checks how a diagram joins, moves and cuts wires, and that the pins at both ends follow each
 * change. Every wire is recorded twice: in the wire list, and on the pins, where the output counts
 * its links and the input names its one peer. The tests build small diagrams through
 * CWiredDiagram, change them through the diagram or the view, then look pins up again by block and
 * pin name. The later tests cut wires with junction pairs, whose names come from a limited series,
 * and check that selecting a wire or block brings in both halves.
 */
#include "support/WiredDiagram.h"

#include "platform/DialogRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// Turns the selected indices into names so that cases can be written without knowing list
// positions. A set drops repeats, so an index listed twice does not show here and the counts have
// to be compared as well.
std::set<std::string> SelectedNames(CQuillPCView &view)
{
    std::set<std::string> names;
    for (const int n : view.m_selItems)
        names.insert(view.m_items[n]->m_strName);
    return names;
}

TEST(Wiring, ValidatedWireDrawnFromTheInputStartsAtTheOutput)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.Add(ITEM_INPUT, "I01");
    d.Add(ITEM_OUTPUT, "Q01");
    CDiagram &diagram = d.Diagram();

    // The input pin is passed first and the output second, yet the stored wire has to run from
    // output to input.
    ASSERT_TRUE(diagram.CreateWire(d.In("Q01", "1"), d.Out("I01"), 0));

    ASSERT_EQ(diagram.m_wires.GetCount(), 1);
    const CWire &wire = diagram.m_wires[0];
    EXPECT_EQ(wire.m_strFrom, "I01");
    EXPECT_EQ(wire.m_nFromPin, d.Out("I01").m_nId);
    EXPECT_EQ(wire.m_strTo, "Q01");
    EXPECT_EQ(wire.m_nToPin, d.In("Q01", "1").m_nId);
    // A new wire has no bends of its own; drawing routes such a wire between its pins.
    EXPECT_TRUE(wire.m_points.empty());
    EXPECT_EQ(d.Out("I01").m_nLinkCount, 1);
    // A connected input has m_nPeerPin at 1 and holds the id of the output pin in m_nPeerIndex,
    // not its position in the pin list.
    EXPECT_EQ(d.In("Q01", "1").m_nPeerPin, 1);
    EXPECT_EQ(d.In("Q01", "1").m_strPeer, "I01");
    EXPECT_EQ(d.In("Q01", "1").m_nPeerIndex, d.Out("I01").m_nId);
}

TEST(Wiring, SecondWireOntoAnOccupiedInputIsRefusedSilently)
{
    CWiredDiagram d{CWiredDiagram::Host::View};
    d.Add(ITEM_INPUT, "I01");
    d.Add(ITEM_INPUT, "I02");
    d.Add(ITEM_OUTPUT, "Q01");
    CDiagram &diagram = d.Diagram();
    ASSERT_TRUE(diagram.CreateWire(d.Out("I01"), d.In("Q01", "1"), 0));

    // Set up before the refused call so that a dialog opened by it would be recorded; the list has
    // to stay empty.
    platform::ScopedDialogScript script;
    EXPECT_FALSE(diagram.CreateWire(d.Out("I02"), d.In("Q01", "1"), 0));
    EXPECT_EQ(diagram.m_wires.GetCount(), 1);
    EXPECT_EQ(d.In("Q01", "1").m_strPeer, "I01");
    EXPECT_EQ(d.Out("I02").m_nLinkCount, 0);
    EXPECT_TRUE(script.Dialogs().isEmpty());
}

TEST(Wiring, WireWhosePinIsUnknownIsNotCreated)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.Add(ITEM_INPUT, "I01");
    CPinInfo ghost;
    // No pin of the diagram has this id. The refusal must come before anything is counted, so the
    // link count of I01 stays 0.
    ghost.m_nId = 999;
    EXPECT_FALSE(d.Diagram().CreateWire(d.Out("I01"), ghost, 1));
    EXPECT_EQ(d.Diagram().m_wires.GetCount(), 0);
    EXPECT_EQ(d.Out("I01").m_nLinkCount, 0);
}

// Wire 0 joins I01 to Q01 and wire 1 joins I02 to Q02, which leaves Q03 as the only free input.
// Each test starts from a fresh copy of this diagram.
struct ReconnectFixture : ::testing::Test
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    void SetUp() override
    {
        for (const char *name : {"I01", "I02"})
            d.Add(ITEM_INPUT, name);
        for (const char *name : {"Q01", "Q02", "Q03"})
            d.Add(ITEM_OUTPUT, name);
        d.Wire("I01", "0", "Q01", "1");
        d.Wire("I02", "0", "Q02", "1");
        // The two bends are a marker: a refused move must keep them and a successful one must
        // clear them, because the old route no longer fits the new pins.
        d.Diagram().m_wires[0].m_points = {CPoint{5, 5}, CPoint{5, 9}};
    }
};

TEST_F(ReconnectFixture, EndDraggedOntoAnOccupiedInputIsRefused)
{
    // The second argument picks the side to move, 1 for the wire's end and 0 for its start; the
    // third is the new pin's position in the pin list, not its id.
    d.Diagram().ReconnectWire(0, 1, d.PinIndex("Q02", "1", 0), 0);
    EXPECT_EQ(d.Diagram().m_wires[0].m_strTo, "Q01");
    EXPECT_EQ(d.In("Q01", "1").m_strPeer, "I01");
    EXPECT_EQ(d.In("Q02", "1").m_strPeer, "I02");
    EXPECT_EQ(d.Diagram().m_wires[0].m_points.size(), 2u);
}

TEST_F(ReconnectFixture, EndDraggedOntoAFreeInputMovesTheConnection)
{
    d.Diagram().ReconnectWire(0, 1, d.PinIndex("Q03", "1", 0), 0);
    const CWire &wire = d.Diagram().m_wires[0];
    EXPECT_EQ(wire.m_strTo, "Q03");
    EXPECT_EQ(wire.m_nToPin, d.In("Q03", "1").m_nId);
    EXPECT_TRUE(wire.m_points.empty());
    // The input left behind must be released completely, otherwise it would still count as
    // occupied and refuse its next wire.
    EXPECT_EQ(d.In("Q01", "1").m_nPeerPin, 0);
    EXPECT_EQ(d.In("Q01", "1").m_strPeer, "");
    EXPECT_EQ(d.In("Q03", "1").m_nPeerPin, 1);
    EXPECT_EQ(d.In("Q03", "1").m_strPeer, "I01");
    EXPECT_EQ(d.In("Q03", "1").m_nPeerIndex, d.Out("I01").m_nId);
}

// Only inputs are limited to one wire; an output may feed several. The link moves from one count
// to the other, I01 going from 1 to 0 and I02 from 1 to 2, and the untouched input gets a new peer
// name and id.
TEST_F(ReconnectFixture, StartDraggedOntoAnOutputWithOtherWiresIsAllowed)
{
    d.Diagram().ReconnectWire(0, 0, d.PinIndex("I02", "0", 1), 0);
    const CWire &wire = d.Diagram().m_wires[0];
    EXPECT_EQ(wire.m_strFrom, "I02");
    EXPECT_TRUE(wire.m_points.empty());
    EXPECT_EQ(d.Out("I01").m_nLinkCount, 0);
    EXPECT_EQ(d.Out("I02").m_nLinkCount, 2);
    EXPECT_EQ(d.In("Q01", "1").m_strPeer, "I02");
    EXPECT_EQ(d.In("Q01", "1").m_nPeerIndex, d.Out("I02").m_nId);
}

TEST_F(ReconnectFixture, IndicesOutsideTheListsChangeNothing)
{
    // The first call has a valid wire and a bad pin index; the other two have a valid pin index
    // and a wire index past the end or below zero.
    d.Diagram().ReconnectWire(0, 1, -1, 0);
    d.Diagram().ReconnectWire(7, 1, 0, 0);
    d.Diagram().ReconnectWire(-1, 0, 0, 1);
    EXPECT_EQ(d.Diagram().m_wires[0].m_strTo, "Q01");
    EXPECT_EQ(d.Diagram().m_wires[1].m_strTo, "Q02");
}

struct SplitFixture : ::testing::Test
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    // Refers into d, so it must be declared after it: members are initialised in the order of
    // their declaration.
    CDiagram &diagram = d.Diagram();
    void SetUp() override
    {
        d.Add(ITEM_INPUT, "I01", 100, 100);
        d.Add(ITEM_AND, "B01", 400, 300);
        // The pins are placed by hand, the output at 160, 130 and the input at 400, 330, so that
        // the positions expected after a cut can be worked out.
        d.Pin("I01", "0", 1).m_nX = 160;
        d.Pin("I01", "0", 1).m_nY = 130;
        d.In("B01", "2").m_nX = 400;
        d.In("B01", "2").m_nY = 330;
        d.Wire("I01", "0", "B01", "2");
    }
};

// Cutting wire 0 puts an entry half at the source and an exit half at the target. The old wire
// then ends at the entry half and a new wire runs from the exit half to the old target.
TEST_F(SplitFixture, JunctionPairTakesTheCutWire)
{
    ASSERT_TRUE(diagram.InsertSplitPoint(0));

    const auto &entry = d.Block<CSplitBlock>("101");
    const auto &exit = d.Block<CSplitBlock>("102");
    EXPECT_EQ(entry.m_nType, ITEM_SPLIT);
    EXPECT_EQ(entry.m_nValue, 0);
    // Each half names the far side of the cut: the entry half gives the target block and pin, the
    // exit half the source block.
    EXPECT_EQ(entry.m_strComment, "B01/2");
    // The entry half lies 12 right of the source pin, 160 + 12 = 172, and 48 above it, 130 - 48 =
    // 82. Its own pin is on its left edge, 12 below its top.
    EXPECT_EQ(entry.m_nX, 172);
    EXPECT_EQ(entry.m_nY, 82);
    EXPECT_EQ(exit.m_nValue, 1);
    EXPECT_EQ(exit.m_strComment, "I01");
    // The exit half ends exactly at the target pin: 400 - 48 = 352 across and 330 - 12 = 318 down,
    // so its output pin falls on 400, 330.
    EXPECT_EQ(exit.m_nX, 352);
    EXPECT_EQ(exit.m_nY, 318);

    const CPinInfo &entryPin = d.In("101", "");
    EXPECT_EQ(entryPin.m_nX, 172);
    EXPECT_EQ(entryPin.m_nY, 94);
    EXPECT_EQ(entryPin.m_nPeerPin, 1);
    EXPECT_EQ(entryPin.m_strPeer, "I01");
    EXPECT_EQ(entryPin.m_nPeerIndex, d.Out("I01").m_nId);
    const CPinInfo &exitPin = d.Out("102", "");
    EXPECT_EQ(exitPin.m_nX, 400);
    EXPECT_EQ(exitPin.m_nY, 330);
    EXPECT_EQ(exitPin.m_nLinkCount, 1);

    ASSERT_EQ(diagram.m_wires.GetCount(), 2);
    const CWire &cut = diagram.m_wires[0];
    EXPECT_EQ(cut.m_strFrom, "I01");
    EXPECT_EQ(cut.m_strTo, "101");
    EXPECT_EQ(cut.m_nToPin, entryPin.m_nId);
    EXPECT_TRUE(cut.m_points.empty());
    // The wire now ends at the entry half, but these rectangles keep the geometry from before the
    // cut: the two original pins, and a vertical run halfway between them at (160 + 400) / 2 =
    // 280.
    EXPECT_EQ(cut.m_rcEnds, (CRect{160, 130, 400, 330}));
    // The route the cut wire was drawn with before the cut.
    EXPECT_EQ(cut.m_rcBends, (CRect{280, 130, 280, 330}));
    // The new wire is appended, so the cut wire and those after it keep their indices. Tests that
    // cut several wires in a row count on this.
    EXPECT_EQ(diagram.m_wires[1].m_strFrom, "102");
    EXPECT_EQ(diagram.m_wires[1].m_strTo, "B01");

    const CPinInfo &target = d.In("B01", "2");
    EXPECT_EQ(target.m_strPeer, "102");
    EXPECT_EQ(target.m_nPeerIndex, exitPin.m_nId);
    EXPECT_EQ(target.m_nPeerPin, 1);
    // The source still has one wire, which merely ends elsewhere, so its count must not rise.
    EXPECT_EQ(d.Out("I01").m_nLinkCount, 1);
}

TEST_F(SplitFixture, SecondJunctionOfOneSourceStacksLower)
{
    d.Wire("I01", "0", "B01", "3");
    ASSERT_TRUE(diagram.InsertSplitPoint(0));
    ASSERT_TRUE(diagram.InsertSplitPoint(1));
    // Both entry halves belong to I01 and would cover each other at the same height; the second
    // goes 48 units further down.
    EXPECT_EQ(d.Block<CSplitBlock>("103").m_nY, d.Block<CSplitBlock>("101").m_nY + 48);
    EXPECT_EQ(d.Block<CSplitBlock>("103").m_strComment, "B01/3");
    EXPECT_EQ(d.In("B01", "3").m_strPeer, "104");
}

TEST_F(SplitFixture, PairNamesSkipAnExitNameAlreadyTaken)
{
    // A lone exit half "102" left by an earlier paste: the new pair must not duplicate it.
    d.AddWithPins(ITEM_SPLIT, "102", {""}, {});
    ASSERT_TRUE(diagram.InsertSplitPoint(0));
    EXPECT_GE(diagram.m_items.FindByName("103"), 0);
    EXPECT_GE(diagram.m_items.FindByName("104"), 0);
    // 101 is free but stays unused, because a pair needs both of its numbers: with 102 taken, the
    // next pair is 103 and 104.
    EXPECT_EQ(diagram.m_items.FindByName("101"), -1);
    int nNamed102 = 0;
    for (const auto &pItem : diagram.m_items)
        nNamed102 += pItem->m_strName == "102" ? 1 : 0;
    EXPECT_EQ(nNamed102, 1);
}

TEST(Wiring, PairsPastTheFortyNinthTakeTheFourDigitSeriesUntilItIsFull)
{
    // A big program laid out on many pages needs more pairs than the "1nn" names hold: the 50th
    // pair is "1101"/"1102", still told by its name and its partner by its number.
    constexpr int kPairs = 498;
    CWiredDiagram d{CWiredDiagram::Host::View};
    d.Add(ITEM_INPUT, "I01");
    // Makes one wire more than there are pairs, so that the last one is left to be refused. Every
    // wire gets its own output block since an input takes a single wire, and wire k has index k -
    // 1.
    for (int k = 1; k <= kPairs + 1; ++k) {
        const std::string name = "O" + std::to_string(k);
        d.AddWithPins(ITEM_OUTPUT, name, {}, {"1"});
        d.Wire("I01", "0", name, "1");
    }
    CDiagram &diagram = d.Diagram();
    for (int k = 0; k < 49; ++k)
        ASSERT_TRUE(diagram.InsertSplitPoint(k)) << k;
    // The short series ends with 197 and 198 after 49 pairs. The long one runs from 1101 to 1998,
    // which is 898 names or 449 pairs, 498 in all.
    EXPECT_EQ(diagram.FreeJunctionPairs(), kPairs - 49);
    ASSERT_TRUE(diagram.InsertSplitPoint(49));
    EXPECT_EQ(diagram.m_items.FindByName("199"), -1);
    EXPECT_EQ(diagram.m_items.FindByName("200"), -1);
    EXPECT_EQ(d.Block<CSplitBlock>("1101").m_strComment, "O50/1");
    EXPECT_EQ(d.Block<CSplitBlock>("1102").m_strComment, "I01");
    EXPECT_EQ(d.In("O50", "1").m_strPeer, "1102");

    // The wire out of the exit half brings both halves into a selection, as for any pair.
    std::deque<int> selItems;
    int nSelItems = 0;
    // The cut has just appended the exit half's wire, so it is the last in the list.
    const std::deque<int> selWires{diagram.m_wires.GetCount() - 1};
    ASSERT_EQ(diagram.m_wires[selWires.front()].m_strFrom, "1102");
    EXPECT_EQ(diagram.SelectWireSplitPoints(selItems, nSelItems, selWires), 2);
    EXPECT_EQ(diagram.SelectWireSplitPoints(selItems, nSelItems, selWires), 2) << "no half twice";

    for (int k = 50; k < kPairs; ++k)
        ASSERT_TRUE(diagram.InsertSplitPoint(k)) << k;
    EXPECT_EQ(diagram.FreeJunctionPairs(), 0);
    EXPECT_GE(diagram.m_items.FindByName("1998"), 0);

    // Taken before the refused cut to show that it leaves no lone half or wire behind. Unlike an
    // occupied input, running out of names is reported in a dialog.
    const int nItems = diagram.m_items.GetCount();
    const int nWires = diagram.m_wires.GetCount();
    platform::ScopedDialogScript script;
    EXPECT_FALSE(diagram.InsertSplitPoint(kPairs));
    EXPECT_EQ(script.Dialogs().size(), 1);
    EXPECT_EQ(diagram.m_items.GetCount(), nItems);
    EXPECT_EQ(diagram.m_wires.GetCount(), nWires);
    EXPECT_EQ(diagram.m_wires[kPairs].m_strTo, "O" + std::to_string(kPairs + 1));
    int nSplit = 0;
    for (const auto &pItem : diagram.m_items) {
        if (pItem->m_nType != ITEM_SPLIT)
            continue;
        ++nSplit;
        const int n = std::stoi(pItem->m_strName);
        EXPECT_TRUE((n >= 101 && n <= 198) || (n >= 1101 && n <= 1998)) << pItem->m_strName;
        EXPECT_EQ(n % 2 == 0, static_cast<const CSplitBlock &>(*pItem).m_nValue != 0)
            << pItem->m_strName << ": entry halves odd, exit halves even";
    }
    EXPECT_EQ(nSplit, 2 * kPairs);
}

struct UniqueNameCase
{
    const char *prefix;
    std::vector<std::string> names;
    const char *expected;
};

class MakeUniqueName : public ::testing::TestWithParam<UniqueNameCase>
{
};

// Every name is given to a marker without pins, whatever its prefix, so only the names can decide
// the result.
TEST_P(MakeUniqueName, GivesTheFirstFreeNumber)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    for (const std::string &name : GetParam().names)
        d.AddWithPins(ITEM_MARKER, name, {}, {});
    EXPECT_EQ(d.Diagram().MakeUniqueName(GetParam().prefix), GetParam().expected);
}

// The cases cover a gap that is filled before the end of the series, an empty diagram, the step
// from 09 to 10, a prefix that is itself a digit, and names with another prefix, which do not take
// up a number.
INSTANTIATE_TEST_SUITE_P(
    Wiring, MakeUniqueName,
    ::testing::Values(UniqueNameCase{"M", {"M01", "M03"}, "M02"}, UniqueNameCase{"M", {}, "M01"},
                      UniqueNameCase{"B", {"B01", "B02", "B03", "B04", "B05", "B06", "B07", "B08", "B09"}, "B10"},
                      UniqueNameCase{"1", {"101", "102"}, "103"}, UniqueNameCase{"B", {"M01", "B02"}, "B01"}));

TEST(Wiring, AddWireBetweenPinsJoinsWithoutChecksAndIgnoresBadIndices)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.Add(ITEM_INPUT, "I01");
    d.Add(ITEM_OUTPUT, "Q01");
    CDiagram &diagram = d.Diagram();
    // The arguments are positions in the pin list. One bad position on either side is enough for
    // nothing to be added.
    diagram.AddWireBetweenPins(-1, 0);
    diagram.AddWireBetweenPins(0, 99);
    EXPECT_EQ(diagram.m_wires.GetCount(), 0);
    diagram.AddWireBetweenPins(d.PinIndex("I01", "0", 1), d.PinIndex("Q01", "1", 0));
    ASSERT_EQ(diagram.m_wires.GetCount(), 1);
    EXPECT_EQ(d.In("Q01", "1").m_strPeer, "I01");
    EXPECT_EQ(d.Out("I01").m_nLinkCount, 1);
}

// Selection before a delete: I01 -> 101 | 102 -> B01, and I02 -> B01 directly.
struct SplitSelectionCase
{
    // Becomes part of the test's name, so it must be unique among the cases and made of letters,
    // digits or underscores.
    const char *label;
    std::vector<std::pair<std::string, std::string>> wires; // selected wires (from, to)
    std::vector<std::string> blocks;                        // selected blocks
    // The whole selection afterwards, including the blocks the case selected itself.
    std::set<std::string> expected;
};

class SelectWireSplitPoints : public ::testing::TestWithParam<SplitSelectionCase>
{
};

TEST_P(SelectWireSplitPoints, BringsBothHalvesOfEveryPairTouched)
{
    CWiredDiagram d{CWiredDiagram::Host::View};
    d.Add(ITEM_INPUT, "I01");
    d.Add(ITEM_INPUT, "I02");
    d.Add(ITEM_AND, "B01");
    d.Wire("I01", "0", "B01", "1");
    d.Wire("I02", "0", "B01", "2");
    CQuillPCView &view = d.View();
    // Cuts the wire from I01, so the cases can name the wires I01 to 101 and 102 to B01; the wire
    // from I02 stays whole.
    ASSERT_TRUE(view.InsertSplitPoint(0));

    for (const auto &[from, to] : GetParam().wires) {
        const int n = d.WireIndex(from, to);
        ASSERT_GE(n, 0);
        // A selection is held in three places, the flag on the object, the list of indices and the
        // count, and all three have to be set to agree, as for the blocks below.
        view.m_wires[n].m_bSelected = 1;
        view.m_selWires.push_back(n);
        view.m_nSelWires += 1;
    }
    for (const std::string &name : GetParam().blocks) {
        const int n = view.m_items.FindByName(name);
        view.m_items[n]->m_bSelected = 1;
        view.m_selItems.push_back(n);
        view.m_nSelItems += 1;
    }
    // Returns the number of all selected items, not just those it added: with 101 already selected
    // the result is still 2.
    const int nSelected = view.SelectWireSplitPoints();
    EXPECT_EQ(SelectedNames(view), GetParam().expected);
    EXPECT_EQ(nSelected, static_cast<int>(GetParam().expected.size()));
    EXPECT_EQ(view.m_nSelItems, static_cast<int>(view.m_selItems.size()));
    // Checks the flags in both directions: each half brought in must be flagged, and no other item
    // may be.
    for (const auto &pItem : view.m_items)
        EXPECT_EQ(pItem->m_bSelected != 0, GetParam().expected.count(pItem->m_strName) == 1) << pItem->m_strName;
}

// A selected block brings in the junctions on its wires but not the blocks at their far ends:
// selecting B01 adds 101 and 102 and leaves out I01 and I02.
INSTANTIATE_TEST_SUITE_P(
    Wiring, SelectWireSplitPoints,
    ::testing::Values(SplitSelectionCase{"WireLeavingExitHalf", {{"102", "B01"}}, {}, {"101", "102"}},
                      SplitSelectionCase{"WireIntoEntryHalf", {{"I01", "101"}}, {}, {"101", "102"}},
                      SplitSelectionCase{"PlainWire", {{"I02", "B01"}}, {}, {}},
                      SplitSelectionCase{"TargetBlock", {}, {"B01"}, {"B01", "101", "102"}},
                      SplitSelectionCase{"SourceBlock", {}, {"I01"}, {"I01", "101", "102"}},
                      SplitSelectionCase{"AlreadySelectedHalf", {{"102", "B01"}}, {"101"}, {"101", "102"}}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
