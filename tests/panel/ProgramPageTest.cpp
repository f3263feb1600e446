// The programming page's cells and the operand model, over small hand-made diagrams.
#include "model/Blocks.h"
#include "model/Diagram.h"
#include "model/DiagramSupport.h"
#include "model/ItemFactory.h"
#include "panel/LcdCodes.h"
#include "panel/ProgramBuild.h"
#include "panel/ProgramPage.h"
#include "platform/InstallDir.h"
#include "platform/ResourceLibrary.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A block with the pin records the panel would give it, appended to the diagram.
CItemBase &Add(CDiagram &d, int nType, const std::string &name)
{
    // The name goes in before the pin records are built, because Feed finds a record by its
    // owner's name. The records are copied to m_pins, where a block of the diagram has them.
    auto item = NewBlockOfType(nType);
    item->SetName(name);
    d.BuildPanelPinList(item.get());
    for (const CPinInfo &pin : d.m_panelPins)
        d.m_pins.Add(pin);
    // Empties the pending list again, so a test that later reads m_panelPins finds what the code
    // under test put there and not the leftovers of its setup.
    d.m_panelPins.RemoveAll();
    // The reference is taken while item still owns the block; after the move item is null. The
    // block stays at its address, since the diagram holds it by pointer, so the reference lasts as
    // long as the diagram keeps the block.
    CItemBase &ref = *item;
    d.m_items.Add(std::move(item));
    return ref;
}

// Connects an input by writing the source's name into its pin record. No wire is drawn and the
// peer need not exist, which the case with the missing junction half relies on. The peer's pin is
// 1 whatever its type. A wrong owner or pin name changes nothing and reports nothing.
void Feed(CDiagram &d, const std::string &owner, const std::string &pin, const std::string &peer)
{
    for (CPinInfo &record : d.m_pins) {
        if (record.IsInput() && record.m_strOwner == owner && record.m_strPin == pin) {
            record.m_strPeer = peer;
            record.m_nPeerPin = 1;
        }
    }
}

// Turns cells back into text by trying which character has the cell's code. The caller keeps
// nFirst + nCount within 48.
std::string Text(const std::array<LcdCode, 48> &cells, int nFirst, int nCount)
{
    std::string text;
    for (int c = nFirst; c < nFirst + nCount; ++c) {
        const LcdCode code = cells[static_cast<std::size_t>(c)];
        // A code that belongs to no listed character, such as a frame piece, reads as '_', so it
        // can't pass for a blank in a comparison.
        char found = '_';
        for (char ch : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-.")) {
            if (lcd::CharToLcdCode(ch) == code)
                found = ch;
        }
        text += code == lcd::kBlank ? ' ' : found;
    }
    return text;
}

// One row of the table: build fills an empty diagram, block names the one whose page is drawn, and
// nCount cells from nCell on must read as expected.
struct PageCase
{
    const char *what;
    std::function<void(CDiagram &)> build;
    const char *block;
    // The 48 cells are four rows of 12, so 0, 12, 24 and 36 start the rows and cell 28 is the
    // fifth cell of the third row.
    int nCell;
    int nCount;
    const char *expected;
};

// GoogleTest finds this overload by argument lookup and prints the case's text in place of the raw
// bytes of the struct.
void PrintTo(const PageCase &c, std::ostream *os)
{
    *os << c.what;
}

class ProgramPageCells : public ::testing::TestWithParam<PageCase>
{
};

TEST_P(ProgramPageCells, ShowsTheSourceByTheNameRule)
{
    const PageCase &c = GetParam();
    CDiagram d;
    c.build(d);
    // The cases add their blocks in differing numbers, so the block is looked up by name. The
    // ASSERT ends the test before a null pointer would be dereferenced below.
    const CItemBase *pItem = d.m_items.GetAt(d.m_items.FindByName(c.block));
    ASSERT_NE(pItem, nullptr);
    std::array<LcdCode, 48> cells{};
    // "Q01" is the block being fed and "I01" the default fast input. Two cases expect these
    // arguments back: B07 shows Q01 at cell 33, and the counter in mode 7 shows I01 at cell 0.
    panel::BuildBlockEditPage(cells, d, *pItem, "Q01", "I01");
    EXPECT_EQ(Text(cells, c.nCell, c.nCount), c.expected) << c.what;
}

