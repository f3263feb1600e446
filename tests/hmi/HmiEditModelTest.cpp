// The HMI screen editor's model over small diagrams: binding, picker, cursor, fields, selection,
// the text row and writing back.
#include "hmi/HmiEditModel.h"
#include "hmi/HmiRender.h"

#include "app/ModelCatalogue.h"
#include "app/ProjectFile.h"
#include "model/Blocks.h"
#include "model/OperandTable.h"
#include "platform/InstallDir.h"

#include <gtest/gtest.h>

using hmi::CHMIEditModel;
using Rec = hmi::CHMIScreenRec;

namespace {

// The diagram takes ownership. The raw pointer is read before the move and stays usable for as
// long as the diagram keeps the block.
template <class T> T *AddBlock(CDiagram &diagram, const std::string &name)
{
    auto block = std::make_unique<T>();
    block->m_strName = name;
    T *raw = block.get();
    diagram.m_items.Add(std::move(block));
    return raw;
}

// A small diagram with two screens and one block each of four kinds. Tests change the blocks first
// and then call Model(), which reads the diagram at that moment.
class HmiEditModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        h02 = AddBlock<CHMI>(diagram, "H02");
        h0c = AddBlock<CHMI>(diagram, "H0C");
        timer = AddBlock<CTimer>(diagram, "B01");
        timer->m_nNumber = 3;
        counter = AddBlock<CCounter>(diagram, "B02");
        counter->m_nNumber = 2;
        AddBlock<CMarker>(diagram, "M0A");
        AddBlock<CInput>(diagram, "I01");
    }

    // Builds the model on first use and returns the same one afterwards. What a test sets up has
    // to be in the diagram before this first call; model.reset() forces a new reading.
    CHMIEditModel &Model()
    {
        if (!model) {
            model = std::make_unique<CHMIEditModel>(diagram, nullptr);
            model->Init();
        }
        return *model;
    }

    // Gives the block's position in the list, which differs from the order of adding, or -1 if the
    // list does not offer it.
    int RowOf(const std::string &name)
    {
        for (std::size_t i = 0; i < Model().m_blockRows.size(); ++i)
            if (Model().m_blockRows[i].name == name)
                return static_cast<int>(i);
        return -1;
    }

    // Inserts parameter row p of a block at the cursor, as a click in the two lists does.
    void Insert(const std::string &name, int p)
    {
        Model().OnBlockListChanged(RowOf(name));
        Model().OnParamListClick(p);
    }

    // Copies n attribute codes, that is what the cells show. from + n must stay within the 48
    // cells.
    std::vector<LcdCode> Codes(int from, int n)
    {
        const Rec &rec = Model().Screen();
        return {rec.m_cellAttr.begin() + from, rec.m_cellAttr.begin() + from + n};
    }

    // Copies n tag bytes, that is what the cells mean. The result may contain a zero byte or high
    // bytes, so expected strings that do are built with an explicit length.
    std::string Tags(int from, int n)
    {
        const Rec &rec = Model().Screen();
        return {rec.m_cellChar.begin() + from, rec.m_cellChar.begin() + from + n};
    }

    CDiagram diagram;
    CHMI *h02 = nullptr;
    CHMI *h0c = nullptr;
    CTimer *timer = nullptr;
    CCounter *counter = nullptr;
    // Declared after the diagram it refers to, so it is destroyed before it.
    std::unique_ptr<CHMIEditModel> model;
};

} // namespace

// Pins entries at places where the tables change their pattern. Entry plus 0x20 gives the tag at
// 94, 95, 96 and 214, but not at 197, where the sum is 0xE5 and the table says 0xE8, so no simple
// formula can replace the table.
TEST(HmiPickerTables, EdgesOfTheCharacterAndVocabularyTables)
{
    const auto &codes = CHMIEditModel::PickCodes();
    const auto &tags = CHMIEditModel::PickTags();
    // The codes do not simply add 247 either: '~' (126) would be 373, but in a plain cell it is
    // 510. The text row does use 373, so the two must not be mixed.
    EXPECT_EQ(codes[94], 510);
    EXPECT_EQ(tags[94], 0x7E);
    EXPECT_EQ(codes[95], 511);
    EXPECT_EQ(tags[95], 0x7F);
    EXPECT_EQ(codes[96], 375);
    EXPECT_EQ(tags[96], 0x80);
    EXPECT_EQ(codes['A' - 0x20], 'A' + 247);
    EXPECT_EQ(tags[197], 0xE8);
    EXPECT_EQ(codes[214], 475);
    EXPECT_EQ(tags[214], 0xF6);
    // The vocabulary tags skip values as well: entry 1 is 1, entry 2 is 4 and entry 84 is 86.
    EXPECT_EQ(CHMIEditModel::HzTags()[1], 1);
    EXPECT_EQ(CHMIEditModel::HzTags()[2], 4);
    EXPECT_EQ(CHMIEditModel::HzTags()[84], 86);
}

TEST_F(HmiEditModelTest, ScreensAreThePresentHmiBlocksInNumberOrder)
{
    // Set before Model() is called, because the editor works on copies of the screens taken when
    // it opens.
    h0c->m_cellAttr[5] = 300;
    h0c->m_cellChar[5] = '5';
    h0c->m_nSetting = 1;
    auto &m = Model();
    EXPECT_EQ(m.m_screenNames, (std::vector<std::string>{"H02", "H0C"}));
    EXPECT_EQ(m.m_screens[1].m_cellAttr[5], 300);
    EXPECT_EQ(m.m_screens[1].m_nSetting, 1);
    // There are more screens than HMI blocks. One without a block is simply blank, 279 being the
    // space's code.
    EXPECT_EQ(m.m_screens[2].m_cellAttr[5], 279);
    // H0C has setting 1, and the editor shows that as a cleared check box: the stored value and
    // the box are opposites.
    m.OnSelChangeScreen(1);
    EXPECT_EQ(m.m_bScreenOn, 0);
}

