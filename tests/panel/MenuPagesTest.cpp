// The run screen, the main menu and its simple pages, walked with the panel keys.
#include "PanelKeysFixture.h"

#include "model/Item.h"
#include "res/LcdGlyphs.h"

namespace paneltest {
namespace {

// Steps through the run screen, the main menu and its pages by key presses and checks cells,
// cursor and host requests. The buffer has twelve lines of twelve cells, so a cell is line * 12 +
// column; in menus column 0 is the cursor's, labels start in column 1 and marks stand in column
// 11. Minus moves down and Plus up, and in the stopped menu a line that has a page opens the page
// numbered one higher. LabelAt cuts the cells to the label's length, or to what is left, so a
// short range compares unequal without being overrun.
std::vector<int> LabelAt(const std::vector<int> &cells, lcd::Label label, int language)
{
    const std::vector<int> codes = lcd::LabelCodes(label, language);
    return {cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(std::min(codes.size(), cells.size()))};
}

TEST_F(PanelKeys, TheRunningMenuShowsSevenLinesAndStopsOnTheLast)
{
    m_host.m_bRunning = true;
    Press({Back});
    ASSERT_EQ(m_panel.m_nLcdScreen, 2);
    using lcd::Label;
    const Label lines[] = {Label::Program, Label::Parameters, Label::Stop, Label::Write,
                           Label::Clock,   Label::Password,   Label::Language};
    for (int line = 0; line < 7; ++line) {
        const std::vector<int> codes = lcd::LabelCodes(lines[line], 1);
        EXPECT_EQ(Cells(line * 12 + 1, static_cast<int>(codes.size())), codes) << "line " << line;
        EXPECT_EQ(Cell(line * 12), lcd::kBlank) << "column 0 is the cursor's";
    }
    // The stopped menu has twelve lines, so the last five must be blank here or its old lines
    // would show below the language.
    for (int cell = 84; cell < 144; ++cell)
        EXPECT_EQ(Cell(cell), lcd::kBlank) << cell;
    for (int k = 0; k < 9; ++k)
        Press({Minus});
    EXPECT_EQ(m_panel.m_nLcdCursor, 72);
    EXPECT_EQ(m_panel.m_nLcdMenuTop, 3);
    for (int k = 0; k < 9; ++k)
        Press({Plus});
    EXPECT_EQ(m_panel.m_nLcdCursor, 0);
    EXPECT_EQ(m_panel.m_nLcdMenuTop, 0);
}

TEST_F(PanelKeys, TheStoppedMenuHasTwelveLinesInEveryLanguage)
{
    for (int language = 1; language <= 7; ++language) {
        m_host.m_nLanguage = language;
        m_panel.BuildMainMenu();
        const std::vector<int> all(m_panel.m_lcd.begin(), m_panel.m_lcd.end());
        EXPECT_EQ(LabelAt({all.begin() + 1, all.end()}, lcd::Label::Program, language),
                  lcd::LabelCodes(lcd::Label::Program, language));
        EXPECT_EQ(LabelAt({all.begin() + 25, all.end()}, lcd::Label::Run, language),
                  lcd::LabelCodes(lcd::Label::Run, language));
        EXPECT_EQ(LabelAt({all.begin() + 133, all.end()}, lcd::Label::Option, language),
                  lcd::LabelCodes(lcd::Label::Option, language));
    }
    Press({Back});
    for (int k = 0; k < 14; ++k)
        Press({Minus});
    // The last line is 11, so the cursor stops at 11 * 12 = 132 with the top at 8.
    EXPECT_EQ(m_panel.m_nLcdCursor, 132);
    EXPECT_EQ(m_panel.m_nLcdMenuTop, 8);
}

TEST_F(PanelKeys, BackFromTheRunScreenAsksForThePasswordOnlyOverLiveHmiMessages)
{
    m_host.m_nPassword = 1234;
    Press({Back});
    EXPECT_EQ(m_panel.m_nLcdScreen, 2) << "offline the menu opens at once";
    Press({Back});
    EXPECT_EQ(m_panel.m_nLcdScreen, 1);
    EXPECT_EQ(m_panel.m_nPanelEditState, -1);

    m_host.m_bSimulate = true;
    // The prompt appears once a message is live while simulating; the same Back with the same
    // password went straight to the menu above.
    m_panel.m_nHmiCount = 1;
    Press({Back});
    EXPECT_EQ(m_panel.m_nLcdScreen, 1);
    EXPECT_EQ(m_panel.m_bPasswordPage, 1);
    EXPECT_EQ(m_panel.m_nLcdCursor, 31);
    EXPECT_EQ(m_panel.m_nCursorGlyph, 289);

    // A wrong password keeps the prompt; the right one opens the menu.
    Press({Select, Plus, Ok});
    EXPECT_EQ(m_panel.m_nLcdScreen, 1);
    EXPECT_EQ(m_panel.m_nPanelEditState, -1);
    // The digits are typed from the right: 4 at cell 31, then 3, 2 and 1, giving 1234. This works
    // only if the entry starts from 0000 again after the wrong try.
    Press({Select, Plus, Plus, Plus, Plus, Left, Plus, Plus, Plus, Left, Plus, Plus, Left, Plus, Ok});
    EXPECT_EQ(m_panel.m_nLcdScreen, 2);
    EXPECT_EQ(m_panel.m_nLcdMenuPage, 0);
    EXPECT_EQ(m_panel.m_nLcdCursor, 0);
    EXPECT_EQ(m_panel.m_nLcdMenuTop, 0);
    EXPECT_EQ(m_panel.m_bPasswordPage, 0);
}

TEST_F(PanelKeys, RunViewsStepAroundAndShowThePoints)
{
    m_panel.BuildRunScreen();
    Press({Minus});
    // Six views, 0 to 5, form a ring, so stepping back from 0 gives 5.
    EXPECT_EQ(m_panel.m_nRunView, 5);
    Press({Plus});
    EXPECT_EQ(m_panel.m_nRunView, 0);
    // View 0 offline: numbering, the stop label, weekday and time of the PC.
    EXPECT_EQ(Cells(12, 12), Text("123456789ABC"));
    EXPECT_EQ(Cells(36, 4), lcd::LabelCodes(lcd::Label::Stop, 1));
    EXPECT_EQ(Cells(41, 2), lcd::WeekdayCodes(5, 1));
    EXPECT_EQ(Cells(43, 2), (std::vector<int>{Digit(0), Digit(9)}));
    EXPECT_EQ(Cells(46, 2), (std::vector<int>{Digit(4), Digit(1)}));
    // The cursor rests on the colon between hour and minute.
    EXPECT_EQ(m_panel.m_nLcdCursor, 45);

    m_panel.m_nRunView = 1;
    m_panel.BuildRunScreen();
    EXPECT_EQ(Cells(40, 8), (std::vector<int>{Digit(2), Digit(4), 293, Digit(0), Digit(3), 293, Digit(1), Digit(5)}));

    // Markers come from the blocks while simulating.
    m_host.m_bSimulate = true;
    AddBlock(ITEM_MARKER, "M03").m_nState = 1;
    AddBlock(ITEM_MARKER, "M0E").m_nState = 1;
    AddBlock(ITEM_MARKER, "M05").m_nState = 0;
    m_panel.m_nRunView = 2;
    m_panel.BuildRunScreen();
    EXPECT_EQ(Cell(14), lcd::kSolid);
    EXPECT_EQ(Cell(37), lcd::kSolid);
    EXPECT_EQ(Cell(16), lcd::kBlank);
    EXPECT_EQ(Cell(35), lcd::CharToLcdCode('M'));
}

TEST_F(PanelKeys, ExpansionDotsAreBoundedToTheLine)
{
    m_host.m_settings.device[5] = 207; // as a garbled controller reply can give
    m_panel.m_nRunView = 1;
    m_panel.BuildRunScreen();
    // At most three dots are drawn. Without this limit, 207 of them would run over the date that
    // starts at cell 40 and on past the end of the buffer.
    EXPECT_EQ(Cells(36, 4), (std::vector<int>{293, 293, 293, lcd::kBlank}));
    EXPECT_EQ(Cells(40, 2), (std::vector<int>{Digit(2), Digit(4)}));
}

TEST_F(PanelKeys, TheLanguageMarkFollowsTheConfirmedLine)
{
    OpenPage(10);
    EXPECT_EQ(m_panel.m_nLcdMenuPage, 11);
    EXPECT_EQ(Cell(11), 482);
    for (int k = 0; k < 4; ++k)
        Press({Minus});
    Press({Ok});
    EXPECT_EQ(m_host.m_nLanguage, 5);
    // Four lines down is language 5, with its mark at 4 * 12 + 11 = 59; the old mark has to go at
    // the same time.
    EXPECT_EQ(Cell(59), 482);
    EXPECT_EQ(Cell(11), lcd::kBlank);
    EXPECT_EQ(m_panel.m_nLcdMenuPage, 11) << "the page stays open";
    EXPECT_EQ(m_host.m_nModified, 0) << "the language is the controller's, not the project's";
    EXPECT_EQ(m_panel.m_nLcdListTop, 1);
    Press({Back});
    EXPECT_EQ(m_panel.m_nLcdMenuPage, 0);
    EXPECT_EQ(m_panel.m_nLcdCursor, 120);
    // Opened again, the cursor stands on the language in use.
    Press({Ok});
    EXPECT_EQ(m_panel.m_nLcdCursor, 48);
    EXPECT_EQ(m_panel.m_nLcdListTop, 1);
}

TEST_F(PanelKeys, ClearProgramAsksAndTheDeclineLineChangesNothing)
{
    m_host.m_nPassword = 42;
    OpenPage(3);
    EXPECT_EQ(m_panel.m_nLcdMenuPage, 4);
    EXPECT_EQ(m_panel.m_nLcdCursor, 24);
    Press({Minus, Ok});
    EXPECT_TRUE(m_host.m_requests.empty());
    EXPECT_EQ(m_host.m_nPassword, 42);
    EXPECT_EQ(m_panel.m_nLcdMenuPage, 0);
    EXPECT_EQ(m_panel.m_nLcdCursor, 36);
    // The first Ok opens the page again and the second confirms. Clearing also drops the stored
    // password and marks the project modified.
    Press({Ok, Ok});
    EXPECT_EQ(m_host.m_requests, std::vector<std::string>{"clear"});
    EXPECT_EQ(m_host.m_nPassword, 0);
    EXPECT_EQ(m_host.m_nModified, 1);
}

TEST_F(PanelKeys, RunStopWriteAndReadFromTheMenu)
{
    OpenPage(2);
    Press({Ok});
    EXPECT_EQ(m_host.m_requests, std::vector<std::string>{"run"});
    EXPECT_EQ(m_panel.m_nLcdCursor, 24);
    // Without a port the program transfers only say so.
    Press({Minus, Minus, Ok, Minus, Ok});
    EXPECT_EQ(m_host.m_messages, (std::vector<int>{62117, 62117}));
    EXPECT_EQ(m_panel.m_nLcdMenuPage, 0);
    EXPECT_EQ(m_panel.m_nLcdCursor, 60);
    m_host.m_bPortOpen = true;
    Press({Ok});
    Press({Plus, Ok});
    EXPECT_EQ(m_host.m_requests, (std::vector<std::string>{"run", "read", "write"}));
    // The connection timer must be running after the transfers, or the panel would stop polling
    // the controller.
    EXPECT_EQ(m_host.m_timers.at(viewtimers::kConnection), 400);
    // Running, line 3 writes at once.
    m_host.m_bRunning = true;
    Press({Plus, Ok});
    EXPECT_EQ(m_host.m_requests.back(), "write");
}

TEST_F(PanelKeys, AStoredPasswordLocksProgrammingAndParameters)
{
    m_host.m_nPassword = 1;
    OpenPage(1);
    EXPECT_EQ(m_panel.m_bLongPress, 1);
    // The refused page leaves the menu open: the page number stays 0 and the notice covers the LCD
    // until its tick.
    EXPECT_EQ(m_panel.m_nLcdMenuPage, 0);
    EXPECT_EQ(Cell(11), 498);
    EXPECT_EQ(m_host.m_timers.at(viewtimers::kLongPress), 1000);
    m_panel.OnLongPressTick();
    EXPECT_EQ(m_panel.m_bLongPress, 0);
    EXPECT_EQ(Cells(13, 3), Text("Par"));
}

TEST_F(PanelKeys, TheOptionPageKeepsTheChosenLine)
{
    OpenPage(11);
    EXPECT_EQ(m_panel.m_nLcdMenuPage, 12);
    EXPECT_EQ(m_panel.m_nLcdCursor, 36);
    EXPECT_EQ(Cell(47), 482);
    Press({Plus, Ok});
    EXPECT_EQ(m_panel.m_bMenuOption, 1);
    EXPECT_EQ(m_panel.m_nLcdCursor, 132);
    Press({Ok});
    EXPECT_EQ(m_panel.m_nLcdCursor, 24);
    EXPECT_EQ(Cell(35), 482);
}

TEST_F(PanelKeys, TheParameterPageStepsBlocksInNumberOrder)
{
    AddBlock(ITEM_TIMER, "B03");
    AddBlock(ITEM_AND, "B04");
    AddBlock(ITEM_COUNTER, "B01");
    AddBlock(ITEM_RTC, "B02");
    OpenPage(1);
    ASSERT_EQ(m_panel.m_nLcdMenuPage, 2);
    // The blocks were added out of order on purpose. The AND block has no place in the list, so
    // three of the four remain, sorted as B01, B02, B03.
    ASSERT_EQ(m_panel.m_paramBlocks.size(), 3u);
    EXPECT_EQ(m_panel.m_nPanelItem->m_strName, "B01");
    Press({Right});
    EXPECT_EQ(m_panel.m_nPanelItem->m_strName, "B02");
    // The first Right goes to B03 and the second wraps to B01; the Left below wraps the other way.
    Press({Right, Right});
    EXPECT_EQ(m_panel.m_nPanelItem->m_strName, "B01");
    Press({Left});
    EXPECT_EQ(m_panel.m_nPanelItem->m_strName, "B03");
    Press({Back});
    EXPECT_EQ(m_panel.m_nLcdMenuPage, 0);
    EXPECT_EQ(m_panel.m_nLcdCursor, 12);
    EXPECT_EQ(m_host.m_timers.at(viewtimers::kConnection), 400);
}

TEST_F(PanelKeys, EveryKeyOnAnEmptyParameterPageIsInert)
{
    OpenPage(1);
    ASSERT_EQ(m_panel.m_nLcdMenuPage, 2);
    ASSERT_EQ(m_panel.m_nPanelItem, nullptr);
    // A copy of the buffer, so that a change made by any key press shows in the comparison at the
    // end.
    const auto lcd = m_panel.m_lcd;
    const int repaints = m_host.m_nRepaints;
    // Pick mode gives the keys another path, so both modes are tried while no block is selected
    // and m_nPanelItem is null.
    for (const bool pick : {false, true}) {
        m_panel.m_bPanelPick = pick;
        for (const int key : {Select, Plus, Minus, Left, Right, Ok}) {
            // Select is pressed with the cursor on cell 17, away from the first cell, and the
            // other keys from cell 0.
            m_panel.m_nLcdCursor = key == Select ? 17 : 0;
            Press({key});
            EXPECT_EQ(m_panel.m_nPanelEditState, 0) << key;
            EXPECT_EQ(m_panel.m_nPanelItem, nullptr) << key;
        }
    }
    m_panel.m_bPanelPick = 0;
    EXPECT_EQ(m_panel.m_lcd, lcd);
    EXPECT_LE(m_host.m_nRepaints, repaints + 1) << "only confirm repaints";
}

TEST_F(PanelKeys, KeyZeroDoesNothing)
{
    // The menu is opened first because a key taken for a real one would move the cursor or open a
    // page there.
    Press({Back});
    const auto lcd = m_panel.m_lcd;
    const int repaints = m_host.m_nRepaints;
    Press({None});
    EXPECT_EQ(m_panel.m_lcd, lcd);
    EXPECT_EQ(m_host.m_nRepaints, repaints);
}

} // namespace
} // namespace paneltest