// GoogleTest allows no spaces in a test name, so the tests are called Case0, Case1 and so on, and
// the readable text goes into the failure message. Inserting a case renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramPageCells,
    ::testing::Values(
        PageCase{"an open output shows Nop", [](CDiagram &d) { Add(d, ITEM_OUTPUT, "Q01"); }, "Q01", 24, 3, "Nop"},
        PageCase{"an output's own name", [](CDiagram &d) { Add(d, ITEM_OUTPUT, "Q01"); }, "Q01", 28, 3, "Q01"},
        PageCase{"analog input Ai01 shows Ai",
                 [](CDiagram &d) {
                     Add(d, ITEM_OUTPUT, "Q01");
                     Add(d, ITEM_AINPUT, "Ai01");
                     // The channel number is dropped here: Ai01 gives "Ai" and a blank third cell,
                     // while the comparator's row below shows the channel.
                     Feed(d, "Q01", "1", "Ai01");
                 },
                 "Q01", 24, 3, "Ai "},
        PageCase{"the high constant shows Hi",
                 [](CDiagram &d) {
                     Add(d, ITEM_MARKER, "M02");
                     Add(d, ITEM_HIGH, "High01");
                     Feed(d, "M02", "1", "High01");
                 },
                 "M02", 24, 3, "Hi "},
        PageCase{"a three-character name shows whole",
                 [](CDiagram &d) {
                     Add(d, ITEM_OUTPUT, "Q01");
                     Add(d, ITEM_AND, "B01");
                     Feed(d, "Q01", "1", "B01");
                 },
                 "Q01", 24, 3, "B01"},
        PageCase{"a comparator's analog row shows A and the channel",
                 [](CDiagram &d) {
                     Add(d, ITEM_ANALOG_COMPARE, "B01");
                     Add(d, ITEM_AINPUT, "Ai03");
                     // Pin 2 of the comparator is drawn in the second row, so Ai03 appears as "A3"
                     // in cells 12 and 13.
                     Feed(d, "B01", "2", "Ai03");
                 },
                 "B01", 12, 2, "A3"},
        PageCase{"an open comparator row shows A1", [](CDiagram &d) { Add(d, ITEM_ANALOG_COMPARE, "B01"); }, "B01",
                 24, 2, "A1"},
        PageCase{"a junction pair shows the block feeding it",
                 [](CDiagram &d) {
                     Add(d, ITEM_OUTPUT, "Q01");
                     Add(d, ITEM_INPUT, "I03");
                     Add(d, ITEM_SPLIT, "101").SetComment("Q01/1");
                     Add(d, ITEM_SPLIT, "102").SetComment("I03");
                     // Q01's record names junction 102 and not a block. The page has to go on to
                     // 102's comment, which holds the source I03; the other half, 101, holds the
                     // fed end, Q01 pin 1.
                     Feed(d, "Q01", "1", "102");
                 },
                 "Q01", 24, 3, "I03"},
        PageCase{"a junction half that is gone shows Nop",
                 [](CDiagram &d) {
                     Add(d, ITEM_OUTPUT, "Q01");
                     // No block 104 is added, so the name leads nowhere and the input counts as
                     // open.
                     Feed(d, "Q01", "1", "104");
                 },
                 "Q01", 24, 3, "Nop"},
        PageCase{"a function block shows its name and the block it feeds",
                 [](CDiagram &d) { Add(d, ITEM_OR, "B07"); }, "B07", 9, 3, "B07"},
        PageCase{"the fed block", [](CDiagram &d) { Add(d, ITEM_OR, "B07"); }, "B07", 33, 3, "Q01"},
        PageCase{"a gate's three inputs",
                 [](CDiagram &d) {
                     Add(d, ITEM_NAND, "B01");
                     Add(d, ITEM_INPUT, "I02");
                     Feed(d, "B01", "3", "I02");
                 },
                 "B01", 36, 3, "I02"},
        PageCase{"a NAND's label", [](CDiagram &d) { Add(d, ITEM_NAND, "B01"); }, "B01", 16, 4, "NAND"},
        PageCase{"a timer in mode 0 has one input row",
                 [](CDiagram &d) { Add(d, ITEM_TIMER, "B01"); }, "B01", 24, 3, "   "},
        PageCase{"a timer offers its parameter page",
                 [](CDiagram &d) { Add(d, ITEM_TIMER, "B01"); }, "B01", 36, 3, "Par"},
        PageCase{"an open high-speed counter input shows the default fast input",
                 [](CDiagram &d) {
                     auto &c = static_cast<CCounter &>(Add(d, ITEM_COUNTER, "B01"));
                     // The mode is changed after Add has built the pin records, and nothing is fed
                     // to the input. I01 therefore comes from the argument of BuildBlockEditPage.
                     c.m_nMode = 7;
                 },
                 "B01", 0, 3, "I01"}),
    [](const ::testing::TestParamInfo<PageCase> &info) { return "Case" + std::to_string(info.index); });

