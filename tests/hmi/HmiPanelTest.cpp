// HMI screens on the emulated front panel: the screen shown, stepping, and field edits from the keys.
#include "hmi/HmiCells.h"
#include "model/Blocks.h"
#include "panel/PanelKeysFixture.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace paneltest;

namespace {

// Gives the LCD code of one digit, counted up from hmi::kCodeZero, so D(7) is kCodeZero + 7. There
// is no range check, so callers keep to 0 to 9. Letters follow another rule in these tests: a cell
// shows the character value plus 247.
constexpr LcdCode D(int d)
{
    return hmi::kCodeZero + d;
}

// Drives the panel through its keys and checks three results: the LCD cells, the model blocks, and
// the writes meant for the controller. SetUp replaces both write callbacks with recorders, so a
// test can also prove that nothing was sent.
class HmiPanel : public PanelKeys
{
protected:
    void SetUp() override
    {
        m_panel.m_sizePanel = QSize(1020, 612);
        // Select() aims at the key polygons held in m_layout, so the layout has to be computed
        // before the first key press.
        m_panel.ComputePanelLayout(0, false, 1024, 0);
        // Simulation is the default here. The marker tests turn it off and set m_bOnline before
        // they expect a bit write, while parameter writes are recorded in simulation too.
        m_host.m_bSimulate = true;
        m_host.m_bRunning = true;
        m_panel.m_fnWriteBitToDevice = [this](const std::string &name, int v) {
            m_bits.emplace_back(name, v);
        };
        // The block is reduced to its name, so a recorded write compares by value and does not
        // depend on the block afterwards.
        m_panel.m_fnWriteParamToDevice = [this](const CItemBase &block, int pin, int k, int n, int flag) {
            m_params.push_back({block.m_strName, pin, k, n, flag});
        };
    }
    // Adds a message block whose cells are all blank, so a test fills only the cells it needs. The
    // screen number is the hexadecimal part of the name: "H0C" is screen 12 and "H0F" is screen
    // 15. The cast relies on AddBlock building a CHMI for ITEM_HMI.
    CHMI &Screen(const char *name, bool bOn = true)
    {
        auto &hmi = static_cast<CHMI &>(AddBlock(ITEM_HMI, name));
        hmi.m_cellChar.fill(hmi::kBlankByte);
        hmi.m_nState = bOn ? 1 : 0;
        return hmi;
    }
    // Writes the bytes into consecutive cells from the given one. A display line is 12 cells wide,
    // so cells 0, 12 and 24 start the first three lines. The index is not checked; the caller
    // keeps the bytes inside m_cellChar.
    static void Put(CHMI &hmi, int cell, std::vector<int> bytes)
    {
        for (const int b : bytes)
            hmi.m_cellChar[static_cast<std::size_t>(cell++)] = static_cast<std::uint8_t>(b);
    }
    CPoint KeyPoint(int key) const
    {
        // The key number indexes the polygons directly, and the click goes to the centre of the
        // polygon's bounding box, which has to lie on the key for the press to count.
        const QPolygon &p = m_panel.m_layout.keyPolygons[static_cast<std::size_t>(key)];
        const QPoint c = p.boundingRect().center();
        return {c.x(), c.y()};
    }
    // The select key acts when it is pressed.
    void Select()
    {
        m_panel.OnPanelLButtonDown(panel::kLeftButtonFlag, KeyPoint(Key::Select));
        // The release carries no button flag and completes the click, so the next Select() starts
        // from a key that is up.
        m_panel.OnPanelLButtonUp(0, KeyPoint(Key::Select));
    }
    // Zero times presses nothing, which the untouched on/off cases depend on.
    void Repeat(int key, int times)
    {
        for (int i = 0; i < times; ++i)
            Press({key});
    }

