// HMI screens rendered into LCD codes: the value formatters and screens with live values.
#include "hmi/HmiRender.h"
#include "hmi/HmiCells.h"
#include "model/Blocks.h"
#include "model/Diagram.h"
#include "res/LcdGlyphs.h"

#include <gtest/gtest.h>

#include <vector>

using namespace hmi;

namespace {

// Checks how block values and screen bytes become LCD codes. The first groups call GetDisplayValue
// and FormatValueCodes directly with tables of inputs and expected cells. The screen tests share a
// fixture: a test adds blocks to the diagram, puts raw bytes into the HMI cells, and RenderScreen
// reads both through a DiagramValueSource to fill an LcdState. Its run and simulate flags decide
// between live values and placeholders or source names, so a test that changes them must render
// again before comparing.
constexpr LcdCode D(int d)
{
    return kCodeZero + d;
}
constexpr LcdCode H = kCodeHash;

// ===== GetDisplayValue =====

struct AnalogCase
{
    float value;
    // Expected codes from left to right; a decimal point or a minus sign uses up one of the four
    // cells.
    std::array<int, 4> cells;
};

class AnalogDisplay : public testing::TestWithParam<AnalogCase>
{
};

TEST_P(AnalogDisplay, ShowsScaledValueInFourCells)
{
    CDiagram diagram;
    DiagramValueSource src(diagram);
    // The first four entries are the gains of channels 1 to 4 and the last four their offsets.
    // Gain 1 and offset 0 let the raw input through unchanged, so the table's values are the
    // values displayed.
    src.m_analogSettings = {1, 1, 1, 1, 0, 0, 0, 0};
    src.m_fAnalogIn[0] = GetParam().value;
    std::array<int, 4> out{};
    GetDisplayValue(src, "A", 1, out);
    EXPECT_EQ(out, GetParam().cells);
}

INSTANTIATE_TEST_SUITE_P(Ranges, AnalogDisplay,
                         testing::Values(AnalogCase{3.14159f, {D(3), kCodeDot, D(1), D(4)}},
                                         AnalogCase{10.0f, {D(1), D(0), kCodeDot, D(0)}},
                                         AnalogCase{12.34f, {D(1), D(2), kCodeDot, D(3)}},
                                         AnalogCase{100.0f, {D(0), D(1), D(0), D(0)}},
                                         AnalogCase{123.4f, {D(0), D(1), D(2), D(3)}},
                                         AnalogCase{1000.0f, {D(1), D(0), D(0), D(0)}},
                                         AnalogCase{12000.0f, {D(9), D(9), D(9), D(9)}},
                                         AnalogCase{-3.14f, {kCodeMinus, D(3), kCodeDot, D(1)}},
                                         AnalogCase{-12.3f, {kCodeMinus, D(0), D(1), D(2)}},
                                         AnalogCase{-150.0f, {kCodeMinus, D(0), D(0), D(0)}},
                                         AnalogCase{0.0f, {D(0), kCodeDot, D(0), D(0)}},
                                         // Rounding up past a range's digits shows the next range.
                                         AnalogCase{9.994f, {D(9), kCodeDot, D(9), D(9)}},
                                         AnalogCase{9.996f, {D(1), D(0), kCodeDot, D(0)}},
                                         AnalogCase{99.96f, {D(0), D(1), D(0), D(0)}},
                                         AnalogCase{999.6f, {D(1), D(0), D(0), D(0)}},
                                         AnalogCase{9999.6f, {D(9), D(9), D(9), D(9)}},
                                         AnalogCase{-9.996f, {kCodeMinus, D(0), D(1), D(0)}},
                                         AnalogCase{-99.96f, {kCodeMinus, D(0), D(0), D(0)}}));

TEST(AnalogDisplayScaling, GainAndOffsetOfTheChannelApply)
{
    CDiagram diagram;
    DiagramValueSource src(diagram);
    // Channel 2 takes its gain from index 1 and its offset from index 5, so a mix-up of channel
    // and index changes the result.
    src.m_analogSettings = {1, 2, 1, 1, 0, -1, 0, 0};
    src.m_fAnalogIn[1] = 3.0f; // 2 x 3 - 1 = 5
    std::array<int, 4> out{};
    GetDisplayValue(src, "A", 2, out);
    EXPECT_EQ(out, (std::array<int, 4>{D(5), kCodeDot, D(0), D(0)}));

    // Channels 5..8 have no settings and show their raw value.
    src.m_fAnalogIn[5] = 7.5f;
    // Channel 6 reads input index 5. The settings entry at that index is the -1 offset of channel
    // 2, so using it as a gain by mistake would turn 7.50 negative.
    GetDisplayValue(src, "A", 6, out);
    EXPECT_EQ(out, (std::array<int, 4>{D(7), kCodeDot, D(5), D(0)}));
}

TEST(AnalogDisplayScaling, ChannelsOutsideOneToEightShowPlaceholders)
{
    CDiagram diagram;
    DiagramValueSource src(diagram);
    // Covers both sides of the range; 15 is the highest channel that one hexadecimal digit can
    // name.
    for (const int channel : {0, 9, 15, -1}) {
        std::array<int, 4> out{};
        GetDisplayValue(src, "A", channel, out);
        EXPECT_EQ(out, (std::array<int, 4>{H, H, H, H})) << channel;
    }
}

// Two markers share a name and differ in state, so the result shows which one was used: the one
// added later, with state 1.
TEST(BlockDisplayValue, LastBlockOfTheNameGivesTheState)
{
    CDiagram diagram;
    auto a = std::make_unique<CMarker>();
    a->SetName("M01");
    a->m_nState = 0;
    auto b = std::make_unique<CMarker>();
    b->SetName("M01");
    b->m_nState = 1;
    diagram.m_items.Add(std::move(a));
    diagram.m_items.Add(std::move(b));
    DiagramValueSource src(diagram);
    // Filled with 7, which is neither state, so an untouched array can be told from a written 0 or
    // 1.
    std::array<int, 4> out{7, 7, 7, 7};
    GetDisplayValue(src, "M01", 0, out);
    // A block's state is compared as the plain number 1, not as the digit code D(1) that analog
    // values use.
    EXPECT_EQ(out[0], 1);
    out = {7, 7, 7, 7};
    GetDisplayValue(src, "M09", 0, out);
    EXPECT_EQ(out[0], 7) << "no block of the name leaves out alone";
}

// ===== FormatValueCodes =====

struct FormatCase
{
    int type, unit, mask;
    float value;
    // Matters when mask is 1: without a live value such a case expects six placeholders, while
    // cases with mask 0 format the value either way.
    bool bLive;
    std::array<LcdCode, 6> cells;
};

class FormatValue : public testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatValue, WritesDigits)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(FormatValueCodes(c.type, c.unit, c.mask, c.value, c.bLive), c.cells);
}