TEST(ProgramPage, OutputSideRowsFollowTheBlock)
{
    // PWM shows four input rows, shift two, the others one; unused rows stay blank.
    CDiagram d;
    // The order matters: the PWM becomes m_items[0] and the shift block m_items[1], and the pages
    // below are built by these indexes.
    Add(d, ITEM_PWM, "P01");
    Add(d, ITEM_SHIFT, "S01");
    std::array<LcdCode, 48> cells{};
    panel::BuildBlockEditPage(cells, d, *d.m_items[0], "", "I01");
    for (const int row : {0, 12, 24, 36})
        EXPECT_EQ(Text(cells, row, 3), "Nop") << row;
    // The same cells are used again and still hold the PWM's "Nop" in all four rows. The blanks
    // expected in rows 0 and 36 appear only if the page builder clears the rows that a shift block
    // doesn't use.
    panel::BuildBlockEditPage(cells, d, *d.m_items[1], "", "I01");
    EXPECT_EQ(Text(cells, 0, 3), "   ");
    EXPECT_EQ(Text(cells, 12, 3), "Nop");
    EXPECT_EQ(Text(cells, 24, 3), "Nop");
    EXPECT_EQ(Text(cells, 36, 3), "   ");
}

namespace {

// The arms of a frame piece as its LCD bitmap draws them: a line from the middle of the cell up,
// down, to the left or to the right edge.
struct Arms
{
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
    // EXPECT_EQ compares frame pieces by their four arms, so two different codes with the same
    // drawing count as equal.
    bool operator==(const Arms &) const = default;
};

// Lets a failed EXPECT_EQ name the arms, for example "up down left " for an edge with an input
// stub.
std::ostream &operator<<(std::ostream &os, const Arms &a)
{
    return os << (a.up ? "up " : "") << (a.down ? "down " : "") << (a.left ? "left " : "") << (a.right ? "right" : "");
}

// Reads a frame piece from its pixels, so the test depends on what the user sees and not on the
// numbers of the codes. The caller checks the bitmap's size first, as the pixel positions are
// fixed.
Arms ArmsOf(const QImage &glyph)
{
    // Lines of the 8 x 16 glyph body drawn at (1, 1): the vertical one in column 5, the
    // horizontal one in row 8.
    const auto dark = [&glyph](int x, int y) { return QColor(glyph.pixel(x, y)).lightness() < 128; };
    // True if at least one pixel of the rectangle is dark; both ends of each range are included.
    const auto any = [&](int x0, int x1, int y0, int y1) {
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                if (dark(x, y))
                    return true;
        return false;
    };
    // The outer ends of the lines are probed and not the middle, which a line in another direction
    // would darken too. The order must be that of the members of Arms: up, down, left, right.
    return {any(5, 5, 2, 4), any(5, 5, 13, 15), any(1, 2, 8, 8), any(8, 8, 8, 8)};
}

} // namespace