TEST_F(HmiEditModelTest, CandidateBlocksInTheirOrderWithLabelsAndImages)
{
    // The block record holds the counter's mode one higher than the block does, so 7 becomes 8
    // below.
    counter->m_nMode = 7;
    auto &m = Model();
    ASSERT_EQ(m.m_blockRows.size(), 4u);
    // Inputs come first, then markers, then the B blocks by name, although the fixture adds them
    // the other way round. The two HMI blocks are not offered.
    EXPECT_EQ(m.m_blockRows[0].name, "I01");
    EXPECT_EQ(m.m_blockRows[1].name, "M0A");
    EXPECT_EQ(m.m_blockRows[2].name, "B01");
    EXPECT_EQ(m.m_blockRows[3].nLabelId, 61552);
    EXPECT_EQ(m.m_blockRows[3].nImage, 3);
    EXPECT_EQ(m.m_blockInfo[3].m_nMode, 8);
}

// Rows, records and items are three parallel lists that share one index. A block with an unknown
// mode must not be left out of just one of them, or each later row would insert another block's
// field.
TEST_F(HmiEditModelTest, ABlockWithAModeOutsideTheTableKeepsRowsAndRecordsInStep)
{
    timer->m_nMode = 9;
    auto &m = Model();
    ASSERT_EQ(m.m_blockRows.size(), m.m_blockInfo.size());
    ASSERT_EQ(m.m_blockRows.size(), m.m_blockItems.size());
    const int row = RowOf("B02");
    EXPECT_EQ(m.m_blockInfo[static_cast<std::size_t>(row)].m_nType, ITEM_COUNTER);
    m.m_nCursor = 12;
    Insert("B02", 0);
    // The literal is split after \xF0 because 'C' is a hexadecimal digit and would otherwise be
    // read as part of the escape.
    EXPECT_EQ(Tags(12, 3), std::string("\xF0" "C2", 3));
}

// Cell 47 is the last of the 48, so the cursor continues at 0 and not at 48, outside the screen.
TEST_F(HmiEditModelTest, PickingACharacterAtTheLastCellWrapsTheCursor)
{
    auto &m = Model();
    m.m_nCursor = 47;
    m.PickCell('Z' - 0x20);
    EXPECT_EQ(m.Screen().m_cellAttr[47], 'Z' + 247);
    EXPECT_EQ(m.Screen().m_cellChar[47], 'Z');
    EXPECT_EQ(m.m_nCursor, 0);
    EXPECT_EQ(m.m_bModified, 1);
}

TEST_F(HmiEditModelTest, GlyphPairsAreWrittenAndCutTogether)
{
    auto &m = Model();
    m.SetPickerPage(1);
    m.m_nCursor = 10;
    // Vocabulary entry 2 is written as lead code 1216 with index 4, the value HzTags() gives for
    // entry 2. The tags are 0xFF and the same 4.
    m.PickCell(2);
    EXPECT_EQ(Codes(10, 2), (std::vector<LcdCode>{1216, 4}));
    EXPECT_EQ(Tags(10, 2), std::string("\xFF\x04", 2));
    EXPECT_EQ(m.m_nCursor, 12) << "the pair advances one cell and the pick one more";

    // In column 11 nothing is written, but the cursor still moves on.
    m.m_nCursor = 23;
    m.PickCell(0);
    EXPECT_EQ(m.Screen().m_cellAttr[23], 279);
    EXPECT_EQ(m.m_nCursor, 24);

    // A character on the second cell of the pair blanks both cells first.
    m.SetPickerPage(0);
    // The pair still occupies cells 10 and 11. Writing only cell 11 would leave a lead without its
    // index in cell 10, so that cell must come out blank.
    m.m_nCursor = 11;
    m.PickCell('1' - 0x20);
    EXPECT_EQ(Codes(10, 2), (std::vector<LcdCode>{279, '1' + 247}));

    m.SetPickerPage(2);
    m.m_nCursor = 0;
    // For a user glyph the code is the index itself, 7, but the tag is a different number, 0x0C;
    // the two cannot be exchanged.
    m.PickCell(7);
    EXPECT_EQ(Codes(0, 2), (std::vector<LcdCode>{1210, 7}));
    EXPECT_EQ(Tags(0, 2), std::string("\xFE\x0C", 2));
}

TEST_F(HmiEditModelTest, GlyphGuardStaysInsideTheScreenAndTheLine)
{
    // Damaged cells: glyph leads at the first and last cell of the screen.
    auto &m = Model();
    // A lead in cell 47 has no cell for its second half, so clearing it must stop there and not
    // write cell 48.
    m.Screen().Put(47, 1216, Rec::TAG_HZ_GLYPH);
    m.Screen().Put(12, 1216, Rec::TAG_HZ_GLYPH);
    m.Screen().Put(11, 300, '5');
    m.m_nCursor = 47;
    m.ClearGlyphPairAtCursor();
    EXPECT_EQ(m.Screen().m_cellChar[47], ' ');
    // A pick from a glyph page takes the cell after the cursor too, so the guard looks one cell
    // further. From cell 11 that would be cell 12, which already belongs to the next line.
    m.SetPickerPage(1);
    m.m_nCursor = 11;
    m.ClearGlyphPairAtCursor();
    EXPECT_EQ(m.Screen().m_cellChar[11], '5') << "a pair on the next line is not this cell's neighbour";
    EXPECT_EQ(m.Screen().m_cellChar[12], Rec::TAG_HZ_GLYPH);
}