    // One recorded parameter write. A constant arrives as k -1, n 0, flag 0; a reference arrives
    // as the kind of the source block, its number and flag 1. So {"T01", 2, ITEM_TIMER, 2, 1} sets
    // pin 2 of T01 to follow timer 2.
    struct ParamWrite
    {
        std::string name;
        int pin, k, n, flag;
        bool operator==(const ParamWrite &) const = default;
    };
    // Both lists keep call order and are never cleared within a test, so comparing a whole list
    // also catches an extra or repeated write.
    std::vector<std::pair<std::string, int>> m_bits;
    std::vector<ParamWrite> m_params;
};

TEST_F(HmiPanel, HighestSwitchedOnScreenWins)
{
    CHMI &h2 = Screen("H02");
    CHMI &h5 = Screen("H05");
    // H07 has the highest number but is off, so it must count neither towards the total nor as the
    // screen shown.
    Screen("H07", false);
    m_panel.UpdateActiveHMI();
    EXPECT_EQ(m_panel.m_nHmiCount, 2);
    EXPECT_EQ(m_panel.m_nHmiScreen, 5);

    // Set by hand to see whether the update clears it: the cursor survives while screen 5 stays
    // and is dropped when screen 2 takes its place.
    m_panel.m_bHmiFieldCursor = 1;
    m_panel.UpdateActiveHMI();
    EXPECT_EQ(m_panel.m_bHmiFieldCursor, 1) << "the same screen keeps its cursor";
    h5.m_nState = 0;
    m_panel.UpdateActiveHMI();
    EXPECT_EQ(m_panel.m_nHmiCount, 1);
    EXPECT_EQ(m_panel.m_nHmiScreen, 2);
    EXPECT_EQ(m_panel.m_bHmiFieldCursor, 0);

    h2.m_nState = 0;
    m_panel.UpdateActiveHMI();
    EXPECT_EQ(m_panel.m_nHmiCount, 0);
    EXPECT_EQ(m_panel.m_nHmiScreen, 2) << "with none on the screen number stays";
}

TEST_F(HmiPanel, RefreshShowsTheActiveScreenWithLiveValues)
{
    CHMI &h = Screen("H0C");
    Put(h, 0, {'H', 'i'});
    // The field marker, the name and the three '#' reserve six cells, 12 to 17. The live value
    // replaces all of them, so a count of 7 shows as 000007 with its last digit in cell 17.
    Put(h, 12, {hmi::HMI_FIELD, 'C', '1', '#', '#', '#'});
    auto &c = static_cast<CCounter &>(AddBlock(ITEM_COUNTER, "C01"));
    // The number has to match the '1' in the field, or the field would not lead to this counter.
    c.m_nNumber = 1;
    c.m_nCurrent = 7;
    m_panel.RefreshHMIScreen();
    EXPECT_EQ(m_panel.m_nHmiScreen, 12);
    EXPECT_EQ(Cells(0, 2), (std::vector<int>{'H' + 247, 'i' + 247}));
    EXPECT_EQ(Cells(12, 6), (std::vector<int>{D(0), D(0), D(0), D(0), D(0), D(7)}));
    // Only the block changes here, not the message, so the second refresh must read the value
    // anew.
    c.m_nCurrent = 8;
    m_panel.RefreshHMIScreen();
    EXPECT_EQ(Cell(17), D(8));
}

struct StepCase
{
    const char *name;
    std::vector<std::pair<const char *, int>> screens; // name, setting
    // Direction 1 searches upwards and 0 downwards. The start may lie just outside 1 to 15, as 16
    // and 0 do here, and then wraps to the other end.
    int start, direction;
    int shown; // 0: nothing to show
};

class HmiStepping : public HmiPanel, public testing::WithParamInterface<StepCase>
{
};

TEST_P(HmiStepping, FindsTheNextScreenThatTakesPart)
{
    const StepCase &c = GetParam();
    // The screens are added switched off, because browsing goes by m_nSetting and not by the on
    // state: 0 takes part in stepping, 1 is passed over.
    for (const auto &[name, setting] : c.screens)
        Screen(name, false).m_nSetting = setting;
    m_panel.m_bHmiKeyMode = 1;
    // No case has a screen 9, so finding 9 afterwards proves that a failed search left the number
    // alone.
    m_panel.m_nHmiScreen = 9;
    m_panel.StepHMIMessage(c.start, c.direction);
    if (c.shown == 0) {
        EXPECT_EQ(m_panel.m_bHmiKeyMode, 0);
        EXPECT_EQ(m_panel.m_nHmiScreen, 9);
    } else {
        EXPECT_EQ(m_panel.m_bHmiKeyMode, 1);
        EXPECT_EQ(m_panel.m_nHmiScreen, c.shown);
    }
}

// GoogleTest builds the test names from these strings, so each must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, HmiStepping,
    testing::Values(StepCase{"PastFifteenWrapsToOne", {{"H01", 0}, {"H04", 0}}, 16, 1, 1},
                    StepCase{"BelowOneWrapsToFifteen", {{"H01", 0}, {"H0F", 0}}, 0, 0, 15},
                    StepCase{"SkipsScreensSwitchedOutOfStepping", {{"H02", 1}, {"H03", 0}}, 2, 1, 3},
                    StepCase{"SearchesDownwards", {{"H02", 0}, {"H05", 0}}, 4, 0, 2},
                    StepCase{"NoneTakesPartEndsBrowsing", {{"H02", 1}}, 1, 1, 0}),
    [](const testing::TestParamInfo<StepCase> &info) { return std::string(info.param.name); });

TEST_F(HmiPanel, PlusAndMinusBrowseScreensWhenNoneIsOn)
{
    Screen("H03", false);
    Screen("H06", false);
    m_panel.m_bHmiKeyMode = 1;
    m_panel.m_nHmiScreen = 3;
    // Minus steps to higher numbers and Plus to lower ones. From 3, Minus finds 6; from 6 it runs
    // past 15 and finds 3; Plus then goes down from 3, wraps below 1 and finds 6.
    Press({Key::Minus});
    EXPECT_EQ(m_panel.m_nHmiScreen, 6);
    Press({Key::Minus});
    EXPECT_EQ(m_panel.m_nHmiScreen, 3) << "wraps past 15";
    Press({Key::Plus});
    EXPECT_EQ(m_panel.m_nHmiScreen, 6);
}