// The programming page draws each block in a frame: its corners, edges and the stubs where an
// input enters and the output leaves are frame pieces, not the letters and signs that share the
// character table.
TEST(ProgramPage, BlockFramesAreDrawnWithFramePieces)
{
    // The real LCD bitmaps are needed, so FBDsrc.dll has to be in the default install folder;
    // without it the test stops at the ASSERT.
    platform::CResourceLibrary lib;
    ASSERT_TRUE(lib.Load(platform::DefaultInstallDir(), "FBDsrc.dll"));
    // The values stand for up, down, left, right. A top left corner {false, true, false, true}
    // thus runs down and to the right, and an input stub is an edge with a left arm added.
    constexpr Arms kTopLeft{false, true, false, true}, kTopRight{false, true, true, false},
        kBottomLeft{true, false, false, true}, kBottomRight{true, false, true, false}, kEdge{true, true, false, false},
        kInput{true, true, true, false}, kOutput{true, true, false, true}, kTopInput{false, true, true, true},
        kBottomInput{true, false, true, true};
    struct Case
    {
        const char *what;
        int type;
        std::vector<std::pair<int, Arms>> cells;
    };
    // The frame's left side is column 3 and its right side column 8, so the third row has them at
    // 24 + 3 = 27 and 24 + 8 = 32. An output has its input stub at 27 and a plain edge at 32,
    // where the gate has its output stub. The PWM uses all four rows, so its left corners at 3 and
    // 39 carry stubs as well.
    const Case cases[] = {
        {"an output", ITEM_OUTPUT,
         {{3, kTopLeft}, {8, kTopRight}, {15, kEdge}, {20, kEdge}, {27, kInput}, {32, kEdge}, {39, kBottomLeft},
          {44, kBottomRight}}},
        {"a shift block", ITEM_SHIFT, {{3, kTopLeft}, {15, kInput}, {27, kInput}, {39, kBottomLeft}}},
        {"a PWM block", ITEM_PWM, {{3, kTopInput}, {15, kInput}, {27, kInput}, {39, kBottomInput}, {8, kTopRight}}},
        {"a gate", ITEM_AND, {{8, kTopRight}, {20, kEdge}, {32, kOutput}, {44, kBottomRight}}},
    };
    for (const Case &c : cases) {
        CDiagram d;
        Add(d, c.type, c.type == ITEM_AND ? "B01" : c.type == ITEM_OUTPUT ? "Q01" : c.type == ITEM_PWM ? "P01" : "S01");
        std::array<LcdCode, 48> cells{};
        cells.fill(lcd::kBlank);
        panel::BuildBlockEditPage(cells, d, *d.m_items[0], "Q01", "I01");
        for (const auto &[cell, arms] : c.cells) {
            const LcdCode code = cells[static_cast<std::size_t>(cell)];
            // The cell's code is also the number of its bitmap in the library.
            const QImage glyph = lib.LoadBitmap(code);
            // A code without a bitmap of 10 x 18 pixels ends the test here, before ArmsOf reads
            // pixels at fixed positions.
            ASSERT_EQ(glyph.size(), QSize(10, 18)) << c.what << ", cell " << cell << ", code " << code;
            EXPECT_EQ(ArmsOf(glyph), arms) << c.what << ", cell " << cell << ", code " << code;
        }
        // The top and bottom edges between the corners stay the dash of the character table.
        for (const int cell : {4, 5, 6, 7, 40, 41, 42, 43}) {
            if (c.type != ITEM_AND) {
                EXPECT_EQ(cells[static_cast<std::size_t>(cell)], lcd::CharToLcdCode('-')) << c.what << ", cell " << cell;
            }
        }
    }
}