TEST_F(HmiEditModelTest, AGlyphOnTheTextRowIsRefusedBeforeAnythingIsCleared)
{
    auto &m = Model();
    m.OnDigitRowCheck(1);
    // Turning the row on is an edit of its own, so the flag is reset to show only what the pick
    // does.
    m.m_bModified = 0;
    m.Screen().Put(5, 1216, Rec::TAG_HZ_GLYPH);
    m.Screen().Put(6, 7, 7);
    m.SetPickerPage(1);
    m.m_nCursor = 5;
    const Rec before = m.Screen();
    m.PickCell(3);
    EXPECT_EQ(m.Screen().m_cellChar, before.m_cellChar);
    EXPECT_EQ(m.Screen().m_cellAttr, before.m_cellAttr);
    EXPECT_EQ(m.m_nCursor, 5);
    EXPECT_EQ(m.m_bModified, 0);
}

TEST_F(HmiEditModelTest, TheTextRowTakesDigitsOnly)
{
    auto &m = Model();
    m.OnDigitRowCheck(1);
    // Cell 0 holds the row's marker and must survive. A pick there goes to cell 1 instead and
    // leaves the cursor at 2.
    m.m_nCursor = 0;
    m.PickCell('7' - 0x20);
    EXPECT_EQ(m.Screen().m_cellAttr[1], '7' + 247);
    EXPECT_EQ(m.m_nCursor, 2);
    m.PickCell('K' - 0x20);
    // A letter leaves a blank, yet the cursor moves on as after an accepted pick.
    EXPECT_EQ(m.Screen().m_cellAttr[2], 279);
    EXPECT_EQ(m.m_nCursor, 3);
}

// The text row takes printable ASCII only, and each character shows in the editor with the code
// the LCD shows it with: "{" is "{" there, not the link arrow of a plain cell's 0x7B.
TEST_F(HmiEditModelTest, TheTextRowShowsWhatTheLcdShows)
{
    auto &m = Model();
    m.OnDigitRowCheck(1);
    // One example for each kind of refusal: a high byte after a valid letter, a two-byte
    // character, a control character inside the text, and DEL. The whole text is refused, and
    // nothing of it is kept.
    for (const std::string &refused : {std::string("A\xF2"), std::string("\xD6\xD0"), std::string("a\tb"),
                                      std::string("\x7F")}) {
        EXPECT_FALSE(m.OnRowTextChange(refused)) << refused;
        EXPECT_TRUE(m.m_strRowText.empty()) << refused;
    }
    ASSERT_TRUE(m.OnRowTextChange("A{|}~ b"));
    m.OnWriteRowText();
    EXPECT_EQ(Tags(0, 8), std::string("\xF3" "A{|}~ b", 8));
    EXPECT_EQ(Codes(1, 7), (std::vector<LcdCode>{'A' + 247, '{' + 247, '|' + 247, '}' + 247, '~' + 247, 279,
                                                 'b' + 247}));
    // Cell 0 is taken by the marker, which leaves 11 cells, so 12 characters are refused and the 7
    // accepted before remain.
    EXPECT_FALSE(m.OnRowTextChange("123456789012"));
    EXPECT_EQ(m.m_strRowText.size(), 7u);

    ASSERT_TRUE(m.WriteBack());
    // Renders the written block with the values the diagram has while nothing runs. The comparison
    // starts at cell 1 because cell 0 holds a marker and no text.
    const hmi::DiagramValueSource atRest(diagram);
    const auto lcd = hmi::RenderCells(*h02, atRest);
    EXPECT_EQ(std::vector<LcdCode>(lcd.begin() + 1, lcd.begin() + 12), Codes(1, 11));
}

TEST_F(HmiEditModelTest, TurningLineZeroIntoTheTextRowRemovesAScheduleStartingThere)
{
    auto *rtc = AddBlock<CRTC>(diagram, "B03");
    rtc->m_nNumber = 1;
    auto &fresh = Model();
    fresh.m_nCursor = 0;
    Insert("B03", 0);
    // Makes sure the schedule really reached its third line, or there would be nothing to remove.
    ASSERT_EQ(fresh.Screen().m_cellChar[24], Rec::TAG_SET_LINE);
    // As after reopening the editor: the links are gone, the tags still tell the schedule.
    fresh.Screen().m_bRowLinked.fill(0);
    fresh.OnDigitRowCheck(1);
    EXPECT_EQ(Tags(12, 2), "  ");
    EXPECT_EQ(Tags(24, 2), "  ");
    EXPECT_EQ(fresh.Screen().m_bRowLinked, (std::array<int, 4>{0, 0, 0, 0}));
    fresh.OnDigitRowCheck(0);
    // Turning the row off leaves tag 0 in the first cell, not the space used for other blank
    // cells.
    EXPECT_EQ(fresh.Screen().m_cellChar[0], 0x00);
}

// One insertion and the cells expected from it. Only as many cells are compared as a case lists,
// counted from the start of the cursor's line.
struct FieldCase
{
    const char *name;
    std::string block;
    int bWholeLine;
    int cursor;
    int param;
    std::string tags;              // from the line start
    std::vector<LcdCode> codes;    // from the line start
};

class HmiFieldInsertTest : public HmiEditModelTest, public ::testing::WithParamInterface<FieldCase>
{
};