// A message without fields has nothing to select: the select key leaves the keys following the
// messages, so the run screen comes back when the message's block switches off.
TEST_F(HmiPanel, SelectOnAScreenWithoutFieldsChangesNothing)
{
    CHMI &h = Screen("H01");
    Put(h, 0, {'a', 'b'});
    m_panel.RefreshHMIScreen();
    // Stops the test here if the message never appeared, since the last check, that the cell
    // differs, would then pass for no reason.
    ASSERT_EQ(Cell(0), 'a' + 247);
    Select();
    EXPECT_EQ(m_panel.m_bHmiFieldCursor, 0);
    EXPECT_EQ(m_panel.m_bHmiFieldEdit, 0);
    EXPECT_EQ(m_panel.m_bHmiKeyMode, 0) << "the keys do not take the message over";
    h.m_nState = 0;
    m_panel.RefreshHMIScreen();
    EXPECT_NE(Cell(0), 'a' + 247) << "the run screen is back";
}

TEST_F(HmiPanel, CounterPresetTypedFromTheKeys)
{
    CHMI &h = Screen("H01");
    // A setting line is the marker byte, the block's kind and number, a space and the digit of the
    // line wanted. The value starts four cells after the marker, here in cell 16.
    Put(h, 12, {hmi::HMI_LINE_SETTING, 'C', '1', ' ', '1'});
    auto &c = static_cast<CCounter &>(AddBlock(ITEM_COUNTER, "C01"));
    c.m_nNumber = 1;
    m_panel.RefreshHMIScreen();
    // The first Select puts the cursor on the field and the second opens the edit. A test that
    // needs an open edit therefore selects twice.
    Select();
    EXPECT_EQ(m_panel.m_nLcdCursor, 16);
    EXPECT_EQ(m_panel.m_bHmiFieldCursor, 1);
    Select();
    EXPECT_EQ(m_panel.m_bHmiFieldEdit, 1);
    EXPECT_EQ(Cells(16, 6), (std::vector<int>(6, D(0)))) << "a constant is edited where it stands";
    // The preset fills cells 16 to 21. Three steps right reach the hundreds in cell 19, where one
    // Plus gives 1; the next cell takes 5, so the cells read 000150.
    Repeat(Key::Right, 3);
    Press({Key::Plus});
    Press({Key::Right});
    Repeat(Key::Plus, 5);
    Repeat(Key::Right, 5);
    EXPECT_EQ(m_panel.m_nLcdCursor, 21) << "the cursor stops at the last digit";
    Press({Key::Ok});
    EXPECT_EQ(c.m_nPreset, 150);
    EXPECT_EQ(m_panel.m_bHmiFieldEdit, 0);
    EXPECT_EQ(m_panel.m_bParamEdited, 1);
    EXPECT_EQ(m_panel.m_bPanelEdited, 0);
    // Pin 4 is written as a constant, and the value itself is not part of the call; it is checked
    // in the counter above.
    EXPECT_EQ(m_params, (std::vector<ParamWrite>{{"C01", 4, -1, 0, 0}}));
}

TEST_F(HmiPanel, TimerPresetSkipsTheDecimalPoint)
{
    CHMI &h = Screen("H01");
    Put(h, 0, {hmi::HMI_LINE_SETTING, 'T', '1', ' ', '1'});
    auto &t = static_cast<CTimer &>(AddBlock(ITEM_TIMER, "T01"));
    t.m_nNumber = 1;
    // Time base 0 shows two decimals: digits in cells 4 and 5, the point in 6, digits in 7 and 8.
    // The keys below build 12.50.
    t.m_nTimeBase1 = 0;
    m_panel.RefreshHMIScreen();
    Select();
    Select();
    Press({Key::Plus});
    Press({Key::Right});
    Repeat(Key::Plus, 2);
    Press({Key::Right});
    EXPECT_EQ(m_panel.m_nLcdCursor, 7) << "the '.' in column 6 is never visited";
    Repeat(Key::Plus, 5);
    // Moving left from 7 has to jump the point as well, so the cursor lands on 5.
    Press({Key::Left});
    EXPECT_EQ(m_panel.m_nLcdCursor, 5);
    Press({Key::Ok});
    EXPECT_FLOAT_EQ(t.m_fPreset1, 12.5f);
}