TEST(ProgramOperands, NamesAndNumbers)
{
    // Both ways of writing 12 are read: "0C" with a letter for the ones, and plain decimal "12".
    // Read as hexadecimal, B12 would give 18.
    EXPECT_EQ(panel::GetNameNumber("M0C"), 12);
    EXPECT_EQ(panel::GetNameNumber("Q07"), 7);
    EXPECT_EQ(panel::GetNameNumber("B12"), 12);
    EXPECT_EQ(panel::MakeOutputName(0, 1), "Q01");
    // Names are made with the letter form, so output number 12 of kind 2 is M0C, which
    // GetNameNumber above turns back into 12.
    EXPECT_EQ(panel::MakeOutputName(2, 12), "M0C");
    // A kind past the end of the list gives an empty name and no error; MakeInputName does the
    // same below.
    EXPECT_EQ(panel::MakeOutputName(8, 1), "");
    EXPECT_EQ(panel::MakeInputName(6, 1), "High01");
    EXPECT_EQ(panel::MakeInputName(8, 1), "");
    CDiagram d;
    EXPECT_EQ(d.GetTypeOfName("High01"), ITEM_HIGH);
    EXPECT_EQ(d.GetTypeOfName("HS-I01"), ITEM_HSINPUT);
    EXPECT_EQ(d.GetTypeOfName("Ai01"), ITEM_AINPUT);
    EXPECT_EQ(d.GetTypeOfName(""), 0);
}

TEST(ProgramOperands, InputPinOfEachRow)
{
    CDiagram d;
    // These references stay good while further blocks are added, since the list holds pointers and
    // the blocks themselves don't move.
    const CItemBase &pwm = Add(d, ITEM_PWM, "P01");
    const CItemBase &counter = Add(d, ITEM_COUNTER, "B01");
    const CItemBase &gate = Add(d, ITEM_OR, "B02");
    const CItemBase &shift = Add(d, ITEM_SHIFT, "S01");
    // The second argument is the first cell of a row. The PWM and the counter have pin 1 in the
    // top row, so row 36 is pin 36 / 12 + 1 = 4. Gates and shift blocks start one row lower, so
    // row 24 is pin 24 / 12 = 2.
    EXPECT_EQ(panel::GetInputPinNumber(pwm, 36), "4");
    EXPECT_EQ(panel::GetInputPinNumber(counter, 12), "2");
    EXPECT_EQ(panel::GetInputPinNumber(counter, 24), "3");
    EXPECT_EQ(panel::GetInputPinNumber(gate, 24), "2");
    EXPECT_EQ(panel::GetInputPinNumber(gate, 36), "3");
    EXPECT_EQ(panel::GetInputPinNumber(shift, 24), "2");
    // Cell 48 is just past the page and gives an empty pin name.
    EXPECT_EQ(panel::GetInputPinNumber(gate, 48), "");
}

// ===== Blocks found and built =====

TEST(PanelBlocks, NewOutputWaitsOutsideTheDiagramWithItsPins)
{
    CDiagram d;
    panel::CPanelBlocks blocks(d);
    CItemBase *pQ = blocks.FindOrCreateBlock(ITEM_OUTPUT, "Q01");
    ASSERT_NE(pQ, nullptr);
    EXPECT_EQ(pQ->m_strName, "Q01");
    // The new block is held outside m_items and its pins wait in m_panelPins until
    // CommitPanelBlock moves both into the diagram.
    EXPECT_TRUE(d.m_items.IsEmpty());
    ASSERT_EQ(d.m_panelPins.GetCount(), 2);
    // The output pin "0" comes first with direction 1, then the input "1" with direction 0. The
    // ids count on from 1 in that order.
    EXPECT_EQ(d.m_panelPins[0].m_strPin, "0");
    EXPECT_EQ(d.m_panelPins[0].m_nDirection, 1);
    EXPECT_EQ(d.m_panelPins[0].m_nId, 1);
    EXPECT_EQ(d.m_panelPins[1].m_strPin, "1");
    EXPECT_EQ(d.m_panelPins[1].m_nDirection, 0);
    EXPECT_EQ(d.m_panelPins[1].m_nId, 2);

    blocks.CommitPanelBlock(pQ, false);
    EXPECT_EQ(d.m_items.GetCount(), 1);
    EXPECT_EQ(d.m_pins.GetCount(), 2);
}