// Inserts one field and checks tags and codes separately: the tags let the editor find the field
// again, the codes are what is seen.
TEST_P(HmiFieldInsertTest, WritesTagsAndCodes)
{
    const FieldCase &fc = GetParam();
    // The presets are set before Model() reads the blocks. They show up in settings only; values
    // and short fields show '#' instead.
    timer->m_fPreset1 = 1.5f;
    counter->m_nPreset = 123456;
    auto &m = Model();
    m.m_bWholeLine = fc.bWholeLine;
    m.m_nCursor = fc.cursor;
    Insert(fc.block, fc.param);
    // Integer division rounds down to the start of the line: cursor 14 gives 14 / 12 * 12 = 12,
    // and 40 gives 36.
    const int r0 = fc.cursor / 12 * 12;
    EXPECT_EQ(Tags(r0, static_cast<int>(fc.tags.size())), fc.tags);
    EXPECT_EQ(Codes(r0, static_cast<int>(fc.codes.size())), fc.codes);
    // Inserting a field leaves the cursor where it was, unlike picking a character.
    EXPECT_EQ(m.m_nCursor, fc.cursor);
    EXPECT_EQ(m.m_bModified, 1);
}

// Subtracting 247 makes the codes readable: the first case is " T3=01.50Sec" and the value line is
// " T3=##.##Sec". Tags differ from what is shown, as cell 4 is tagged '1' where the setting shows
// '0'. The short timer at column 7 and the short marker at column 9 end exactly in column 11, the
// last place where they fit.
INSTANTIATE_TEST_SUITE_P(
    Fields, HmiFieldInsertTest,
    ::testing::Values(
        FieldCase{"TimerSetting", "B01", 1, 14, 0, std::string("\xF0T3 1       ", 12),
                  {279, 331, 298, 308, 295, 296, 293, 300, 295, 330, 348, 346}},
        FieldCase{"TimerValue", "B01", 1, 14, 1, std::string("\xF1T3 1", 5),
                  {279, 331, 298, 308, 282, 282, 293, 282, 282, 330, 348, 346}},
        FieldCase{"CounterPreset", "B02", 1, 40, 0, std::string("\xF0" "C2 1", 5),
                  {279, 314, 297, 308, 296, 297, 298, 299, 300, 301, 279, 279}},
        FieldCase{"ShortTimer", "B01", 0, 7, 0, std::string("       \xF2T3##", 12),
                  {279, 279, 279, 279, 279, 279, 279, 282, 331, 298, 282, 282}},
        FieldCase{"ShortCounter", "B02", 0, 2, 0, std::string("  \xF2" "C2###", 8),
                  {279, 279, 282, 314, 297, 282, 282, 282}},
        FieldCase{"ShortMarker", "M0A", 0, 9, 0, std::string("         \xF2MA", 12),
                  {279, 279, 279, 279, 279, 279, 279, 279, 279, 282, 324, 312}},
        FieldCase{"WholeInput", "I01", 1, 12, 0, std::string("\xF1I1 ", 4), {279, 320, 296, 308, 282, 282, 282, 279}}),
    [](const auto &info) { return std::string(info.param.name); });

// A setting fed by another block shows that block's letter and number, the number as one
// hexadecimal digit: the editor writes what the LCD shows, so a screen reads alike in the editor,
// on the LCD and on paper, and reopening the editor finds it unchanged.
struct ReferenceCase
{
    const char *name;
    std::string owner; // the block whose setting line is inserted
    int compareMode;   // the mode of comparator B03
    int param;         // the parameter row of the setting
    int pin;           // its input that carries the setting
    int sourceType;
    int sourceMode;
    int sourceNumber, sourceNumber2;
    std::string sourcePin; // the output the wire leaves
    std::string shown;     // cells 4 and 5
};

// Lets GoogleTest name the case in a failure instead of dumping the bytes of the struct.
void PrintTo(const ReferenceCase &c, std::ostream *os)
{
    *os << c.name;
}

class HmiReferenceInsertTest : public HmiEditModelTest, public ::testing::WithParamInterface<ReferenceCase>
{
};

// Wires a source block into the setting, inserts the line and then compares three views of it: the
// two reference cells, the whole line as the LCD renders it, and a second editor opened on the
// stored result.
TEST_P(HmiReferenceInsertTest, ShowsTheReferenceAsTheLcdShowsIt)
{
    const ReferenceCase &c = GetParam();
    // The comparator is added in all cases, but only those whose owner is B03 insert it.
    auto *compare = AddBlock<CAnalogCompare>(diagram, "B03");
    compare->m_nNumber = 1;
    compare->m_nMode = c.compareMode;
    std::unique_ptr<CItemBase> source;
    if (c.sourceType == ITEM_TIMER) {
        auto t = std::make_unique<CTimer>();
        t->m_nMode = c.sourceMode;
        t->m_nNumber = c.sourceNumber;
        // A timer block can contain two timers with numbers of their own; the output the wire
        // leaves decides which of them is shown.
        t->m_nNumber2 = c.sourceNumber2;
        source = std::move(t);
    } else {
        auto k = std::make_unique<CCounter>();
        k->m_nNumber = c.sourceNumber;
        source = std::move(k);
    }
    source->m_strName = "B09";
    diagram.m_items.Add(std::move(source));
    // The fixture's diagram has no pins, so ids 1 and 2 are free. The input finds its source
    // through m_nPeerIndex, which must equal the output's id.
    CPinInfo out;
    out.m_nId = 1;
    out.m_strOwner = "B09";
    out.m_strPin = c.sourcePin;
    out.m_nDirection = 1;
    diagram.m_pins.Add(out);
    CPinInfo in;
    in.m_nId = 2;
    in.m_strOwner = c.owner;
    in.m_strPin = std::to_string(c.pin);
    in.m_strPeer = "B09";
    in.m_nPeerIndex = 1;
    in.m_nPeerPin = 1;
    diagram.m_pins.Add(in);

    // The model is built only now, after block and wire are in the diagram.
    auto &m = Model();
    m.m_nCursor = 12;
    Insert(c.owner, c.param);
    EXPECT_EQ(Codes(16, 2), (std::vector<LcdCode>{c.shown[0] + 247, c.shown[1] + 247}));

    ASSERT_TRUE(m.WriteBack());
    const hmi::DiagramValueSource atRest(diagram);
    const hmi::CellCodes lcd = hmi::RenderCells(*h02, atRest);
    EXPECT_EQ(std::vector<LcdCode>(h02->m_cellAttr.begin() + 12, h02->m_cellAttr.begin() + 24),
              std::vector<LcdCode>(lcd.begin() + 12, lcd.begin() + 24))
        << "the stored line is the line the LCD shows";
    // A fresh editor must see no difference. If it did, opening the editor and pressing OK would
    // alter the project each time.
    CHMIEditModel reopened(diagram, nullptr);
    reopened.Init();
    EXPECT_FALSE(reopened.DiffersFromDiagram());
    EXPECT_FALSE(reopened.WriteBack());
}