constexpr LcdCode B = kCodeBlank;
// The codes carry no decimal point; the unit sets the scale. For type 20, unit 0 counts hundredths
// (12.34 gives 1234), unit 1 tenths (12.3 gives 0123) and unit 3 whole numbers (15 gives 0015).
// Type 21 with unit 1 fills all six cells, the other numeric rows four digits and two blanks. For
// type 21 with unit 8 the mask also changes the scale: 1.5 gives 0150 with mask 0, but 37 gives
// 0037 with mask 1. Type 99 gives zeros whatever the value.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatValue,
    testing::Values(FormatCase{20, 0, 0, 12.34f, false, {D(1), D(2), D(3), D(4), B, B}},
                    FormatCase{20, 1, 0, 12.3f, false, {D(0), D(1), D(2), D(3), B, B}},
                    FormatCase{20, 3, 0, 15.0f, false, {D(0), D(0), D(1), D(5), B, B}},
                    FormatCase{20, 0, 1, 1.5f, false, {H, H, H, H, H, H}},
                    FormatCase{20, 0, 1, 1.5f, true, {D(0), D(1), D(5), D(0), B, B}},
                    FormatCase{21, 1, 1, 42.0f, false, {H, H, H, H, H, H}},
                    FormatCase{21, 1, 1, 42.0f, true, {D(0), D(0), D(0), D(0), D(4), D(2)}},
                    FormatCase{21, 1, 0, 123456.0f, false, {D(1), D(2), D(3), D(4), D(5), D(6)}},
                    FormatCase{21, 8, 0, 1.5f, false, {D(0), D(1), D(5), D(0), B, B}},
                    FormatCase{21, 8, 1, 37.0f, true, {D(0), D(0), D(3), D(7), B, B}},
                    FormatCase{23, 0, 0, 1.25f, false, {D(0), D(1), D(2), D(5), B, B}},
                    FormatCase{99, 0, 0, 5.0f, false, {D(0), D(0), D(0), D(0), B, B}}));

