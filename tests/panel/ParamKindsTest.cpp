// The parameter pages of counters, clock switches, analog comparators and the HMI, PWM, shift and
// link blocks: their screens, the keys that edit them, and what the confirm key stores into the
// block or wires to its parameter pins.
#include "PanelKeysFixture.h"

#include "model/Blocks.h"
#include "panel/ParamPage.h"
#include "res/resource.h"
#include "support/WiredDiagram.h"

namespace paneltest {
namespace {

class ParamPage : public ::testing::Test
{
protected:
    void Press(std::initializer_list<int> keys)
    {
        for (const int key : keys)
            m_panel.RunKey(key, 0, {});
    }
    // T must match nType: the dynamic_cast to a reference throws std::bad_cast otherwise, which
    // fails the test at once. The returned reference points at the block held by m_wired's
    // diagram.
    template <class T>
    T &Add(int nType, const std::string &name, int nNumber, std::initializer_list<const char *> inputs)
    {
        auto &block = dynamic_cast<T &>(m_wired.AddWithPins(nType, name, {"0", "1"}, inputs));
        // Block types without an m_nNumber member compile too; for them nNumber is dropped, so
        // callers pass 0.
        if constexpr (requires { block.m_nNumber; })
            block.m_nNumber = nNumber;
        return block;
    }
    // The main menu's parameter line, then right until the block is shown.
    void OpenParams(const CItemBase &block)
    {
        Press({Back, Minus, Ok});
        // Eight presses at most, so a block the panel cannot reach ends in a failed assertion and
        // not an endless loop. The ASSERTs leave only this helper; the calling test runs on after
        // a failure.
        for (int k = 0; k < 8 && m_panel.m_nPanelItem != &block; ++k)
            Press({Right});
        ASSERT_EQ(m_panel.m_nPanelItem, &block);
        ASSERT_EQ(m_panel.m_nLcdCursor, 0);
    }
    // The page as programming opens it for a block, the cursor on its first field.
    void OpenFromProgram(CItemBase &block, int nCursor)
    {
        // Sets by hand the state that the menu keys would otherwise produce. The cursor glyph is
        // stored last, once the page is built and the cursor placed, so that it belongs to this
        // page.
        m_panel.m_nLcdScreen = 2;
        m_panel.m_nLcdMenuPage = 2;
        m_panel.m_bParamFromProgram = 1;
        m_panel.m_nPanelEditState = 0;
        m_panel.m_nPanelItem = &block;
        m_panel.BuildSpecialParamScreen(&block, nCursor, -1);
        m_panel.m_nLcdCursor = nCursor;
        m_panel.StoreCursorGlyph();
    }
    // Copies nCount cells without a range check; nFirst + nCount must stay within m_lcd. The
    // result is compared as a whole vector, so the expected text needs exactly nCount characters,
    // padding blanks included.
    std::vector<int> Cells(int nFirst, int nCount) const
    {
        return {m_panel.m_lcd.begin() + nFirst, m_panel.m_lcd.begin() + nFirst + nCount};
    }
    // Blank and equals sign have LCD codes of their own here and are mapped before CharToLcdCode
    // sees the rest. Marks such as panel::kUpperMark have no character in this mapping and are
    // compared cell by cell in the tests.
    static std::vector<int> Text(const char *text)
    {
        std::vector<int> codes;
        for (; *text; ++text)
            codes.push_back(*text == ' '   ? lcd::kBlank
                            : *text == '=' ? panel::kEquals
                                           : lcd::CharToLcdCode(*text));
        return codes;
    }
    // The tests expect a single space, not an empty string, for a pin without a source, and a name
    // such as "T2" for a wired one.
    std::string Source(const CItemBase &block, int nPin)
    {
        return m_wired.Diagram().GetPinSourceName(&block, nPin);
    }