TEST_F(HmiPanel, SelectCyclesTheValueKindAndAMissingReferenceKeepsTheEditOpen)
{
    CHMI &h = Screen("H01");
    Put(h, 0, {hmi::HMI_LINE_SETTING, 'T', '1', ' ', '1'});
    auto &t = static_cast<CTimer &>(AddBlock(ITEM_TIMER, "T01"));
    t.m_nNumber = 1;
    t.m_nTimeBase1 = 1;
    t.m_fPreset1 = 3.0f;
    // T02 exists so that the edit can end on a valid reference; T07, which the keys reach first,
    // does not exist.
    static_cast<CTimer &>(AddBlock(ITEM_TIMER, "T02")).m_nNumber = 2;
    m_panel.RefreshHMIScreen();
    Select();
    Select();
    // With the edit already open, Select no longer moves to a field but changes the kind of value,
    // here from the constant to analog input 1. The cursor goes to the reference number in cell 5.
    Select();
    EXPECT_EQ(Cells(4, 2), (std::vector<int>{'A' + 247, D(1)}));
    EXPECT_EQ(m_panel.m_nLcdCursor, 5);
    Select();
    EXPECT_EQ(Cell(4), 'T' + 247);
    Repeat(Key::Plus, 6);
    EXPECT_EQ(Cell(5), D(7));
    Press({Key::Ok});
    // T7 has no block, so the confirm is refused: an 'x' appears behind the reference, the edit
    // stays open and nothing is sent.
    EXPECT_EQ(Cell(6), 'x' + 247);
    EXPECT_EQ(m_panel.m_bHmiFieldEdit, 1);
    EXPECT_TRUE(m_params.empty());

    // A reference that exists is applied and sent as a reference.
    Repeat(Key::Minus, 5);
    Press({Key::Ok});
    EXPECT_EQ(m_panel.m_bHmiFieldEdit, 0);
    EXPECT_EQ(m_params, (std::vector<ParamWrite>{{"T01", 2, ITEM_TIMER, 2, 1}}));
    EXPECT_FLOAT_EQ(t.m_fPreset1, 3.0f) << "the constant is not read from the reference cells";
}

TEST_F(HmiPanel, ValueKindCyclesBackToTheTemplate)
{
    CHMI &h = Screen("H01");
    Put(h, 0, {hmi::HMI_LINE_SETTING, 'T', '1', ' ', '1'});
    auto &t = static_cast<CTimer &>(AddBlock(ITEM_TIMER, "T01"));
    t.m_nNumber = 1;
    t.m_nTimeBase1 = 1;
    m_panel.RefreshHMIScreen();
    Select();
    Select();
    Select(); // A1
    Select(); // T1
    Select(); // C1
    EXPECT_EQ(Cell(4), 'C' + 247);
    Select(); // the constant again
    // After the three reference kinds the constant returns in the layout of time base 1, with
    // three digits, the point and one decimal, and the cursor goes back to its first digit.
    EXPECT_EQ(Cells(4, 5), (std::vector<int>{D(0), D(0), D(0), hmi::kCodeDot, D(0)}));
    EXPECT_EQ(m_panel.m_nLcdCursor, 4);
}

TEST_F(HmiPanel, ComparatorInputCyclesOnlyReferences)
{
    CHMI &h = Screen("H01");
    Put(h, 0, {hmi::HMI_LINE_SETTING, 'G', '1', ' ', '1'});
    static_cast<CAnalogCompare &>(AddBlock(ITEM_ANALOG_COMPARE, "G01")).m_nNumber = 1;
    m_panel.RefreshHMIScreen();
    Select();
    EXPECT_EQ(m_panel.m_nLcdCursor, 5) << "an input line is flagged at its number";
    Select();
    EXPECT_EQ(Cells(4, 2), (std::vector<int>{'A' + 247, D(1)}));
    Select();
    Select();
    EXPECT_EQ(Cell(4), 'C' + 247);
    Select();
    EXPECT_EQ(Cells(4, 2), (std::vector<int>{'A' + 247, D(1)}));
}

// The editor writes a comparator's reference line with the digit 3 in every mode: a comparator
// with one input (modes 3 and 4) shows that line as its reference and edits it from the keys.
TEST_F(HmiPanel, AOneInputComparatorsReferenceLineFromTheEditorShowsAndEdits)
{
    CHMI &h = Screen("H01");
    Put(h, 0, {hmi::HMI_LINE_SETTING, 'G', '1', ' ', '3'});
    // The last two arguments are the mode and the block number. The setting line finds the block
    // as G1 by kind and number, although its name is B01.
    auto &g = static_cast<CAnalogCompare &>(AddEditorBlock(ITEM_ANALOG_COMPARE, "B01", 3, 1));
    g.m_fRef = 1.5f;
    m_panel.RefreshHMIScreen();
    EXPECT_EQ(Cells(4, 5), (std::vector<int>{D(0), D(1), hmi::kCodeDot, D(5), D(0)}));
    Select();
    ASSERT_EQ(m_panel.m_nLcdCursor, 4);
    Select();
    // The cursor stands on the tens digit, so one Plus turns 01.50 into 11.50.
    Press({Key::Plus, Key::Ok});
    EXPECT_FLOAT_EQ(g.m_fRef, 11.5f);
    EXPECT_EQ(m_params, (std::vector<ParamWrite>{{"B01", 3, -1, 0, 0}}));
}