// ===== Screens =====

class HmiScreen : public testing::Test
{
protected:
    void SetUp() override
    {
        // Both flags are on by default so that current values show as numbers; tests of the
        // stopped or unsimulated display clear one of them.
        m_src.m_bRunning = true;
        m_src.m_bSimulate = true;
        m_hmi.m_cellChar.fill(kBlankByte);
    }
    template <class T> T &Add(const char *name)
    {
        auto block = std::make_unique<T>();
        block->SetName(name);
        // The reference is taken before the pointer is moved away. The block itself stays where it
        // is on the heap, so a test can go on setting its fields after the diagram owns it.
        T &ref = *block;
        m_diagram.m_items.Add(std::move(block));
        return ref;
    }
    // Writes consecutive cells from the given one. Taking int lets one list mix line markers,
    // characters and bytes above 127. There is no range check, so the start plus the number of
    // bytes must stay within the screen's cells.
    void Put(int cell, std::vector<int> bytes)
    {
        for (const int b : bytes)
            m_hmi.m_cellChar[static_cast<std::size_t>(cell++)] = static_cast<std::uint8_t>(b);
    }
    // Starts from a new LcdState each time, so no edit state carries over. Tests about kept cells
    // call RenderScreen themselves with a state they hold on to.
    LcdState Render()
    {
        LcdState lcd;
        RenderScreen(&m_hmi, m_src, lcd);
        return lcd;
    }
    static std::vector<LcdCode> Cells(const LcdState &lcd, int first, int count)
    {
        return {lcd.cells.begin() + first, lcd.cells.begin() + first + count};
    }
    static std::vector<LcdCode> Word(lcd::Label label, std::size_t width)
    {
        std::vector<LcdCode> codes;
        for (const int c : lcd::LabelCodes(label, 1))
            codes.push_back(c);
        // Pads a short word with blanks, but also cuts a longer one, so the width must be at least
        // the length of the word or the comparison covers just its start.
        codes.resize(width, kCodeBlank);
        return codes;
    }

    CDiagram m_diagram;
    // Must stay declared after m_diagram, because members are initialised in declaration order and
    // this one is built from the diagram.
    DiagramValueSource m_src{m_diagram};
    CHMI m_hmi;
};

TEST_F(HmiScreen, TimerSettingAndCurrentLinesFormatByTimeBase)
{
    CTimer &t1 = Add<CTimer>("T01");
    t1.m_nNumber = 1;
    t1.m_nTimeBase1 = 0;
    t1.m_fPreset1 = 12.34f;
    CTimer &t2 = Add<CTimer>("T02");
    t2.m_nNumber = 2;
    t2.m_nTimeBase1 = 3;
    t2.m_fPreset1 = 15.0f;
    CTimer &t3 = Add<CTimer>("T03");
    t3.m_nNumber = 3;
    t3.m_nTimeBase1 = 1;
    t3.m_fCurrent1 = 45.6f;
    // A line starts with its marker, then block letter, number, a space and the line number. The
    // screen has rows of 12 cells, so cells 0, 12, 24 and 36 each begin a row.
    Put(0, {HMI_LINE_SETTING, 'T', '1', ' ', '1'});
    Put(12, {HMI_LINE_SETTING, 'T', '2', ' ', '1'});
    Put(24, {HMI_LINE_CURRENT, 'T', '3', ' ', '1'});
    Put(36, {HMI_FIELD, 'T', '3', '#', '#'});

    const LcdState lcd = Render();
    // The marker cell is left out; name and equals sign take cells 1 to 3, so the value starts at
    // cell 4 of the row. Time base 0 gives two decimals, 12.34, which puts the unit word at cell
    // 9.
    EXPECT_EQ(Cells(lcd, 1, 8),
              (std::vector<LcdCode>{CharCode('T'), D(1), kCodeEquals, D(1), D(2), kCodeDot, D(3), D(4)}));
    EXPECT_EQ(Cells(lcd, 9, 3), Word(lcd::Label::Seconds, 3));
    EXPECT_EQ(lcd.fieldCells[4], 1) << "an unlinked setting is edited from its first digit";
    // Time base 3 has no decimals, so 15 fills cells 16 to 19 as 0015, and the unit word still
    // starts at cell 21, the same column as in the first row.
    EXPECT_EQ(Cells(lcd, 16, 4), (std::vector<LcdCode>{D(0), D(0), D(1), D(5)}));
    EXPECT_EQ(Cells(lcd, 21, 3), Word(lcd::Label::Minutes, 3));
    // A current value with one decimal, on its line and in an inline field alike.
    EXPECT_EQ(Cells(lcd, 28, 5), (std::vector<LcdCode>{D(0), D(4), D(5), kCodeDot, D(6)}));
    EXPECT_EQ(Cells(lcd, 36, 5), (std::vector<LcdCode>{D(0), D(4), D(5), kCodeDot, D(6)}));
}