    // Members are built in this order and destroyed in reverse: the simulator and the panel take
    // the diagram, and the panel also takes the host's address, so m_panel has to stay last.
    CWiredDiagram m_wired{CWiredDiagram::Host::Diagram};
    CSimulator m_sim{m_wired.Diagram()};
    FakeHost m_host;
    CFrontPanel m_panel{m_wired.Diagram(), m_sim, &m_host};
};

// ===== Shared cell rules =====

TEST(ParamCells, LettersWeekdaysAndDigits)
{
    EXPECT_TRUE(panel::IsParamLetterCell(331));
    EXPECT_FALSE(panel::IsParamLetterCell(330));
    EXPECT_EQ(panel::LcdLetterToType(312), ITEM_AINPUT);
    EXPECT_EQ(panel::LcdLetterToType(314), ITEM_COUNTER);
    EXPECT_EQ(panel::LcdLetterToType(295), -1);
    // Weekdays run from 0 (SU) to 6 (SA); 7 and -1 lie just outside on either side and give an
    // empty name.
    EXPECT_EQ(panel::WeekdayName(7), "");
    EXPECT_EQ(panel::WeekdayName(-1), "");
    // Letters count on from the decimal digits as in hexadecimal: A is 10, B is 11, C is 12.
    EXPECT_EQ(panel::LcdCodeToDigit(lcd::CharToLcdCode('C')), 12);
    EXPECT_EQ(panel::LcdCodeToDigit(lcd::kBlank), 0) << "a blank is no digit";
}

// ===== Counter =====

TEST_F(ParamPage, CounterPresetEditedFromTheKeys)
{
    auto &counter = Add<CCounter>(ITEM_COUNTER, "B01", 1, {"1", "2", "3", "4"});
    counter.m_nMode = 3;
    counter.m_nPreset = 42;
    OpenParams(counter);
    EXPECT_EQ(Cells(25, 9), Text("C =000042"));
    // Minus moves from the block name to the first digit, cell 28, and three steps right reach
    // cell 31, the hundreds. Two Plus presses there turn 000042 into 000242.
    Press({Minus, Right, Right, Right});
    ASSERT_EQ(m_panel.m_nLcdCursor, 31);
    Press({Select, Plus, Plus});
    EXPECT_EQ(counter.m_nPreset, 42) << "nothing reaches the block before confirm";
    Press({Ok});
    EXPECT_EQ(counter.m_nPreset, 242);
    EXPECT_EQ(Cells(28, 6), Text("000242"));
    EXPECT_EQ(m_panel.m_nPanelEditState, 0);
    // One Ok gives one modified report, however many keys the edit took.
    EXPECT_EQ(m_host.m_nModified, 1);
    EXPECT_EQ(m_panel.m_bParamEdited, 1);
    EXPECT_EQ(m_panel.m_bPanelEdited, 0) << "no block was built from the keys";
}

// The page is built again for every paint; the cursor blinks on it all the same.
TEST_F(ParamPage, TheCursorShowsOnTheRebuiltPage)
{
    auto &counter = Add<CCounter>(ITEM_COUNTER, "B01", 1, {"1", "2", "3", "4"});
    counter.m_nMode = 3;
    counter.m_nPreset = 42;
    OpenParams(counter);
    Press({Minus});
    ASSERT_EQ(m_panel.m_nLcdCursor, 28);
    // The blink phase is set by hand, so the test needs no timer. Each PrepareLcdWindow is paired
    // with FinishLcdCursor, which must put the digit back under the solid cell; without that the
    // cursor block would remain in the page.
    m_panel.m_bLcdBlink = 1;
    m_panel.PrepareLcdWindow();
    EXPECT_EQ(m_panel.m_lcd[28], lcd::kSolid) << "what the paint draws shows the cursor";
    m_panel.FinishLcdCursor();
    m_panel.m_bLcdBlink = 0;
    m_panel.PrepareLcdWindow();
    EXPECT_EQ(m_panel.m_lcd[28], lcd::CharToLcdCode('0'));
    m_panel.FinishLcdCursor();
    EXPECT_EQ(m_panel.m_lcd[28], lcd::CharToLcdCode('0'));
}

// While the program runs the page only shows: the keys that would edit say why they do nothing.
TEST_F(ParamPage, EditKeysOfARunningProgramSayWhyTheyDoNothing)
{
    auto &counter = Add<CCounter>(ITEM_COUNTER, "B01", 1, {"1", "2", "3", "4"});
    counter.m_nMode = 3;
    counter.m_nPreset = 42;
    OpenParams(counter);
    // First pass simulating, second pass online: either flag alone must lock the page. Each of the
    // four keys gives one hint, hence four equal entries, and the list is cleared between the
    // checks so that they don't add up.
    for (const bool online : {false, true}) {
        m_host.m_bSimulate = !online;
        m_host.m_bOnline = online;
        m_host.m_hints.clear();
        Press({Minus, Select, Plus, Ok});
        EXPECT_EQ(m_host.m_hints, std::vector<int>(4, IDS_PANEL_PARAMS_LIVE));
        EXPECT_EQ(counter.m_nPreset, 42);
        m_host.m_hints.clear();
        Press({Right, Left});
        EXPECT_TRUE(m_host.m_hints.empty()) << "browsing the blocks needs no notice";
    }
    // With both flags off the same four keys edit again, which shows that the run state alone held
    // them back.
    m_host.m_bSimulate = m_host.m_bOnline = false;
    m_host.m_hints.clear();
    Press({Minus, Select, Plus, Ok});
    EXPECT_TRUE(m_host.m_hints.empty());
    EXPECT_NE(counter.m_nPreset, 42);
}

// The cursor reaches the tens and units of every six-digit field, so small values can be keyed.
TEST_F(ParamPage, CounterCursorReachesTheUnitsOfEverySixDigitField)
{
    struct Case
    {
        int nMode, nMinus, nField;
        int CCounter::*pValue;
    };
    // The start cell depends on the mode: in modes 3 and 6 the preset is the first field after the
    // name, while in mode 7 the fixed time comes first, so the upper limit takes two Minus presses
    // and the lower limit three.
    for (const Case &c : {Case{3, 1, 28, &CCounter::m_nPreset}, Case{6, 1, 28, &CCounter::m_nPreset},
                          Case{7, 2, 28, &CCounter::m_nUpper}, Case{7, 3, 40, &CCounter::m_nLower}}) {
        SCOPED_TRACE("mode " + std::to_string(c.nMode) + " field " + std::to_string(c.nField));
        // A diagram and panel of its own for each case, shadowing nothing of the fixture, so
        // cursor and page start afresh. Five input pins are added because mode 7 uses pin 5 for
        // its lower limit.
        CWiredDiagram wired{CWiredDiagram::Host::Diagram};
        CSimulator sim{wired.Diagram()};
        FakeHost host;
        CFrontPanel panel{wired.Diagram(), sim, &host};
        auto &counter = dynamic_cast<CCounter &>(wired.AddWithPins(ITEM_COUNTER, "B01", {"0", "1"}, {"1", "2", "3", "4", "5"}));
        counter.m_nNumber = 1;
        counter.m_nMode = c.nMode;
        // All three values start at zero, so the number stored is exactly what the keys typed:
        // five Plus on the units give 5, then three on the tens give 35.
        counter.m_nPreset = counter.m_nUpper = counter.m_nLower = 0;
        auto press = [&panel](std::initializer_list<int> keys) {
            for (const int key : keys)
                panel.RunKey(key, 0, {});
        };
        press({Back, Minus, Ok});
        for (int k = 0; k < c.nMinus; ++k)
            press({Minus});
        ASSERT_EQ(panel.m_nLcdCursor, c.nField);
        for (int k = 0; k < 5; ++k)
            press({Right});
        ASSERT_EQ(panel.m_nLcdCursor, c.nField + 5) << "the units digit";
        press({Select, Plus, Plus, Plus, Plus, Plus, Ok});
        EXPECT_EQ(counter.*c.pValue, 5);
        press({Left});
        ASSERT_EQ(panel.m_nLcdCursor, c.nField + 4) << "the tens digit";
        press({Select, Plus, Plus, Plus, Ok});
        EXPECT_EQ(counter.*c.pValue, 35);
        press({Right});
        EXPECT_EQ(panel.m_nLcdCursor, c.nField + 5) << "no further than the units";
    }
}

// Pin 4 carries the preset's reference. Stopped, the field names the source, C2; running, it shows
// the number in m_nPreset although the wire is still there. The page has to be rebuilt after the
// flag changes, since BuildParamScreen makes that choice.
TEST_F(ParamPage, AWiredCounterPresetShowsItsSourceOfflineAndItsValueLive)
{
    auto &counter = Add<CCounter>(ITEM_COUNTER, "B01", 1, {"1", "2", "3", "4"});
    Add<CCounter>(ITEM_COUNTER, "B02", 2, {"1", "2", "3", "4"});
    counter.m_nMode = 3;
    counter.m_nPreset = 42;
    counter.m_nCurrent = 7;
    m_wired.Diagram().ConnectValueSource(&counter, 4, ITEM_COUNTER, 2);
    OpenParams(counter);
    EXPECT_EQ(Cells(28, 6), Text("C2    "));
    m_host.m_bSimulate = true;
    m_panel.BuildParamScreen(&counter, -1, -1);
    EXPECT_EQ(Cells(28, 6), Text("000042"));
    EXPECT_EQ(Cells(16, 6), Text("000007"));
}

// In mode 7 the lower limit's reference belongs to pin 5, and pin 4 must stay unwired. A mix-up of
// the two pins would leave the screen right but feed the wrong limit.
TEST_F(ParamPage, CounterLimitsTakeAReferenceOnTheLowerLimitPin)
{
    auto &counter = Add<CCounter>(ITEM_COUNTER, "B01", 1, {"1", "2", "3", "4", "5"});
    Add<CCounter>(ITEM_COUNTER, "B02", 2, {"1", "2"});
    counter.m_nMode = 7;
    counter.m_fFixedTime = 1.5f;
    counter.m_nUpper = 900;
    counter.m_nLower = 12;
    OpenParams(counter);
    EXPECT_EQ(Cells(13, 9), Text("T =01.50s"));
    EXPECT_EQ(Cells(27, 7), Text("=000900"));
    EXPECT_EQ(m_panel.m_lcd[26], panel::kUpperMark);
    EXPECT_EQ(m_panel.m_lcd[38], panel::kLowerMark);
    // Minus walks fixed time, upper, lower; the lower limit becomes counter 2's value.
    Press({Minus, Minus, Minus});
    ASSERT_EQ(m_panel.m_nLcdCursor, 40);
    // The first Select opens the edit, the next three step through A1, T1 and C1, and Plus raises
    // the number to C2.
    Press({Select, Select, Select, Select, Plus, Ok});
    EXPECT_EQ(Cells(40, 2), Text("C2"));
    EXPECT_EQ(m_panel.m_nPanelEditState, 0);
    EXPECT_EQ(Source(counter, 5), "C2");
    EXPECT_EQ(Source(counter, 4), " ");
    // Wiring a reference leaves the stored constant alone.
    EXPECT_EQ(counter.m_nLower, 12);
}

// ===== References of a timer preset =====

TEST_F(ParamPage, SelectCyclesAPresetThroughEverySourceAndBackToAConstant)
{
    auto &timer = Add<CTimer>(ITEM_TIMER, "B01", 1, {"1", "2"});
    timer.m_fPreset1 = 12.34f;
    OpenParams(timer);
    // This Select only opens the edit on the constant; the cycle starts with the next one.
    Press({Minus, Select});
    struct Step
    {
        const char *cells; // 28..33
        int nCursor;
        int nValue;
    };
    // A reference puts the cursor on its number, cell 29, starting at 1. The constant comes back
    // as a zero template with the cursor on its first digit, not as the 12.34 the block still
    // holds. The repeated A1 shows that the cycle closes.
    const Step steps[] = {
        {"A1   s", 29, 1}, {"T1   s", 29, 1}, {"C1   s", 29, 1}, {"00.00s", 28, 0}, {"A1   s", 29, 1}};
    for (const Step &step : steps) {
        Press({Select});
        EXPECT_EQ(Cells(28, 6), Text(step.cells)) << step.cells;
        EXPECT_EQ(m_panel.m_nLcdCursor, step.nCursor) << step.cells;
        EXPECT_EQ(m_panel.m_nParamCellValue, step.nValue) << step.cells;
    }
    EXPECT_EQ(Source(timer, 2), " ") << "cycling applies nothing";
}

// Ok checks that the referenced block exists before wiring. A refused Ok marks cell 30 with an x,
// keeps the edit open in state 2 and reports no modification, so the number can be corrected and
// confirmed without starting over.
TEST_F(ParamPage, APresetReferenceIsWiredOnlyToABlockThatExists)
{
    auto &timer = Add<CTimer>(ITEM_TIMER, "B01", 1, {"1", "2"});
    Add<CTimer>(ITEM_TIMER, "B02", 2, {"1"});
    timer.m_fPreset1 = 12.34f;
    OpenParams(timer);
    // A1, T1, then T3: there is no timer 3.
    Press({Minus, Select, Select, Select, Plus, Plus, Ok});
    EXPECT_EQ(m_panel.m_nPanelEditState, 2);
    EXPECT_EQ(m_panel.m_lcd[30], lcd::CharToLcdCode('x'));
    EXPECT_EQ(Source(timer, 2), " ");
    EXPECT_EQ(m_host.m_nModified, 0);
    // T2 exists.
    Press({Minus, Ok});
    EXPECT_EQ(m_panel.m_nPanelEditState, 0);
    EXPECT_EQ(m_panel.m_lcd[30], lcd::kBlank);
    EXPECT_EQ(Source(timer, 2), "T2");
    EXPECT_EQ(m_host.m_nModified, 1);
    // Back to a constant: T, C, template; 10.00 typed; the wire goes.
    Press({Select, Select, Select});
    ASSERT_EQ(m_panel.m_nLcdCursor, 28);
    Press({Plus, Ok});
    EXPECT_FLOAT_EQ(timer.m_fPreset1, 10.0f);
    EXPECT_EQ(Source(timer, 2), " ");
}

// Preset and time base share one line but are stored separately: confirming the time base must not
// rewrite the preset as a constant, which would drop the wire on pin 2.
TEST_F(ParamPage, ATimeBaseChangeKeepsThePresetsWire)
{
    auto &timer = Add<CTimer>(ITEM_TIMER, "B01", 1, {"1", "2"});
    Add<CTimer>(ITEM_TIMER, "B02", 2, {"1"});
    m_wired.Diagram().ConnectValueSource(&timer, 2, ITEM_TIMER, 2);
    OpenParams(timer);
    EXPECT_EQ(Cells(28, 6), Text("T2   s"));
    Press({Minus});
    ASSERT_EQ(m_panel.m_nLcdCursor, 29) << "onto the reference number";
    Press({Right});
    ASSERT_EQ(m_panel.m_nLcdCursor, 33) << "over the blanks onto the time base";
    // Three Plus presses take the time base from 0, shown as s, to 3, shown as min. The longer
    // unit fills cells 33 to 35, the end of the line.
    Press({Select, Plus, Plus, Plus, Ok});
    EXPECT_EQ(timer.m_nTimeBase1, 3);
    EXPECT_EQ(Source(timer, 2), "T2");
    EXPECT_EQ(Cells(28, 8), Text("T2   min"));
}

// ===== Clock switch =====

TEST_F(ParamPage, ClockSwitchWeekdayScreenAndItsCellValues)
{
    auto &rtc = Add<CRTC>(ITEM_RTC, "B01", 1, {"1"});
    rtc.m_nMode = 0;
    rtc.m_nDayFrom = 1;
    rtc.m_nDayTo = 5;
    rtc.m_nOnHour = 8;
    rtc.m_nOnMinute = 5;
    rtc.m_nOffHour = 17;
    rtc.m_nOffMinute = 30;
    OpenParams(rtc);
    EXPECT_EQ(Cells(24, 24), Text("ON  MO 08:05OFF FR 17:30"));
    // Each cell asked for is the last one of its field, yet the value is that of the whole field:
    // cell 32 holds the 8 of 08, and cell 47 the final 0 of 30.
    const std::pair<int, int> values[] = {{29, 1}, {41, 5}, {32, 8}, {47, 30}};
    for (const auto &[cell, value] : values)
        EXPECT_EQ(m_panel.GetCellValue(&rtc, cell), value) << cell;
    // Only the screen is overwritten here, not the block, so these values show that GetCellValue
    // reads the weekday from the cells. Sunday is 0, not 7.
    const std::pair<const char *, int> days[] = {{"TH", 4}, {"SA", 6}, {"SU", 0}, {"TU", 2}};
    for (const auto &[name, day] : days) {
        m_panel.WriteCells(28, name);
        EXPECT_EQ(m_panel.GetCellValue(&rtc, 29), day) << name;
    }
}

TEST_F(ParamPage, ClockSwitchOnTimeEditedFromTheKeys)
{
    auto &rtc = Add<CRTC>(ITEM_RTC, "B01", 1, {"1"});
    rtc.m_nDayFrom = 1;
    rtc.m_nOnHour = 8;
    rtc.m_nOnMinute = 5;
    OpenParams(rtc);
    Press({Minus});
    ASSERT_EQ(m_panel.m_nLcdCursor, 29);
    // Right moves between fields within the one open edit. The minute goes 05, 04, 03, 02, 01, 00
    // and wraps to 59 without borrowing from the hour, which stays at 09. One Ok then stores all
    // three fields and reports a single change.
    Press({Select, Plus, Right, Plus, Right, Minus, Minus, Minus, Minus, Minus, Minus});
    EXPECT_EQ(Cells(28, 8), Text("TU 09:59"));
    Press({Ok});
    EXPECT_EQ(rtc.m_nDayFrom, 2);
    EXPECT_EQ(rtc.m_nOnHour, 9);
    EXPECT_EQ(rtc.m_nOnMinute, 59);
    EXPECT_EQ(m_host.m_nModified, 1);
}

TEST_F(ParamPage, ClockSwitchDatesKeepToTheMonth)
{
    auto &rtc = Add<CRTC>(ITEM_RTC, "B01", 1, {"1"});
    rtc.m_nMode = 2;
    rtc.m_strOnYear = "25";
    rtc.m_nOnMonth = 3;
    rtc.m_nOnDay = 30;
    OpenParams(rtc);
    EXPECT_EQ(Cells(28, 8), Text("25 03:30"));
    // The month of 30 March down to February: the day follows the month in a common year.
    Press({Minus, Right, Right, Select, Minus, Ok});
    EXPECT_EQ(rtc.m_nOnMonth, 2);
    EXPECT_EQ(rtc.m_nOnDay, 28);
    EXPECT_EQ(Cells(31, 5), Text("02:28"));

    // Plus on the day of February reaches 29 only in a year divisible by 4.
    const std::pair<const char *, int> years[] = {{"24", 29}, {"25", 1}};
    for (const auto &[year, next] : years) {
        // The month is still February from the Ok above; only year and day are set anew. In 24 the
        // day goes from 28 to 29, in 25 it wraps to 1. Back drops the edit and Left returns to the
        // month, so the next pass can again press Right.
        rtc.m_strOnYear = year;
        rtc.m_nOnDay = 28;
        m_panel.BuildParamScreen(&rtc, -1, -1);
        Press({Right});
        ASSERT_EQ(m_panel.m_nLcdCursor, 35);
        Press({Select, Plus});
        EXPECT_EQ(m_panel.m_nParamCellValue, next) << year;
        Press({Back, Left});
    }
}

// A date-mode clock's off date stands on the last line and is edited there as the on date is:
// the edit starts from the day shown, and OK stores it with the year and month it had.
TEST_F(ParamPage, ClockSwitchOffDateEditedFromTheKeys)
{
    auto &rtc = Add<CRTC>(ITEM_RTC, "B01", 1, {"1"});
    rtc.m_nMode = 2;
    rtc.m_strOnYear = "25";
    rtc.m_nOnMonth = 3;
    rtc.m_nOnDay = 30;
    rtc.m_strOffYear = "26";
    rtc.m_nOffMonth = 11;
    rtc.m_nOffDay = 14;
    OpenParams(rtc);
    EXPECT_EQ(Cells(36, 12), Text("OFF 26 11:14"));
    Press({Minus, Minus});
    ASSERT_EQ(m_panel.m_nLcdCursor, 40);
    // The stops are the second year digit at 41, the month at 44 and the day at 47.
    Press({Right, Right, Right});
    ASSERT_EQ(m_panel.m_nLcdCursor, 47);
    Press({Select});
    EXPECT_EQ(m_panel.m_nParamCellValue, 14) << "the edit starts from the day shown";
    Press({Plus, Ok});
    EXPECT_EQ(rtc.m_nOffDay, 15);
    EXPECT_EQ(rtc.m_nOffMonth, 11);
    EXPECT_EQ(rtc.m_strOffYear, "26");
    EXPECT_EQ(rtc.m_nOnDay, 30) << "the on date stays";
    EXPECT_EQ(Cells(40, 8), Text("26 11:15"));
}

// ===== Analog comparator =====

TEST_F(ParamPage, ComparatorReferenceWiredToAnAnalogInputAndBackToAConstant)
{
    auto &cmp = Add<CAnalogCompare>(ITEM_ANALOG_COMPARE, "B01", 1, {"1", "2", "3"});
    cmp.m_nMode = 3;
    cmp.m_fRef = 2.5f;
    OpenParams(cmp);
    EXPECT_EQ(Cells(37, 9), Text("G =02.50V"));
    EXPECT_EQ(Cells(24, 12), Text("            ")) << "one compared value in modes 3 and 4";
    // Plus from the name goes to the reference; the reference becomes analog input 2.
    Press({Plus});
    ASSERT_EQ(m_panel.m_nLcdCursor, 40);
    // The second Select shows A1 and Plus makes it A2; Ok wires it to pin 3.
    Press({Select, Select, Plus, Ok});
    EXPECT_EQ(Source(cmp, 3), "A2");
    EXPECT_EQ(m_panel.m_nPanelEditState, 0);
    // Rebuilt from the block and its wires, so the text below comes from the stored reference and
    // not from cells left by the keys.
    m_panel.BuildParamScreen(&cmp, -1, -1);
    EXPECT_EQ(Cells(40, 6), Text("A2   V"));
    // A constant typed there removes the wire: T, C, template, then 01.00.
    Press({Select, Select, Select, Select});
    ASSERT_EQ(m_panel.m_nLcdCursor, 40);
    Press({Right, Plus, Ok});
    EXPECT_FLOAT_EQ(cmp.m_fRef, 1.0f);
    EXPECT_EQ(Source(cmp, 3), " ");
}

// Unlike a preset, the compared input has no constant to return to: after C1 the cycle goes
// straight on to A1. The first Select opens the edit and is therefore pressed before the loop.
TEST_F(ParamPage, ComparatorInputCyclesAmongSourcesOnly)
{
    auto &cmp = Add<CAnalogCompare>(ITEM_ANALOG_COMPARE, "B01", 1, {"1", "2", "3", "4"});
    OpenParams(cmp);
    Press({Minus});
    ASSERT_EQ(m_panel.m_nLcdCursor, 16);
    Press({Select});
    const char *steps[] = {"A1", "T1", "C1", "A1"};
    for (const char *step : steps) {
        Press({Select});
        EXPECT_EQ(Cells(16, 2), Text(step));
        EXPECT_EQ(m_panel.m_nLcdCursor, 17);
    }
}

// ===== HMI, PWM, shift, link =====

TEST_F(ParamPage, HmiSettingToggledAndStored)
{
    auto &hmi = Add<CHMI>(ITEM_HMI, "H01", 0, {"1"});
    OpenFromProgram(hmi, 18);
    EXPECT_EQ(Cells(0, 5), Text("HMI01"));
    EXPECT_EQ(Cells(13, 6), Text("Mode:1"));
    EXPECT_EQ(Cells(24, 10), Text("   Display"));
    // Plus changes the preview only: the text switches to the next setting while m_nSetting stays
    // 0 until Ok.
    Press({Select, Plus});
    EXPECT_EQ(Cells(24, 2), Text("No"));
    EXPECT_EQ(hmi.m_nSetting, 0);
    Press({Ok});
    EXPECT_EQ(hmi.m_nSetting, 1);
    EXPECT_EQ(m_host.m_nModified, 1);
}

TEST_F(ParamPage, PwmTimesStopAtTheLimit)
{
    auto &pwm = Add<CPWM>(ITEM_PWM, "P01", 0, {"1"});
    pwm.m_nHigh[2] = 1500;
    pwm.m_nLow[2] = 20;
    // The last argument is the step counted from one, so 3 shows index 2 of both arrays.
    m_panel.BuildSpecialParamScreen(&pwm, 17, 3);
    EXPECT_EQ(Cells(25, 9), Text("TP3=01500"));
    EXPECT_EQ(Cells(37, 9), Text("TT3=00020"));

    pwm.m_nHigh[0] = 32760;
    OpenFromProgram(pwm, 17);
    EXPECT_EQ(Cells(13, 5), Text("SET 1"));
    Press({Minus, Right, Right, Right});
    ASSERT_EQ(m_panel.m_nLcdCursor, 32);
    Press({Select});
    // Read after the Select, so that the comparison covers the refused Plus alone.
    const int repaints = m_host.m_nRepaints;
    Press({Plus});
    EXPECT_EQ(Cells(29, 5), Text("32760")) << "32770 is refused";
    EXPECT_EQ(m_host.m_nRepaints, repaints);
    // On the units eight Plus presses follow, but only seven count: 32760 rises to 32767, and the
    // eighth would pass the limit, the largest signed 16-bit value.
    Press({Right, Plus, Plus, Plus, Plus, Plus, Plus, Plus, Plus});
    EXPECT_EQ(Cells(29, 5), Text("32767"));
    Press({Ok});
    EXPECT_EQ(pwm.m_nHigh[0], 32767);
}

// m_nMode holds the chosen step counted from zero. Step 2 is index 1, so the edit on the tens
// takes m_nHigh[1] from 40 to 50, and m_nHigh[0] must stay untouched.
TEST_F(ParamPage, PwmStepChosenOnThePageIsTheStepEdited)
{
    auto &pwm = Add<CPWM>(ITEM_PWM, "P01", 0, {"1"});
    pwm.m_nHigh[1] = 40;
    OpenFromProgram(pwm, 17);
    Press({Select, Plus, Ok});
    EXPECT_EQ(pwm.m_nMode, 1);
    // The page keeps showing step 2 after it is rebuilt.
    m_panel.BuildParamScreen(&pwm, -1, -1);
    EXPECT_EQ(Cells(25, 9), Text("TP2=00040"));
    Press({Minus, Right, Right, Right, Select, Plus, Ok});
    EXPECT_EQ(pwm.m_nHigh[1], 50);
    EXPECT_EQ(pwm.m_nHigh[0], 0);
}

TEST_F(ParamPage, ShiftOutputsKindAndCount)
{
    auto &shift = Add<CShift>(ITEM_SHIFT, "S01", 0, {"1"});
    shift.m_nOutputKind = 1;
    shift.m_nOutputCount = 4;
    OpenFromProgram(shift, 18);
    EXPECT_EQ(Cells(0, 7), Text("Shift01"));
    EXPECT_EQ(m_panel.m_lcd[18], lcd::CharToLcdCode('Y'));
    EXPECT_EQ(m_panel.m_lcd[30], lcd::CharToLcdCode('4'));
    // The cell value of the kind is one more than the stored kind: Y is stored as 1 and read as 2.
    // The count is read as it is.
    EXPECT_EQ(m_panel.GetCellValue(&shift, 18), 2);
    EXPECT_EQ(m_panel.GetCellValue(&shift, 30), 4);
    // Plus on Y wraps to the first kind, stored as 0. Each field is confirmed by its own Ok, hence
    // two modified reports.
    Press({Select, Plus, Ok, Minus, Select, Plus, Ok});
    EXPECT_EQ(shift.m_nOutputKind, 0);
    EXPECT_EQ(shift.m_nOutputCount, 5);
    EXPECT_EQ(m_host.m_nModified, 2);
}

TEST_F(ParamPage, LinkAddressFollowsTheIdNumberWhenSending)
{
    auto &link = Add<CLink>(ITEM_LINK, "L01", 0, {"1"});
    link.m_nAddressMode = 0;
    link.m_nParam1 = 0;
    link.m_nParam2 = 1;
    link.m_nParam3 = 8;
    m_host.m_settings.nStationNo = 11;
    OpenFromProgram(link, 17);
    // Opening the page already writes station and address to a sending link. ID number 11 gives
    // station 3, and the address is the first of that station's eight: 3 * 8 + 1 = 25. Eight
    // points then end at I08 and W32, as first + count - 1.
    EXPECT_EQ(link.m_nStation, 3);
    EXPECT_EQ(link.m_nAddress, 25);
    EXPECT_EQ(Cells(4, 6), Text("Link01"));
    EXPECT_EQ(m_panel.m_lcd[1], panel::kSlash);
    EXPECT_EQ(Cells(26, 3), Text("I01"));
    EXPECT_EQ(m_panel.m_lcd[29], panel::kReceiveMark);
    EXPECT_EQ(Cells(30, 3), Text("W25"));
    EXPECT_EQ(Cells(38, 3), Text("I08"));
    EXPECT_EQ(m_panel.m_lcd[41], panel::kReceiveMark);
    EXPECT_EQ(Cells(42, 3), Text("W32"));
    // Point kind X, then the first number within it; both reach the block on confirm.
    Press({Minus});
    ASSERT_EQ(m_panel.m_nLcdCursor, 26);
    Press({Select, Plus, Right});
    EXPECT_EQ(link.m_nParam1, 0);
    EXPECT_EQ(m_panel.m_nLcdCursor, 28);
    Press({Plus});
    EXPECT_EQ(Cells(26, 3), Text("X02")) << "the number steps within the kind picked";
    Press({Ok});
    EXPECT_EQ(link.m_nParam1, 1);
    EXPECT_EQ(link.m_nParam2, 2);
    EXPECT_EQ(Cells(26, 3), Text("X02"));
    // The last point follows the new first number with the count unchanged: 2 + 8 - 1 = 9.
    EXPECT_EQ(Cells(38, 3), Text("X09"));
}

// Mode and kind previews change nothing until confirm: back leaves the block as it was.
TEST_F(ParamPage, LinkPreviewsLeaveTheBlockUntilConfirm)
{
    auto &link = Add<CLink>(ITEM_LINK, "L01", 0, {"1"});
    link.m_nAddressMode = 1; // receiving, at an address of its own
    link.m_nStation = 5;
    link.m_nAddress = 41;
    link.m_nParam1 = 2;
    link.m_nParam2 = 3;
    link.m_nParam3 = 2;
    m_host.m_settings.nStationNo = 3;
    OpenFromProgram(link, 17);
    // The sending address is worked out from ID number 3, again 3 * 8 + 1 = 25, while the block
    // keeps 41. Back has to redraw from the block, or W25 would remain on screen.
    Press({Select, Plus});
    EXPECT_EQ(m_panel.m_lcd[29], panel::kReceiveMark);
    EXPECT_EQ(Cells(30, 3), Text("W25")) << "the preview shows the sending address";
    Press({Back});
    EXPECT_EQ(link.m_nAddressMode, 1);
    EXPECT_EQ(link.m_nStation, 5);
    EXPECT_EQ(link.m_nAddress, 41);
    EXPECT_EQ(Cells(30, 3), Text("W41"));

    Press({Minus});
    ASSERT_EQ(m_panel.m_nLcdCursor, 26);
    Press({Select, Plus, Right, Plus});
    EXPECT_EQ(link.m_nParam1, 2) << "the right key moves on without storing the kind";
    Press({Back});
    EXPECT_EQ(link.m_nParam1, 2);
    EXPECT_EQ(link.m_nParam2, 3);
    EXPECT_EQ(Cells(26, 3), Text("Q03"));
    EXPECT_EQ(m_host.m_nModified, 0);
    EXPECT_EQ(m_panel.m_bPanelEdited, 0);

    // Confirmed, the mode takes the sending address.
    Press({Plus});
    // Plus goes back from the point kind to the mode field.
    ASSERT_EQ(m_panel.m_nLcdCursor, 17);
    Press({Select, Plus, Ok});
    EXPECT_EQ(link.m_nAddressMode, 0);
    EXPECT_EQ(link.m_nAddress, 25);
    EXPECT_EQ(m_host.m_nModified, 1);
}

// First number and count limit each other: first + count - 1 may not pass the last point of the
// kind. With Q03 and six points, a seventh would be Q09, so the count wraps to 1; with six points,
// a first number of 4 would also end at Q09 and wraps to 1.
TEST_F(ParamPage, LinkCountAndFirstNumberStayWithinTheKind)
{
    auto &link = Add<CLink>(ITEM_LINK, "L01", 0, {"1"});
    link.m_nAddressMode = 1;
    link.m_nParam1 = 2; // Q: 8 points
    link.m_nParam2 = 3;
    link.m_nParam3 = 6;
    OpenFromProgram(link, 17);
    Press({Right});
    ASSERT_EQ(m_panel.m_nLcdCursor, 23);
    Press({Select, Plus});
    EXPECT_EQ(m_panel.m_nParamCellValue, 1) << "points 3..8 are all Q has";
    Press({Back, Left, Minus, Right});
    ASSERT_EQ(m_panel.m_nLcdCursor, 28);
    Press({Select, Minus});
    EXPECT_EQ(m_panel.m_nParamCellValue, 2);
    Press({Plus, Plus});
    EXPECT_EQ(m_panel.m_nParamCellValue, 1) << "from 3 on, six points pass the last Q";
    // Receiving: the table address steps by eight.
    Press({Back, Right});
    ASSERT_EQ(m_panel.m_nLcdCursor, 32);
    Press({Select, Minus});
    // Addresses start groups of eight, 7 * 8 + 1 = 57 being one of them. The test does not set
    // m_nAddress, so this number depends on the block's initial value.
    EXPECT_EQ(m_panel.m_nParamCellValue, 57);
}

} // namespace
} // namespace paneltest