// Numbers above 9 become one letter: 10 is A, 11 is B, 12 is C, 13 is D and 15 is F, while 9 stays
// a digit. In the third case the wire leaves output 2 of a block with timers 4 and 15, so the line
// shows "TF" and not "T4".
INSTANTIATE_TEST_SUITE_P(
    Sources, HmiReferenceInsertTest,
    ::testing::Values(ReferenceCase{"TimerPresetFromCounterTwelve", "B01", 0, 0, 2, ITEM_COUNTER, 0, 12, 0, "1", "CC"},
                      ReferenceCase{"CounterPresetFromTimerTen", "B02", 0, 0, 4, ITEM_TIMER, 0, 10, 0, "1", "TA"},
                      ReferenceCase{"TimerPresetFromTheSecondTimerFifteen", "B01", 0, 0, 2, ITEM_TIMER, 6, 4, 15, "2", "TF"},
                      ReferenceCase{"ComparatorReferenceFromCounterEleven", "B03", 0, 2, 4, ITEM_COUNTER, 0, 11, 0, "1", "CB"},
                      // One input: the reference is the second row, and its line still says '3'.
                      ReferenceCase{"OneInputComparatorReferenceFromCounterThirteen", "B03", 3, 1, 3, ITEM_COUNTER, 0,
                                    13, 0, "1", "CD"},
                      ReferenceCase{"TimerPresetFromCounterNine", "B01", 0, 0, 2, ITEM_COUNTER, 0, 9, 0, "1", "C9"}),
    [](const auto &info) { return std::string(info.param.name); });

// A project saved by an older editor holds "C1" for counter 12 in a reference's cells. The editor
// shows the screen as the LCD does ("CC"); an OK with nothing changed writes nothing, and an edit
// of another screen leaves that screen's bytes as they were stored.
TEST_F(HmiEditModelTest, AnOkWithoutChangesKeepsTheBytesAnOlderEditorStored)
{
    auto *source = AddBlock<CCounter>(diagram, "B09");
    source->m_nNumber = 12;
    CPinInfo out;
    out.m_nId = 1;
    out.m_strOwner = "B09";
    out.m_strPin = "1";
    out.m_nDirection = 1;
    diagram.m_pins.Add(out);
    CPinInfo in;
    in.m_nId = 2;
    in.m_strOwner = "B01";
    in.m_strPin = "2";
    in.m_strPeer = "B09";
    in.m_nPeerIndex = 1;
    in.m_nPeerPin = 1;
    diagram.m_pins.Add(in);
    {
        // A separate editor writes the line and is gone before the fixture's model is built, which
        // therefore reads the altered cells below.
        CHMIEditModel first(diagram, nullptr);
        first.Init();
        // Starts the line at cell 0, so the reference stands in cells 4 and 5.
        first.m_nCursor = 0;
        first.OnBlockListChanged(0);
        for (std::size_t i = 0; i < first.m_blockRows.size(); ++i)
            if (first.m_blockRows[i].name == "B01")
                first.OnBlockListChanged(static_cast<int>(i));
        first.OnParamListClick(0);
        ASSERT_TRUE(first.WriteBack());
    }
    // Only the code is changed, from 'C' to '1'; the tags still identify the field, which is how
    // the editor can show it afresh.
    h02->m_cellAttr[5] = '1' + 247; // as the older editor wrote it
    const auto stored = h02->m_cellAttr;

    auto &m = Model();
    EXPECT_EQ(Codes(4, 2), (std::vector<LcdCode>{'C' + 247, 'C' + 247})) << "shown as the LCD shows it";
    // What is shown now differs from what is stored, so the check for changes must not simply
    // compare the two, or an untouched OK would write.
    EXPECT_FALSE(m.DiffersFromDiagram());
    EXPECT_FALSE(m.WriteBack());
    EXPECT_EQ(h02->m_cellAttr, stored);

    // Edits H0C while H02 stays as opened. WriteBack now has something to write, and it must
    // decide for each screen separately.
    m.OnSelChangeScreen(1);
    m.PickCell('Q' - 0x20);
    EXPECT_TRUE(m.WriteBack());
    EXPECT_EQ(h0c->m_cellChar[0], 'Q');
    EXPECT_EQ(h02->m_cellAttr, stored) << "the screen left alone keeps its bytes";
}