TEST_F(HmiScreen, CounterCurrentLineShowsPlaceholdersWithoutSimulation)
{
    CCounter &c = Add<CCounter>("C01");
    // Differs from the name C01 on purpose: the screen asks for C2 and finds this counter by its
    // number.
    c.m_nNumber = 2;
    c.m_nCurrent = 42;
    Put(0, {HMI_LINE_CURRENT, 'C', '2', ' ', '1'});
    EXPECT_EQ(Cells(Render(), 4, 6), (std::vector<LcdCode>{D(0), D(0), D(0), D(0), D(4), D(2)}));
    m_src.m_bSimulate = false;
    // Running alone is not enough; with simulation off the six digits of 000042 become six
    // placeholders.
    EXPECT_EQ(Cells(Render(), 4, 6), (std::vector<LcdCode>(6, H)));
}

TEST_F(HmiScreen, LinkedSettingShowsItsSourceWhileStopped)
{
    CCounter &c = Add<CCounter>("C01");
    c.m_nNumber = 1;
    c.m_nPreset = 150;
    // A source of its own, left in its default stopped state, unlike the fixture's running one. It
    // reports timer T12 as linked to pin 4, the counter's preset.
    struct Linked : DiagramValueSource
    {
        using DiagramValueSource::DiagramValueSource;
        std::string PinSourceName(const CItemBase &, int nPin) const override
        {
            return nPin == 4 ? "T12" : " ";
        }
    } src(m_diagram);
    Put(0, {HMI_LINE_SETTING, 'C', '1', ' ', '1'});
    LcdState lcd;
    RenderScreen(&m_hmi, src, lcd);
    // Timer 12 as the keys step it: one hexadecimal digit.
    EXPECT_EQ(Cells(lcd, 4, 3), (std::vector<LcdCode>{CharCode('T'), CharCode('C'), kCodeBlank}));
    // The editable cell is the one with the source's number, not the one with its letter.
    EXPECT_EQ(lcd.fieldCells[5], 1);
    EXPECT_EQ(lcd.fieldCells[4], 0);
    src.m_bRunning = true;
    src.m_bSimulate = true;
    RenderScreen(&m_hmi, src, lcd);
    // With live values on, the preset 150 replaces the source name in the same cells, padded to
    // six digits.
    EXPECT_EQ(Cells(lcd, 4, 6), (std::vector<LcdCode>{D(0), D(0), D(0), D(1), D(5), D(0)}));
}

TEST_F(HmiScreen, StatusScreenShowsRunWordOrItsFirstLine)
{
    Put(0, {HMI_STATUS_SCREEN, 'O', 'K', 0xFF});
    Put(12, {'h', 'i'});
    LcdState lcd = Render();
    EXPECT_EQ(Cells(lcd, 0, 5), Word(lcd::Label::Run, 5));
    // While running, the status screen takes over the whole display: the text in the second row is
    // not shown.
    EXPECT_EQ(Cells(lcd, 12, 36), std::vector<LcdCode>(36, kCodeBlank));

    m_src.m_bRunning = false;
    lcd = Render();
    // Cell 0 holds the status marker, which has no picture of its own, so the stopped text starts
    // at cell 1.
    EXPECT_EQ(lcd.cells[0], kCodeBlank);
    EXPECT_EQ(Cells(lcd, 1, 3), (std::vector<LcdCode>{CharCode('O'), CharCode('K'), 0xFF + 247}));
    EXPECT_EQ(Cells(lcd, 12, 2), (std::vector<LcdCode>{CharCode('h'), CharCode('i')}));
}