TEST(PanelBlocks, UnnamedFunctionBlockTakesTheFirstFreeNumber)
{
    CDiagram d;
    Add(d, ITEM_OUTPUT, "Q01");
    Add(d, ITEM_AND, "B01");
    panel::CPanelBlocks blocks(d);
    // Function blocks of all types tested here share one row of B numbers: the AND holds B01, so
    // the timer becomes B02. Q01 doesn't count.
    EXPECT_EQ(blocks.FindOrCreateBlock(ITEM_TIMER, "")->m_strName, "B02");
}

TEST(PanelBlocks, TwoBlocksOfOneNameGiveTheLaterOne)
{
    CDiagram d;
    Add(d, ITEM_OUTPUT, "Q01");
    CItemBase &later = Add(d, ITEM_OUTPUT, "Q01");
    panel::CPanelBlocks blocks(d);
    // Compares addresses, so a new block with the same name would fail as well as the earlier Q01.
    EXPECT_EQ(blocks.FindOrCreateBlock(ITEM_OUTPUT, "Q01"), &later);
}

TEST(PanelBlocks, ModeChangeKeepsTheFirstSourceAndCommitReplacesOnce)
{
    CDiagram d;
    Add(d, ITEM_OUTPUT, "Q01");
    Add(d, ITEM_INPUT, "I01");
    auto &timer = static_cast<CTimer &>(Add(d, ITEM_TIMER, "B01"));
    // The number and the position get values of their own, so that the checks below can tell a
    // copied value from a default.
    timer.m_nNumber = 4;
    timer.m_nX = 300;
    Feed(d, "B01", "1", "I01");
    Feed(d, "Q01", "1", "B01");
    panel::CPanelBlocks blocks(d);

    // The replacement is built beside the old timer under the provisional name B00. RelabelBlock
    // then gives it, and its pending pins, the old name and place; it must run before the commit,
    // which finds the block to replace by name.
    CItemBase *pNew = blocks.ChangeBlockMode(timer, 1);
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew->m_strName, "B00");
    EXPECT_EQ(pNew->m_nInputCount, 5) << "the editor's pins: two outputs, three inputs";
    blocks.RelabelBlock(*pNew, timer);
    EXPECT_EQ(pNew->m_strName, "B01");
    EXPECT_EQ(pNew->m_nX, 300);
    ASSERT_EQ(d.m_panelPins.GetCount(), 5);
    // Gives the source of a pending input, with "-" for a record that is not there, so a missing
    // pin can't pass for an open one, which gives "".
    const auto peer = [&d](const char *pin) {
        const int n = diagram::FindOwnPin(d.m_panelPins, "B01", pin, 0);
        return n < 0 ? std::string("-") : d.m_panelPins[n].m_strPeer;
    };
    EXPECT_EQ(peer("1"), "I01");
    EXPECT_EQ(peer("2"), "");
    EXPECT_EQ(peer("3"), "");

    // With true the block of the same name gives way and the new one goes to the end of the list.
    // The test reads pNew from here on and no longer the old timer.
    CItemBase *pHeld = blocks.CommitPanelBlock(pNew, true);
    ASSERT_EQ(pHeld, pNew);
    EXPECT_EQ(d.m_items[d.m_items.GetCount() - 1], pNew);
    EXPECT_EQ(static_cast<CTimer *>(pNew)->m_nMode, 1);
    EXPECT_EQ(static_cast<CTimer *>(pNew)->m_nNumber, 4) << "the replacement keeps the timer number";
    // Five records are the new block's own; more would mean that pins of the replaced timer were
    // left behind.
    int records = 0;
    for (const CPinInfo &pin : d.m_pins)
        records += pin.m_strOwner == "B01" ? 1 : 0;
    EXPECT_EQ(records, 5);
}