TEST_F(HmiPanel, AnalogReferenceWrapsAtTheModelsInputCount)
{
    CHMI &h = Screen("H01");
    Put(h, 0, {hmi::HMI_LINE_SETTING, 'G', '1', ' ', '1'});
    static_cast<CAnalogCompare &>(AddBlock(ITEM_ANALOG_COMPARE, "G01")).m_nNumber = 1;
    m_host.m_nAnalogInputs = 4;
    m_panel.RefreshHMIScreen();
    Select();
    Select();
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        Press({Key::Plus});
        // Subtracting the code of zero turns the cell back into a digit. With four inputs,
        // stepping up from A1 gives 2, 3, 4 and then 1 again.
        seen.push_back(Cell(5) - D(0));
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 1}));
}

TEST_F(HmiPanel, MarkerFieldOnScreenElevenTogglesAndWritesOnline)
{
    CHMI &h = Screen("H0B");
    // The field covers cells 25 to 27, between the two letters. That is just enough for the off
    // word, the longer of the two.
    Put(h, 24, {'x', hmi::HMI_FIELD, 'M', '3', 'y'});
    CItemBase &m = AddBlock(ITEM_MARKER, "M03");
    m_host.m_bSimulate = false;
    m_host.m_bOnline = true;
    m_panel.RefreshHMIScreen();
    Select();
    EXPECT_EQ(m_panel.m_nLcdCursor, 25);
    Select();
    Press({Key::Plus});
    const std::vector<int> on = lcd::LabelCodes(lcd::Label::On, 1);
    EXPECT_EQ(Cells(25, 2), on);
    // The on word is one cell shorter than the off word, so the third cell must be blanked or the
    // end of the old word would remain.
    EXPECT_EQ(Cell(27), lcd::kBlank);
    Press({Key::Ok});
    EXPECT_EQ(m.m_nState, 1);
    EXPECT_EQ(m_bits, (std::vector<std::pair<std::string, int>>{{"M03", 1}}));

    // And back off: the three-cell off word.
    Select();
    Press({Key::Minus});
    EXPECT_EQ(Cells(25, 3), lcd::LabelCodes(lcd::Label::Off, 1));
    Press({Key::Ok});
    EXPECT_EQ(m.m_nState, 0);
}

TEST_F(HmiPanel, BackClosesTheEditAndShowsTheStoredValue)
{
    CHMI &h = Screen("H01");
    Put(h, 0, {hmi::HMI_LINE_SETTING, 'C', '1', ' ', '1'});
    auto &c = static_cast<CCounter &>(AddBlock(ITEM_COUNTER, "C01"));
    c.m_nNumber = 1;
    c.m_nPreset = 5;
    m_panel.RefreshHMIScreen();
    Select();
    Select();
    Press({Key::Plus});
    // The preset 5 shows as 000005 and Plus acts on the leading digit, so the cells read 100005
    // until Back restores them.
    EXPECT_EQ(Cell(4), D(1));
    Press({Key::Back});
    EXPECT_EQ(m_panel.m_bHmiFieldEdit, 0);
    EXPECT_EQ(Cell(4), D(0));
    EXPECT_EQ(c.m_nPreset, 5);
}

// One year typed on the keys and the day that 29 February then becomes. The year is also the
// number of Plus presses on the units digit, so it must stay between 0 and 9.
struct YearCase
{
    int onYear;
    int day;
};

class HmiRtcYear : public HmiPanel, public testing::WithParamInterface<YearCase>
{
};

TEST_P(HmiRtcYear, ConfirmedYearClampsTheDay)
{
    CHMI &h = Screen("H01");
    Put(h, 0, {hmi::HMI_LINE_SETTING, 'R', '1', ' ', '1'});
    Put(h, 12, {hmi::HMI_LINE_SETTING, 'R', '1', ' ', '2'});
    Put(h, 24, {hmi::HMI_LINE_SETTING, 'R', '1', ' ', '3'});
    auto &r = static_cast<CRTC &>(AddBlock(ITEM_RTC, "R01"));
    r.m_nNumber = 1;
    r.m_nMode = 2;
    r.m_strOnYear = "00";
    r.m_strOffYear = "10";
    r.m_nOnMonth = 2;
    // The day is valid for year 00, a leap year. Confirming year 5 must pull it back to 28, while
    // year 4 keeps 29, although the date stands on another line than the year.
    r.m_nOnDay = 29;
    m_panel.RefreshHMIScreen();
    Select();
    EXPECT_EQ(m_panel.m_nLcdCursor, 4);
    Select();
    Press({Key::Right});
    Repeat(Key::Plus, GetParam().onYear);
    Press({Key::Ok});
    // The year is stored without a leading zero: "00" becomes "5", not "05".
    EXPECT_EQ(r.m_strOnYear, std::to_string(GetParam().onYear));
    EXPECT_EQ(r.m_nOnDay, GetParam().day);
    EXPECT_EQ(r.m_strOffYear, "10");
}