// A field may not run over the end of its line: 8 + 5 and 10 + 3 are both 13, one more than the 12
// columns. The refusal leaves the cells and the change flag as they were.
TEST_F(HmiEditModelTest, ShortInsertsPastTheirColumnAreRefused)
{
    auto &m = Model();
    m.m_bWholeLine = 0;
    m.m_nCursor = 8; // column 8: a short timer needs five cells
    Insert("B01", 0);
    m.m_nCursor = 10; // column 10: a bit field needs three
    Insert("M0A", 0);
    EXPECT_EQ(m.m_bModified, 0);
    EXPECT_EQ(m.Screen().m_cellChar[8], ' ');
    EXPECT_EQ(m.Screen().m_cellChar[10], ' ');
}

TEST_F(HmiEditModelTest, ParameterClickOnTheTextRowInsertsNothing)
{
    auto &m = Model();
    m.OnDigitRowCheck(1);
    // Reset after turning the row on, so that the flag reports the parameter click alone.
    m.m_bModified = 0;
    m.m_nCursor = 5;
    Insert("B01", 0);
    EXPECT_EQ(m.m_bModified, 0);
    EXPECT_EQ(Tags(1, 11), std::string(11, ' '));
}

// A line holds one field. The two short fields here do not even overlap, as they take cells 1 to 5
// and 8 to 10, and still the second removes the first.
TEST_F(HmiEditModelTest, ASecondShortFieldReplacesTheFirstAndAWholeLineReplacesTheRow)
{
    auto &m = Model();
    m.m_bWholeLine = 0;
    m.m_nCursor = 1;
    Insert("B01", 0);
    m.m_nCursor = 8;
    Insert("M0A", 0);
    EXPECT_EQ(Tags(0, 12), std::string("        \xF2MA ", 12));
    m.m_bWholeLine = 1;
    // The cursor is still in column 8, but a whole line is written from column 0, so the marker's
    // cells lose their tags.
    Insert("B01", 1);
    EXPECT_EQ(Tags(0, 3), "\xF1T3");
    EXPECT_EQ(Tags(8, 3), "   ");
    // A short insert on a whole-line row removes the line first.
    m.m_bWholeLine = 0;
    m.m_nCursor = 3;
    Insert("I01", 0);
    EXPECT_EQ(Tags(0, 6), std::string("   \xF2I1", 6));
}

// With 247 subtracted the first two lines read " R1=MO-FR" and, from column 4 on, "07:30ON". The
// days come from 1 and 5, the time from 7 and 30.
TEST_F(HmiEditModelTest, RtcScheduleFillsThreeRowsAndReplacesAnotherSchedule)
{
    auto *rtc = AddBlock<CRTC>(diagram, "B03");
    rtc->m_nNumber = 1;
    rtc->m_nDayFrom = 1;
    rtc->m_nDayTo = 5;
    rtc->m_nOnHour = 7;
    rtc->m_nOnMinute = 30;
    auto &m = Model();
    m.m_nCursor = 12;
    Insert("B03", 0);
    EXPECT_EQ(m.Screen().m_bRowLinked, (std::array<int, 4>{0, 0, 1, 1}));
    EXPECT_EQ(Codes(12, 12), (std::vector<LcdCode>{279, 329, 296, 308, 324, 326, 292, 317, 329, 279, 279, 279}));
    EXPECT_EQ(Codes(24, 12), (std::vector<LcdCode>{279, 279, 279, 279, 295, 302, 305, 298, 295, 326, 325, 279}));
    EXPECT_EQ(Tags(36, 5), std::string("\xF0R1 3", 5));
    m.m_nCursor = 0;
    Insert("B03", 0);
    EXPECT_EQ(m.Screen().m_bRowLinked, (std::array<int, 4>{0, 1, 1, 0}));
    EXPECT_EQ(Tags(36, 2), "  ");
    m.m_nCursor = 26; // a schedule never starts in row 2
    m.m_bModified = 0;
    Insert("B03", 0);
    EXPECT_EQ(m.m_bModified, 0);
}

TEST_F(HmiEditModelTest, TypingOverAShortFieldRemovesTheWholeField)
{
    auto &m = Model();
    m.m_bWholeLine = 0;
    m.m_nCursor = 2;
    Insert("B01", 0);
    // The short timer covers cells 2 to 6, so this is its last cell. The field goes as a whole,
    // and 'x' is then written into its cell.
    m.m_nCursor = 6;
    m.PickCell('x' - 0x20);
    EXPECT_EQ(Tags(0, 12), std::string("      x     ", 12));
    // A glyph pair whose second cell starts a short field removes that field too.
    m.m_nCursor = 14;
    Insert("M0A", 0);
    m.SetPickerPage(1);
    m.m_nCursor = 13;
    m.PickCell(0);
    // The length is given because vocabulary entry 0 has tag 0, at which a plain literal would
    // end.
    EXPECT_EQ(Tags(12, 5), std::string(" \xFF\x00  ", 5));
}

TEST_F(HmiEditModelTest, ClearingAShortFieldStopsAtTheLineEnd)
{
    // A damaged counter field at column 9 claims six cells: only the rest of its line is cleared.
    auto &m = Model();
    Rec &rec = m.Screen();
    // A short counter takes six cells, so this one would reach from 21 to 26, but its line ends at
    // 23. The '5' in cell 24 belongs to the next line and has to stay.
    rec.Put(21, 282, Rec::TAG_SHORT_FIELD);
    rec.Put(22, 314, 'C');
    rec.Put(23, 297, '2');
    rec.Put(24, 300, '5');
    m.m_nCursor = 22;
    m.ClearShortFieldsAt(1);
    EXPECT_EQ(Tags(21, 4), std::string("   5", 4));
}