TEST_F(HmiScreen, GlyphPairsAndPlainBytes)
{
    Put(0, {HMI_FIXED_GLYPH, 5, HMI_USER_GLYPH, 5, 'a', '{', 0xA0, 0xE8, 0xF4, 0x05});
    LcdState lcd;
    // 999 marks cells that RenderScreen leaves alone; a blank could not be told from a written
    // one.
    lcd.cells.fill(999);
    lcd.bFieldEdit = true; // keeps the cells the screen does not write
    RenderScreen(&m_hmi, m_src, lcd);
    // The byte after a fixed lead keeps its value 5, while the one after a user lead becomes 0.
    // The letter follows the plain rule, 97 + 247 = 344, but the next four bytes have codes of
    // their own: 0x7B gives 507, not 370. The lone 0x05 writes nothing, so its cell keeps 999.
    EXPECT_EQ(Cells(lcd, 0, 10),
              (std::vector<LcdCode>{kLeadFixed, 5, kLeadUser, 0, 344, 507, 413, 499, 471, 999}));
}

TEST_F(HmiScreen, PointFieldsShowOnOffWordsAndFlagMarkers)
{
    Add<CMarker>("M03").m_nState = 1;
    Add<CInput>("I02").m_nState = 0;
    Put(0, {HMI_FIELD, 'M', '3', 'z'});
    Put(12, {HMI_LINE_CURRENT, 'I', '2'});
    Put(24, {HMI_FIELD, 'X', '1', 'q'}); // no X01: nothing written, three cells skipped
    LcdState lcd = Render();
    // The word replaces the field marker and the two name bytes, three cells in all, so the z
    // behind it stays in cell 3.
    EXPECT_EQ(Cells(lcd, 0, 3), Word(lcd::Label::On, 3));
    EXPECT_EQ(lcd.cells[3], CharCode('z'));
    EXPECT_EQ(lcd.fieldCells[0], 1);
    EXPECT_EQ(Cells(lcd, 16, 3), Word(lcd::Label::Off, 3));
    EXPECT_EQ(lcd.fieldCells[16], 0) << "inputs are not edited from the screen";
    EXPECT_EQ(Cells(lcd, 24, 4), (std::vector<LcdCode>{B, B, B, CharCode('q')}));

    m_src.m_bRunning = false;
    lcd = Render();
    // When stopped, the field shows which marker it stands for instead of a state, and it can no
    // longer be edited.
    EXPECT_EQ(Cells(lcd, 0, 3), (std::vector<LcdCode>{H, CharCode('M'), D(3)}));
    EXPECT_EQ(lcd.fieldCells[0], 0);
}

TEST_F(HmiScreen, AnalogFieldsOutsideTheChannelsShowPlaceholders)
{
    m_src.m_analogSettings = {1, 1, 1, 1, 0, 0, 0, 0};
    m_src.m_fAnalogIn[0] = 1.5f;
    Put(0, {HMI_FIELD, 'A', '1', '#'});
    Put(4, {HMI_FIELD, 'A', '0', '#'});
    Put(8, {HMI_FIELD, 'A', '9', '#'});
    Put(12, {HMI_LINE_CURRENT, 'A', 'F'});
    Put(24, {HMI_LINE_CURRENT, 'A', '1'});
    const LcdState lcd = Render();
    EXPECT_EQ(Cells(lcd, 0, 4), (std::vector<LcdCode>{D(1), kCodeDot, D(5), D(0)}));
    EXPECT_EQ(Cells(lcd, 4, 4), (std::vector<LcdCode>(4, H)));
    EXPECT_EQ(Cells(lcd, 8, 4), (std::vector<LcdCode>(4, H)));
    // On a line of its own an analog value is five cells wide with a fixed point, so its
    // placeholders keep the point; the inline field above has four plain ones.
    EXPECT_EQ(Cells(lcd, 16, 5), (std::vector<LcdCode>{H, H, kCodeDot, H, H}));
    // The same 1.5 reads 1.50 inline but 01.50 with its unit here.
    EXPECT_EQ(Cells(lcd, 28, 6), (std::vector<LcdCode>{D(0), D(1), kCodeDot, D(5), D(0), CharCode('V')}));
}