INSTANTIATE_TEST_SUITE_P(Years, HmiRtcYear, testing::Values(YearCase{5, 28}, YearCase{4, 29}));

TEST_F(HmiPanel, RtcMonthAndDayWrap)
{
    CHMI &h = Screen("H01");
    Put(h, 0, {hmi::HMI_LINE_SETTING, 'R', '1', ' ', '2'});
    auto &r = static_cast<CRTC &>(AddBlock(ITEM_RTC, "R01"));
    r.m_nNumber = 1;
    r.m_nMode = 2;
    // Year 01 is a common year, so February ends at 28 in the clamping below.
    r.m_strOnYear = "01";
    r.m_nOnMonth = 12;
    r.m_nOnDay = 31;
    m_panel.RefreshHMIScreen();
    Select();
    EXPECT_EQ(m_panel.m_nLcdCursor, 5);
    Select();
    Press({Key::Plus});
    EXPECT_EQ(Cells(4, 2), (std::vector<int>{D(0), D(1)}));
    Press({Key::Minus});
    EXPECT_EQ(Cells(4, 2), (std::vector<int>{D(1), D(2)}));
    // Stepping the month leaves the day being edited at 31, even in February; the limit shows up
    // only when the day itself is stepped.
    Repeat(Key::Minus, 10); // February
    Press({Key::Right});
    // The date is edited by whole numbers, not single digits, so Right goes from the month's last
    // cell straight to the day's last cell.
    EXPECT_EQ(m_panel.m_nLcdCursor, 8);
    Press({Key::Plus}); // 31 wraps to 1
    EXPECT_EQ(Cells(7, 2), (std::vector<int>{D(0), D(1)}));
    Press({Key::Minus}); // back to 31, clamped to February of a common year
    EXPECT_EQ(Cells(7, 2), (std::vector<int>{D(2), D(8)}));
    Press({Key::Ok});
    EXPECT_EQ(r.m_nOnMonth, 2);
    EXPECT_EQ(r.m_nOnDay, 28);
}

// Select, select, confirm on an on/off field: the point keeps the state the field shows unless a
// value key turned it, and what is written is what the field showed at the confirm.
struct OnOffCase
{
    const char *name;
    int state;
    // An odd count of presses turns the point and an even count returns it: state 1 with two
    // presses confirms 1.
    int plusPresses;
    int confirmed;
};

class HmiOnOffField : public HmiPanel, public testing::WithParamInterface<OnOffCase>
{
};

