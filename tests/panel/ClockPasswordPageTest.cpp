// The clock page (shown from the PC offline, edited from the keys online) and the password page.
#include "PanelKeysFixture.h"

#include "res/LcdGlyphs.h"

namespace paneltest {
namespace {

// Walks the clock and password pages with key presses and reads the result back from the LCD
// cells, the cursor, the edit fields and the recorded host. A clock edit starts with Select, which
// sets edit state 10, and ends with Ok, which sends one "clock" request, or with Back, which drops
// it. Editing needs the host online before Select, and sending needs the open port. The password
// page works offline and compares the typed number with the stored one to decide between setting,
// keeping and removing.
class ClockPage : public PanelKeys
{
protected:
    // Both host flags are set before the page opens, because Select starts no edit offline. A
    // failing ASSERT returns from this helper only, so the calling test would still run on.
    void OpenOnlineClock()
    {
        m_host.m_bOnline = true;
        m_host.m_bPortOpen = true;
        OpenPage(7);
        ASSERT_EQ(m_panel.m_nLcdMenuPage, 8);
        Press({Select});
        ASSERT_EQ(m_panel.m_nPanelEditState, 10);
    }
    // Cells 13 to 20 hold yy.mm.dd: two digits each, with the '.' code 293 at cells 15 and 18.
    std::vector<int> Date() const { return Cells(13, 8); }
};

TEST_F(ClockPage, OfflineItShowsThePcClockAndCannotBeEdited)
{
    OpenPage(7);
    EXPECT_EQ(m_panel.m_nLcdCursor, 13);
    // By the converter's code list these four cells read "Vx.x": 333 is 'V', 367 is 'x' and 293 is
    // '.'. Online the two x become digits.
    EXPECT_EQ(Cells(8, 4), (std::vector<int>{333, 367, 293, 367}));
    EXPECT_EQ(Date(), (std::vector<int>{Digit(2), Digit(4), 293, Digit(0), Digit(3), 293, Digit(1), Digit(5)}));
    EXPECT_EQ(Cells(25, 2), lcd::WeekdayCodes(5, 1));
    // Cell 30 between hour and minute belongs to the blinking colon and is blank at this moment.
    EXPECT_EQ(Cells(28, 5), (std::vector<int>{Digit(0), Digit(9), lcd::kBlank, Digit(4), Digit(1)}));
    Press({Select, Plus, Right});
    EXPECT_EQ(m_panel.m_nPanelEditState, 0);
    EXPECT_EQ(m_panel.m_nLcdCursor, 13);
    EXPECT_TRUE(m_host.m_requests.empty());
}

TEST_F(ClockPage, TheCursorCyclesOverTheSixFields)
{
    OpenOnlineClock();
    EXPECT_EQ(Cells(8, 4), (std::vector<int>{333, '2' + 247, 293, '3' + 247}));
    // The cursor stops are year tens 13, year units 14, then the last digit of month 17, day 20,
    // hour 29 and minute 32. The sixth press wraps to 13.
    const int right[] = {14, 17, 20, 29, 32, 13};
    for (const int cell : right) {
        Press({Right});
        EXPECT_EQ(m_panel.m_nLcdCursor, cell);
    }
    const int left[] = {32, 29, 20, 17, 14, 13};
    for (const int cell : left) {
        Press({Left});
        EXPECT_EQ(m_panel.m_nLcdCursor, cell);
    }
}

TEST_F(ClockPage, EditingStepsFieldsWithWrapAndClampsTheDay)
{
    // Controller clock 24-02-28 23:59.
    OpenOnlineClock();
    struct Step
    {
        // An initializer_list does not own its elements; the braces in steps below keep them alive
        // as long as steps itself.
        std::initializer_list<int> keys;
        int year, month, day, weekday;
    };
    // Each step goes on from the date and cursor the one before left, so the order matters. The
    // first three Rights go 13, 14, 17, 20 to the day; the two Lefts in the fourth step return to
    // 14, the year units. There 24-02-29 becomes 23-02-28, because the day is clamped when the
    // year changes.
    const Step steps[] = {
        {{Right, Right, Right, Plus}, 24, 2, 29, 4}, // leap day
        {{Plus}, 24, 2, 1, 4},                        // past the month's end
        {{Minus}, 24, 2, 29, 4},                      // below 1: the month's length
        {{Left, Left, Minus}, 23, 2, 28, 2},          // year units 4 -> 3: no leap day
        {{Right, Plus}, 23, 3, 28, 2},
        {{Left, Minus, Minus, Minus, Minus}, 29, 3, 28, 3}, // units 3 -> 9
        {{Plus}, 20, 3, 28, 6},                           // 9 -> 0 without carrying into the tens
    };
    for (const auto &step : steps) {
        Press(step.keys);
        // The year is edited as two separate digit cells, which is why 29 steps to 20 and not to
        // 30.
        EXPECT_EQ(m_panel.m_anEditCells[13] * 10 + m_panel.m_anEditCells[14], step.year);
        EXPECT_EQ(m_panel.m_nEditMonth, step.month);
        EXPECT_EQ(m_panel.m_nEditDay, step.day);
        EXPECT_EQ(m_panel.m_nEditWeekday, step.weekday);
    }
    EXPECT_EQ(Date(), (std::vector<int>{Digit(2), Digit(0), 293, Digit(0), Digit(3), 293, Digit(2), Digit(8)}));
    // Hour and minute wrap.
    Press({Right, Right, Right, Plus, Right, Plus});
    // From the year units three Rights reach the hour, 23 to 0, and one more the minute, 59 to 0.
    // Neither wrap carries, so the day sent below is still 28.
    EXPECT_EQ(m_panel.m_nEditHour, 0);
    EXPECT_EQ(m_panel.m_nEditMinute, 0);
    Press({Ok});
    ASSERT_EQ(m_host.m_requests, std::vector<std::string>{"clock"});
    EXPECT_EQ(m_host.m_clock.nYear, 20);
    EXPECT_EQ(m_host.m_clock.nMonth, 3);
    EXPECT_EQ(m_host.m_clock.nDay, 28);
    // No key edits the weekday; it is worked out again from the date, and 20-03-28 is a Saturday.
    EXPECT_EQ(m_host.m_clock.nWeekday, 6);
    EXPECT_EQ(m_host.m_clock.nHour, 0);
    EXPECT_EQ(m_panel.m_nPanelEditState, 0);
}

TEST_F(ClockPage, AGarbledControllerClockIsEditedAsAValidDate)
{
    m_host.m_clock = {24, 0, 0, 9, 0, 0};
    OpenOnlineClock();
    // The single Plus lands on the day at cell 20, so a month within 1..12 cannot come from a key
    // press and has to come from the page itself.
    Press({Right, Right, Right, Plus});
    EXPECT_GE(m_panel.m_nEditMonth, 1);
    EXPECT_LE(m_panel.m_nEditMonth, 12);
    EXPECT_GE(m_panel.m_nEditDay, 1);
    EXPECT_LE(m_panel.m_nEditWeekday, 6);
}

TEST_F(ClockPage, BackDropsTheEditAndTheClosedPortWritesNothing)
{
    OpenOnlineClock();
    Press({Right, Right, Plus, Back});
    EXPECT_EQ(m_panel.m_nPanelEditState, 0);
    EXPECT_EQ(m_panel.m_nLcdMenuPage, 8);
    // With the port closed the same keys reach Ok but no request is recorded. The empty list also
    // proves that the Back above sent nothing.
    m_host.m_bPortOpen = false;
    Press({Select, Plus, Ok});
    EXPECT_TRUE(m_host.m_requests.empty());
}

TEST_F(PanelKeys, ThePasswordIsSetRemovedAndKept)
{
    OpenPage(9);
    ASSERT_EQ(m_panel.m_nLcdMenuPage, 10);
    // Cell 11 tells whether a password is stored: 367 for none, 482 for one.
    EXPECT_EQ(Cell(11), 367);
    EXPECT_EQ(Cells(28, 4), (std::vector<int>{Digit(0), Digit(0), Digit(0), Digit(0)}));
    EXPECT_EQ(m_panel.m_nCursorGlyph, Digit(0));

    // Four zeros store no password.
    Press({Select, Ok});
    EXPECT_EQ(m_host.m_nPassword, 0);
    EXPECT_EQ(Cell(11), 367);

    // 0012: the cursor stays within 28..31.
    Press({Select, Plus, Plus, Left, Plus, Left, Left, Left, Left, Right, Right, Right, Right, Right});
    // After the 2 and the 1 the cursor is at 30. Four Lefts stop at 28 and five Rights stop at 31,
    // so neither end wraps.
    EXPECT_EQ(m_panel.m_nLcdCursor, 31);
    EXPECT_EQ(Cells(28, 4), (std::vector<int>{Digit(0), Digit(0), Digit(1), Digit(2)}));
    Press({Ok});
    EXPECT_EQ(m_host.m_nPassword, 12);
    EXPECT_EQ(Cell(11), 482);
    // 289 is the '*' code, so a stored password is masked once it is confirmed.
    EXPECT_EQ(Cells(28, 4), (std::vector<int>{289, 289, 289, 289}));

    // Another number keeps it; the same number removes it.
    Press({Select, Minus, Ok});
    EXPECT_EQ(m_host.m_nPassword, 12);
    // Two steps at cell 31 and one at 30 spell 0012 only if Select starts a fresh entry from 0000,
    // not from the stored or the last typed number.
    Press({Select, Plus, Plus, Left, Plus, Ok});
    EXPECT_EQ(m_host.m_nPassword, 0);
    EXPECT_EQ(Cell(11), 367);
    // Confirming 0000 with nothing stored and confirming a different number must not mark the
    // project modified.
    EXPECT_EQ(m_host.m_nModified, 2) << "only the set and the removal change the project";
}

} // namespace
} // namespace paneltest