TEST_F(HmiScreen, EditedLineKeepsItsCells)
{
    CTimer &t = Add<CTimer>("T01");
    t.m_nNumber = 1;
    t.m_fPreset1 = 1.0f;
    Put(12, {HMI_LINE_SETTING, 'T', '1', ' ', '1'});
    LcdState lcd = Render();
    lcd.cells[16] = D(9);
    lcd.bFieldEdit = true;
    // Cell 16 is the first digit of the value in the second row. The cursor there, together with
    // the edit flag, makes the renderer keep the typed 9; once the flag is cleared, the preset 1.0
    // overwrites it with a leading 0.
    lcd.nCursor = 16;
    RenderScreen(&m_hmi, m_src, lcd);
    EXPECT_EQ(lcd.cells[16], D(9));
    lcd.bFieldEdit = false;
    RenderScreen(&m_hmi, m_src, lcd);
    EXPECT_EQ(lcd.cells[16], D(0));
}

TEST_F(HmiScreen, RtcDateLinesLoadTheEditCopies)
{
    CRTC &r = Add<CRTC>("R01");
    r.m_nNumber = 1;
    r.m_nMode = 2;
    r.m_strOnYear = "5";
    // A single digit, to show that the year is padded to 05 on the display.
    r.m_strOffYear = "24";
    r.m_nOnMonth = 2;
    r.m_nOnDay = 29;
    Put(0, {HMI_LINE_SETTING, 'R', '1', ' ', '1'});
    Put(12, {HMI_LINE_SETTING, 'R', '1', ' ', '2'});
    const LcdState lcd = Render();
    EXPECT_EQ(Cells(lcd, 4, 5), (std::vector<LcdCode>{D(0), D(5), kCodeMinus, D(2), D(4)}));
    // The edit copies hold plain digits at the same cell positions where the display holds codes:
    // for 05-24 that is 0 and 5 at cells 4 and 5, and the final 4 at cell 8.
    EXPECT_EQ(lcd.editCells[4], 0);
    EXPECT_EQ(lcd.editCells[5], 5);
    EXPECT_EQ(lcd.editCells[8], 4);
    EXPECT_EQ(Cells(lcd, 16, 5), (std::vector<LcdCode>{D(0), D(2), kCodeDot, D(2), D(9)}));
    EXPECT_EQ(lcd.rtc.nMonth, 2);
    EXPECT_EQ(lcd.rtc.nDay, 29);
    EXPECT_EQ(lcd.fieldCells[4], 1);
    // The year line is edited from its first digit, cell 4, but the date line from the second
    // digit of the month, cell 17.
    EXPECT_EQ(lcd.fieldCells[17], 1);
}

TEST_F(HmiScreen, MissingBlocksWriteNothing)
{
    Put(0, {HMI_LINE_SETTING, 'T', '4', ' ', '1'});
    Put(12, {HMI_LINE_SETTING, 'C', '4', ' ', '1'});
    Put(24, {HMI_FIELD, 'T', '4', '#', '#', 'k'});
    const LcdState lcd = Render();
    // A setting line without its block stays blank as a whole; not even the name and equals sign
    // are drawn.
    EXPECT_EQ(Cells(lcd, 0, 24), std::vector<LcdCode>(24, kCodeBlank));
    // A timer field covers five cells even when its timer is missing, so the text behind it keeps
    // its place at cell 29.
    EXPECT_EQ(Cells(lcd, 24, 6), (std::vector<LcdCode>{B, B, B, B, B, CharCode('k')}));
}

TEST(HmiBlockNames, ScreensTenToFifteenUseHexDigits)
{
    EXPECT_EQ(HmiBlockName(1), "H01");
    EXPECT_EQ(HmiBlockName(11), "H0B");
    // The number is read back as hexadecimal, so it undoes HmiBlockName: 11 becomes H0B and H0B
    // becomes 11. An empty name gives 0.
    EXPECT_EQ(GetNameNumber("H0B"), 11);
    EXPECT_EQ(GetNameNumber("H09"), 9);
    EXPECT_EQ(GetNameNumber(""), 0);
}

} // namespace