TEST_P(HmiOnOffField, ConfirmWritesWhatTheFieldShows)
{
    const OnOffCase &c = GetParam();
    CHMI &h = Screen("H01");
    Put(h, 24, {'x', hmi::HMI_FIELD, 'M', '3', 'y'});
    CItemBase &m = AddBlock(ITEM_MARKER, "M03");
    m.m_nState = c.state;
    m_host.m_bSimulate = false;
    m_host.m_bOnline = true;
    m_panel.RefreshHMIScreen();
    Select();
    Select();
    ASSERT_EQ(m_panel.m_bHmiFieldEdit, 1);
    Repeat(Key::Plus, c.plusPresses);
    const lcd::Label shown = c.confirmed ? lcd::Label::On : lcd::Label::Off;
    const std::vector<int> word = lcd::LabelCodes(shown, 1);
    // The two words differ in length, so only as many cells are compared as the expected word has.
    EXPECT_EQ(Cells(25, static_cast<int>(word.size())), word) << "each press turns what the field shows";
    Press({Key::Ok});
    EXPECT_EQ(m.m_nState, c.confirmed);
    // Exactly one bit is written on a confirm, even when the field was not touched and the state
    // stays the same.
    EXPECT_EQ(m_bits, (std::vector<std::pair<std::string, int>>{{"M03", c.confirmed}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, HmiOnOffField,
                         testing::Values(OnOffCase{"UntouchedOnStaysOn", 1, 0, 1},
                                         OnOffCase{"UntouchedOffStaysOff", 0, 0, 0},
                                         OnOffCase{"OnePlusTurnsOnOff", 1, 1, 0},
                                         OnOffCase{"OnePlusTurnsOffOn", 0, 1, 1},
                                         OnOffCase{"TwoPlusesTurnOnBackOn", 1, 2, 1}),
                         [](const testing::TestParamInfo<OnOffCase> &info) { return std::string(info.param.name); });

TEST_F(HmiPanel, AnOpenEditEndsUnwrittenWhenAHigherScreenComesUp)
{
    CHMI &h1 = Screen("H01");
    Put(h1, 0, {hmi::HMI_LINE_SETTING, 'T', '1', ' ', '1'});
    CHMI &h2 = Screen("H02", false);
    // This line starts in the same cell as the timer's line on the first screen. If the edit
    // stayed open, Ok could take the typed cells for the counter's preset.
    Put(h2, 0, {hmi::HMI_LINE_SETTING, 'C', '1', ' ', '1'});
    auto &t = static_cast<CTimer &>(AddEditorBlock(ITEM_TIMER, "B01", 0, 1));
    t.m_nTimeBase1 = 0;
    t.m_fPreset1 = 1.0f;
    auto &c = static_cast<CCounter &>(AddEditorBlock(ITEM_COUNTER, "B02", 0, 1));
    c.m_nPreset = 5;
    m_panel.RefreshHMIScreen();
    Select();
    Select();
    Press({Key::Plus}); // 11.00 in the cells of T1's line
    ASSERT_EQ(m_panel.m_bHmiFieldEdit, 1);
    h2.m_nState = 1;
    m_panel.RefreshHMIScreen();
    EXPECT_EQ(m_panel.m_nHmiScreen, 2);
    EXPECT_EQ(m_panel.m_bHmiFieldEdit, 0) << "the edit belonged to the screen that went";
    // The confirm comes after the change of screen, when no edit is open, so it must leave both
    // presets alone.
    Press({Key::Ok});
    EXPECT_FLOAT_EQ(t.m_fPreset1, 1.0f);
    EXPECT_EQ(c.m_nPreset, 5);
    EXPECT_TRUE(m_params.empty()) << "nothing reaches the controller";
    EXPECT_EQ(m_panel.m_bParamEdited, 0);
}

TEST_F(HmiPanel, AClockLineStartsItsEditFromItsOwnClockSwitch)
{
    CHMI &h = Screen("H01");
    Put(h, 0, {hmi::HMI_LINE_SETTING, 'R', '1', ' ', '2'});
    Put(h, 12, {hmi::HMI_LINE_SETTING, 'R', '2', ' ', '2'});
    auto &r1 = static_cast<CRTC &>(AddEditorBlock(ITEM_RTC, "B01", 0, 1));
    r1.m_nOnHour = 8;
    r1.m_nOnMinute = 0;
    auto &r2 = static_cast<CRTC &>(AddEditorBlock(ITEM_RTC, "B02", 0, 2));
    // The second clock line is drawn after the first, so 17:45 is what the shared copies could
    // hold when the edit of the first line opens.
    r2.m_nOnHour = 17;
    r2.m_nOnMinute = 45;
    // The clock page's edit fields are the same copies.
    m_panel.m_nEditHour = 6;
    m_panel.m_nEditMinute = 30;
    m_panel.RefreshHMIScreen();
    Select();
    ASSERT_EQ(m_panel.m_nLcdCursor, 5);
    Select();
    Press({Key::Ok});
    // An untouched confirm must write back 8:00, not the 6:30 of the clock page nor the 17:45 of
    // the line below.
    EXPECT_EQ(r1.m_nOnHour, 8);
    EXPECT_EQ(r1.m_nOnMinute, 0);
    // And a step starts from the line's own time too.
    Select();
    // One Select is enough here, because the cursor is still on the field after the confirm.
    Press({Key::Plus, Key::Ok});
    EXPECT_EQ(r1.m_nOnHour, 9);
    EXPECT_EQ(r1.m_nOnMinute, 0);
    EXPECT_EQ(r2.m_nOnHour, 17);
}

// The date lines of two clock switches in date mode share the edit copies with every clock line
// and the clock page: an edit starts from its own switch's date, the on date on an on line and the
// off date on an off line, whatever the other line or the clock page left in them.
struct DateLineCase
{
    const char *name;
    int param; // 2 the on date, 3 the off date
};

class HmiClockDateLine : public HmiPanel, public testing::WithParamInterface<DateLineCase>
{
};

TEST_P(HmiClockDateLine, StartsItsEditFromItsOwnClockSwitch)
{
    const int param = GetParam().param;
    const bool off = param == 3;
    CHMI &h = Screen("H01");
    Put(h, 0, {hmi::HMI_LINE_SETTING, 'R', '1', ' ', '0' + param});
    Put(h, 12, {hmi::HMI_LINE_SETTING, 'R', '2', ' ', '0' + param});
    // Each switch's other date differs from the one its line shows, and so does each month from
    // the other switch's.
    auto &r1 = static_cast<CRTC &>(AddEditorBlock(ITEM_RTC, "B01", 2, 1));
    // Each assignment below picks its member by the line under test. With the on date, the first
    // switch gets 15 March as its on date and 20 July as its off date; with the off date the two
    // are swapped.
    r1.m_strOnYear = r1.m_strOffYear = "24";
    (off ? r1.m_nOffMonth : r1.m_nOnMonth) = 3;
    (off ? r1.m_nOffDay : r1.m_nOnDay) = 15;
    (off ? r1.m_nOnMonth : r1.m_nOffMonth) = 7;
    (off ? r1.m_nOnDay : r1.m_nOffDay) = 20;
    auto &r2 = static_cast<CRTC &>(AddEditorBlock(ITEM_RTC, "B02", 2, 2));
    r2.m_strOnYear = r2.m_strOffYear = "24";
    (off ? r2.m_nOffMonth : r2.m_nOnMonth) = 11;
    (off ? r2.m_nOffDay : r2.m_nOnDay) = 30;
    (off ? r2.m_nOnMonth : r2.m_nOffMonth) = 5;
    (off ? r2.m_nOnDay : r2.m_nOffDay) = 9;
    // Reads the date that the line under test shows; its counterpart below reads the one that must
    // not change.
    const auto date = [off](const CRTC &r) {
        return off ? std::pair{r.m_nOffMonth, r.m_nOffDay} : std::pair{r.m_nOnMonth, r.m_nOnDay};
    };
    const auto other = [off](const CRTC &r) {
        return off ? std::pair{r.m_nOnMonth, r.m_nOnDay} : std::pair{r.m_nOffMonth, r.m_nOffDay};
    };
    // The clock page's edit fields are the same copies.
    m_panel.m_nEditMonth = m_panel.m_nEditOffMonth = 6;
    // 1 June matches no date of either switch, so a value taken from these copies would be
    // noticed.
    m_panel.m_nEditDay = m_panel.m_nEditOffDay = 1;
    m_panel.RefreshHMIScreen();
    ASSERT_EQ(Cells(4, 5), (std::vector<int>{D(0), D(3), hmi::kCodeDot, D(1), D(5)}));
    Select();
    ASSERT_EQ(m_panel.m_nLcdCursor, 5);
    Select();
    Press({Key::Ok});
    EXPECT_EQ(date(r1), (std::pair{3, 15}));
    // A step starts from the line's own date too.
    Select();
    // The month goes from 3 to 4. Day 15 fits both months, so no clamping blurs the result.
    Press({Key::Plus, Key::Ok});
    EXPECT_EQ(date(r1), (std::pair{4, 15}));
    EXPECT_EQ(other(r1), (std::pair{7, 20})) << "the switch's other date stays";
    // The second switch's line, below.
    Press({Key::Minus});
    // With no edit open, Minus moves the cursor to the next field instead of changing a value: the
    // month's last cell on the second line is 12 + 5.
    ASSERT_EQ(m_panel.m_nLcdCursor, 17);
    Select();
    Press({Key::Plus, Key::Ok});
    EXPECT_EQ(date(r2), (std::pair{12, 30}));
    EXPECT_EQ(other(r2), (std::pair{5, 9}));
    EXPECT_EQ(date(r1), (std::pair{4, 15}));
}

INSTANTIATE_TEST_SUITE_P(Lines, HmiClockDateLine,
                         testing::Values(DateLineCase{"OnDate", 2}, DateLineCase{"OffDate", 3}),
                         [](const testing::TestParamInfo<DateLineCase> &info) { return std::string(info.param.name); });

TEST_F(HmiPanel, AReferenceToCounterTwelveShowsAsCAndAnUntouchedConfirmKeepsIt)
{
    CHMI &h = Screen("H01");
    Put(h, 0, {hmi::HMI_LINE_SETTING, 'T', '1', ' ', '1'});
    AddEditorBlock(ITEM_TIMER, "B01", 0, 1);
    // Counter 1 exists as well, so a confirm that misread the number as 1 would find a valid block
    // and show up in the recorded write.
    AddEditorBlock(ITEM_COUNTER, "B02", 0, 1);
    AddEditorBlock(ITEM_COUNTER, "B03", 0, 12);
    Connect("B03", "1", "B01", "2"); // the timer's preset reads counter 12
    m_panel.RefreshHMIScreen();
    Select();
    ASSERT_EQ(m_panel.m_nLcdCursor, 5) << "a linked setting is flagged at its number";
    Select();
    // The first C is the counter kind and the second is the number 12 as a single hexadecimal
    // digit, since the number has only one cell.
    EXPECT_EQ(Cells(4, 2), (std::vector<int>{'C' + 247, 'C' + 247}));
    Press({Key::Ok});
    EXPECT_EQ(m_params, (std::vector<ParamWrite>{{"B01", 2, ITEM_COUNTER, 12, 1}}));
    // The link in the diagram must survive too, and there the source is named with the decimal
    // number.
    EXPECT_EQ(m_diagram.GetPinSourceName(m_diagram.m_items.GetAt(m_diagram.m_items.FindByName("B01")), 2), "C12");
}

} // namespace