// Clicking a cell has to work out from the tags alone which block and parameter a field came from,
// and select both in the lists.
TEST_F(HmiEditModelTest, SelectingTheFieldUnderTheCursor)
{
    // Mode 6 has two timers, numbered 3 and 4 here. Both belong to B01, so the parameter row is
    // what tells them apart.
    timer->m_nMode = 6;
    timer->m_nNumber2 = 4;
    auto &m = Model();
    m.m_bWholeLine = 0;
    m.m_nCursor = 1;
    Insert("B01", 0);
    // Inserting has already selected B01, so the selection is cleared to prove that the click
    // finds it.
    m.m_nSelBlock = -1;
    m.ClickScreenCell(5);
    EXPECT_EQ(m.m_nSelBlock, RowOf("B01"));
    EXPECT_EQ(m.m_nSelParam, 0);
    m.ClickScreenCell(6);
    EXPECT_EQ(m.m_nSelBlock, -1) << "five cells after the start is outside the field";
    // The second timer of mode 6, as a whole-line value.
    m.m_bWholeLine = 1;
    m.m_nCursor = 24;
    Insert("B01", 3);
    m.m_bWholeLine = 0;
    // A click anywhere in a whole line selects it. It also sets the whole-line check again, which
    // was cleared just before, because the parameter rows depend on it.
    m.ClickScreenCell(30);
    EXPECT_EQ(m.m_nSelBlock, RowOf("B01"));
    EXPECT_EQ(m.m_nSelParam, 3);
    EXPECT_EQ(m.m_bWholeLine, 1);
    // Column 0 below a short field that ends its row selects nothing.
    m.m_bWholeLine = 0;
    m.m_nCursor = 43;
    Insert("M0A", 0);
    m.m_nCursor = 45;
    m.ClickScreenCell(45);
    EXPECT_EQ(m.m_nSelBlock, RowOf("M0A"));
    m.ClickScreenCell(12);
    EXPECT_EQ(m.m_nSelBlock, -1);
}

// The parameter list changes with the comparator's mode and with the whole-line check, so a row
// number has a meaning only together with both. The reference is row 2 when there are two inputs
// and row 1 when there is one.
TEST_F(HmiEditModelTest, ParameterRowsFollowTheWholeLineCheck)
{
    auto *cmp = AddBlock<CAnalogCompare>(diagram, "B04");
    cmp->m_nMode = 1;
    auto &m = Model();
    m.OnBlockListChanged(RowOf("B04"));
    auto rows = m.ParamRows();
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_STREQ(rows[0].literal, "Ax");
    EXPECT_STREQ(rows[1].literal, "Ay");
    EXPECT_EQ(rows[2].nStringId, 62219);
    m.OnWholeLineCheck();
    rows = m.ParamRows();
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0].nStringId, 62215);
    cmp->m_nMode = 3;
    // The mode was read when the model was built, so a new model is needed. The reference m ends
    // with the old one, which is why the lines below call Model() again.
    model.reset();
    Model().OnBlockListChanged(RowOf("B04"));
    rows = Model().ParamRows();
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[1].nStringId, 62219);
}

TEST_F(HmiEditModelTest, ClearResetsCellsAndLinks)
{
    auto &m = Model();
    // Entry 33 is 'A', written into cell 0.
    m.PickCell(33);
    m.Screen().m_bRowLinked[2] = 1;
    // Reset so that the flag below is proved to come from the clearing itself.
    m.m_bModified = 0;
    m.OnClearScreen();
    EXPECT_EQ(m.m_bModified, 1);
    EXPECT_EQ(Tags(0, 1), " ");
    EXPECT_EQ(m.Screen().m_bRowLinked[2], 0);
}

// Changes one thing of each kind, namely a cell of H02, the setting of H0C, a user glyph and a
// screen that has no block, and then checks that the first three arrive and the last one is
// dropped.
TEST_F(HmiEditModelTest, OkWritesBoundScreensAndGlyphsOnly)
{
    auto &m = Model();
    m.PickCell('Q' - 0x20);
    m.OnSelChangeScreen(1);
    // The box starts ticked for setting 0, so one toggle clears it and stores 1.
    m.OnScreenOnCheck();
    m.m_userGlyphs[3][0] = 0x80;
    m.OnSelChangeScreen(2);
    m.PickCell('Z' - 0x20); // screen 2 is bound to nothing
    EXPECT_TRUE(m.DiffersFromDiagram());
    EXPECT_TRUE(m.WriteBack());
    EXPECT_EQ(h02->m_cellAttr[0], 'Q' + 247);
    EXPECT_EQ(h02->m_cellChar[0], 'Q');
    EXPECT_EQ(h0c->m_nSetting, 1);
    // Only the setting of H0C changed; the character picked on H02 must not turn up here.
    EXPECT_EQ(h0c->m_cellChar[0], ' ');
    EXPECT_EQ(diagram.m_userGlyphs[3][0], 0x80);
    // The table is written back as a whole, so the count becomes 40, the number of cells on the
    // user glyph page.
    EXPECT_EQ(diagram.m_nUserGlyphs, 40);
    EXPECT_FALSE(m.WriteBack()) << "writing the same again changes nothing";
}