TEST(PanelBlocks, CommitWithoutReplaceLeavesTheDiagramBlock)
{
    CDiagram d;
    CItemBase &gate = Add(d, ITEM_AND, "B01");
    panel::CPanelBlocks blocks(d);
    CItemBase *pNew = blocks.FindOrCreateBlock(ITEM_OR, "");
    // The block was created as B02, the first free name; renaming it makes the clash with the gate
    // on purpose. With false the commit then hands back the gate already there, so callers must go
    // on with the returned pointer.
    pNew->SetName("B01");
    EXPECT_EQ(blocks.CommitPanelBlock(pNew, false), &gate);
    EXPECT_EQ(d.m_items.GetCount(), 1);
    EXPECT_EQ(d.m_items[0]->m_nType, ITEM_AND);
}

TEST(PanelBlocks, SourceOfABlockOutsideTheDiagramChangesOnlyThePendingRecord)
{
    CDiagram d;
    panel::CPanelBlocks blocks(d);
    blocks.FindOrCreateBlock(ITEM_OUTPUT, "Q02");
    // False says that Q02 is not in the diagram. The source is still noted in the pending record,
    // index 1 being the input, and goes along when the block is committed.
    EXPECT_FALSE(blocks.SettoItemlabel("Q02", "1", "I01"));
    EXPECT_EQ(d.m_panelPins[1].m_strPeer, "I01");
    EXPECT_EQ(d.m_panelPins[1].m_nPeerPin, 1);
    EXPECT_TRUE(d.m_pins.IsEmpty());
}

// A new timer takes the first number of the model's pool that no timer holds; a timer changed to
// mode 6 keeps its number and takes a free one for its second timer. (The keys build a timer, or
// offer mode 6, only while the numbers it needs are free.)
TEST(PanelBlocks, NewTimersTakeFreeNumbersOfTheModel)
{
    CDiagram d;
    auto &first = static_cast<CTimer &>(Add(d, ITEM_TIMER, "B01"));
    first.m_nNumber = 2;
    panel::CPanelBlocks blocks(d);
    CModelInfo model = panel::BiggestModel();
    // The pool is cut to the numbers 1 to 3. B01 holds 2, which leaves 1 and 3, so the next timer
    // takes 1.
    model.m_nTimers = 3;
    blocks.SetModel(model);
    EXPECT_EQ(blocks.FreeNumbers(ITEM_TIMER), 2);
    auto *pSecond = static_cast<CTimer *>(blocks.CommitPanelBlock(blocks.FindOrCreateBlock(ITEM_TIMER, ""), false));
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond->m_nNumber, 1);
    EXPECT_EQ(blocks.FreeNumbers(ITEM_TIMER), 1);

    // Mode 6 needs two numbers. The timer keeps its 2 and takes 3, the last one free, so that 1, 2
    // and 3 are all held at the end.
    CItemBase *pSix = blocks.ChangeBlockMode(first, 6);
    ASSERT_NE(pSix, nullptr);
    blocks.RelabelBlock(*pSix, first);
    auto *pHeld = static_cast<CTimer *>(blocks.CommitPanelBlock(pSix, true));
    ASSERT_NE(pHeld, nullptr);
    EXPECT_EQ(pHeld->m_nMode, 6);
    EXPECT_EQ(pHeld->m_nNumber, 2) << "the changed timer keeps its number";
    EXPECT_EQ(pHeld->m_nNumber2, 3) << "its second timer takes the free one";
    EXPECT_EQ(blocks.FreeNumbers(ITEM_TIMER), 0);
}

} // namespace