TEST_F(HmiEditModelTest, CloseQuestionAndTheMessageEditorsFlag)
{
    auto &m = Model();
    EXPECT_FALSE(m.NeedsCloseQuestion());
    m.PickCell(1);
    EXPECT_TRUE(m.NeedsCloseQuestion());
    // An unchanged message editor must not hide the screens' edit.
    m.TakeUserGlyphs(m.m_userGlyphs, 0);
    EXPECT_TRUE(m.NeedsCloseQuestion());

    CDiagram bare;
    CHMIEditModel noHmi(bare, nullptr);
    noHmi.Init();
    // Without an HMI block the list shows a placeholder. An edit has no block it could go to, so
    // there is nothing to ask about on closing.
    EXPECT_EQ(noHmi.m_screenNames, std::vector<std::string>{"NO Hxx"});
    noHmi.PickCell(1);
    EXPECT_FALSE(noHmi.NeedsCloseQuestion());
}

// The mode decides where the point lies, and the point itself is not among the digits. 1.5 with
// two decimals is 150 and gives 0150, 12.3 with one decimal is 123 and gives 0123; digit '0' has
// code 295.
TEST(HmiDigitCodes, ValuesToDigits)
{
    using V = std::vector<LcdCode>;
    EXPECT_EQ(CHMIEditModel::ValueToDigitCodes(ITEM_TIMER, 1, 1.5f), (V{295, 296, 300, 295}));
    EXPECT_EQ(CHMIEditModel::ValueToDigitCodes(ITEM_TIMER, 2, 12.3f), (V{295, 296, 297, 298}));
    EXPECT_EQ(CHMIEditModel::ValueToDigitCodes(ITEM_COUNTER, 7, 123456.0f), (V{296, 297, 298, 299, 300, 301}));
    EXPECT_EQ(CHMIEditModel::ValueToDigitCodes(ITEM_COUNTER, 1, 2.5f), (V{295, 297, 300, 295}));
    // Values the field cannot show stay digits.
    EXPECT_EQ(CHMIEditModel::ValueToDigitCodes(ITEM_TIMER, 3, 1.0e20f), (V{304, 304, 304, 304}));
    EXPECT_EQ(CHMIEditModel::ValueToDigitCodes(ITEM_ANALOG_COMPARE, 0, -3.0f), (V{295, 295, 295, 295}));
}

// Checks the mapping from points to cells at the edges of both layouts. The rectangles need no
// Init(), as they depend only on the layout flag and the picker page.
TEST(HmiLayout, HitRectanglesOfBothLayouts)
{
    CDiagram diagram;
    CHMIEditModel m(diagram, nullptr);
    EXPECT_EQ(m.ScreenCellAt({12, 60}), 0);
    EXPECT_EQ(m.ScreenCellAt({22, 60}), -1) << "right edges are outside";
    // The page has 36 cells in a row, so column 35 of row 5 is 5 * 36 + 35 = 215, one past the
    // last table entry, 214.
    EXPECT_EQ(m.PickerCellAt({10 + 12 * 35, 305 + 19 * 5}), -1) << "cell 215 is not used";
    EXPECT_EQ(m.CharCellRect(0).size(), QSize(11, 16));
    m.m_bHighDpi = 1;
    EXPECT_EQ(m.CharCellRect(0).size(), QSize(13, 20));
    EXPECT_EQ(m.ScreenCellAt({20 + 16 * 11, 70 + 27 * 3}), 47);
    m.SetPickerPage(2);
    // User glyphs stand 20 in a row, so column 19 of the second row is 39, the last of the 40. A
    // third row does not exist.
    EXPECT_EQ(m.PickerCellAt({50 + 24 * 19, 355 + 24}), 39);
    EXPECT_EQ(m.PickerCellAt({50, 355 + 48}), -1);
}

// The installed model file's 8-input models name their last two inputs I09 and I0A: the block
// list offers them, from the document's operand table and from the model alone.
TEST(HmiEditBlockList, EightInputModelsOfferI09AndI0A)
{
    const auto catalogue = ReadModelCatalogue(platform::DefaultInstallDir(), "FBDsrc.dll");
    ASSERT_TRUE(catalogue);
    // Counted so that the test fails, rather than passing without a single check, if no model
    // qualifies.
    int eightInputModels = 0;
    for (const CModelInfo &model : catalogue->models) {
        if (model.m_nInputs != 8)
            continue;
        ++eightInputModels;
        const auto table = projectfile::BuildOperandTable(model);
        CDiagram diagram;
        for (const std::string &name : table->Group(KIND_I).m_names)
            AddBlock<CInput>(diagram, name);
        // The list must be limited by the model's names and not by the blocks in the diagram, so
        // this input has to be left out.
        AddBlock<CInput>(diagram, "I07"); // a name the model does not have
        // Runs the same diagram twice, with the operand table and with none, where the names have
        // to come from the model itself.
        const COperandTable *const tables[] = {table.get(), nullptr};
        for (const COperandTable *pTable : tables) {
            CHMIEditModel m(diagram, &model, pTable);
            m.Init();
            std::vector<std::string> names;
            for (const hmi::CHMIBlockRow &row : m.m_blockRows)
                names.push_back(row.name);
            EXPECT_EQ(names, (std::vector<std::string>{"I01", "I02", "I03", "I04", "I05", "I06", "I09", "I0A"}))
                << model.m_strName << (pTable ? " with the table" : " from the model");
            // The item list must skip the refused input as well, or its indexes would no longer
            // match the rows.
            ASSERT_EQ(m.m_blockItems.size(), m.m_blockRows.size());
        }
    }
    EXPECT_GT(eightInputModels, 0) << "the model file has no 8-input model";
}
