// The front panel's state without a window: the LCD buffer and cursor rules, the mouse on keys,
// terminals and analog buttons, and the timers it asks its view for.
#include "panel/FrontPanel.h"

#include "hmi/HmiCells.h"
#include "model/Blocks.h"
#include "model/Diagram.h"
#include "model/ItemFactory.h"
#include "res/resource.h"
#include "sim/Simulator.h"
#include "sim/ViewTimers.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Drives a real CFrontPanel, with its diagram and simulator, by mouse points and direct calls, and
// watches what it asks of its host. RecordingHost answers the mode questions from flags that a
// test sets and logs timers, cursor shape, modified marks and repaints. No time passes here: a
// running timer is just a map entry, and a test calls the tick handler itself. The tests go from
// the LCD buffer and its cursor over keys and hold timers to terminals and analog buttons. Points
// for clicks come from the computed layout, so that must exist first.
class RecordingHost final : public panel::CPanelHost
{
public:
    bool IsSimulating() const override { return m_bSimulate; }
    bool IsOnline() const override { return m_bOnline; }
    bool IsRunning() const override { return m_bRunning; }
    // Keeps one entry per timer id, so starting a running timer replaces its period. bAlternate
    // picks between two periods, as with kHmiKey: 2500 offline and 2000 online.
    void StartTimer(int nId, bool bAlternate) override { m_timers[nId] = viewtimers::PeriodOf(nId, bAlternate); }
    // Erasing an id that is not in the map does nothing, so stopping an idle timer is harmless.
    void StopTimer(int nId) override { m_timers.erase(nId); }
    void SetPanelCursor(int nCursorId) override { m_nCursor = nCursorId; }
    void MarkModified() override { ++m_nModified; }
    void Repaint() override { ++m_nRepaints; }

    bool m_bSimulate = false;
    bool m_bOnline = false;
    bool m_bRunning = false;
    std::map<int, int> m_timers; // running timers and their periods
    int m_nCursor = 0;
    int m_nModified = 0;
    int m_nRepaints = 0;
};

// Counts the key handlers run, by key.
class CountingPanel : public ::testing::Test
{
protected:
    // The key polygons, terminals and analog button rectangles are read from the layout, so it is
    // computed before each test.
    void SetUp() override
    {
        m_panel.m_sizePanel = QSize(1020, 612);
        m_panel.ComputePanelLayout(0, true, 1024, 1);
    }
    // Averages the polygon's corners, which gives a point inside any convex key whatever the
    // layout's scale. The polygon must have at least one point, as its size is the divisor.
    CPoint KeyPoint(int key) const
    {
        const QPolygon &p = m_panel.m_layout.keyPolygons[static_cast<std::size_t>(key)];
        int x = 0;
        int y = 0;
        for (const QPoint &q : p) {
            x += q.x();
            y += q.y();
        }
        return {x / static_cast<int>(p.size()), y / static_cast<int>(p.size())};
    }
    // The diagram takes ownership through the move. The reference is taken beforehand and stays
    // usable as long as the diagram holds the block.
    CItemBase &AddBlock(int nType, const std::string &name)
    {
        auto item = NewBlockOfType(nType);
        item->SetName(name);
        CItemBase &ref = *item;
        m_diagram.m_items.Add(std::move(item));
        return ref;
    }

    // Members are built in this order and destroyed in reverse: the simulator refers to the
    // diagram, and the panel to all three before it.
    CDiagram m_diagram;
    CSimulator m_sim{m_diagram};
    RecordingHost m_host;
    CFrontPanel m_panel{m_diagram, m_sim, &m_host};
};

// ----- LCD buffer and cursor -----

TEST_F(CountingPanel, MovingTheCursorPutsTheSavedCodeBack)
{
    m_panel.m_lcd[0] = 309;
    m_panel.m_lcd[12] = 312;
    m_panel.m_nLcdCursor = 5;
    // Moving the cursor saves the code of the cell it arrives at, here 309, so that the block
    // cursor can cover the cell and later give it back.
    m_panel.MoveLcdCursor(0);
    EXPECT_EQ(m_panel.m_nCursorGlyph, 309);
    m_panel.m_nLcdScreen = 2;
    m_panel.m_nLcdMenuPage = 3;
    m_panel.m_nPanelEditState = 0;
    m_panel.m_bLcdBlink = 1;
    m_panel.PrepareLcdWindow();
    // The result is the cell to underline, or -1 for none. The block cursor is written into the
    // buffer itself and so needs no underline.
    EXPECT_EQ(m_panel.FinishLcdCursor(), -1);
    EXPECT_EQ(m_panel.m_lcd[0], lcd::kSolid) << "on phase: block cursor";
    // The old cell must be restored before the new code is saved; otherwise the solid block would
    // stay in cell 0 as if it were text.
    m_panel.MoveLcdCursor(12);
    EXPECT_EQ(m_panel.m_lcd[0], 309) << "no block cursor left behind";
    EXPECT_EQ(m_panel.m_nCursorGlyph, 312);
    m_panel.m_bLcdBlink = 0;
    m_panel.FinishLcdCursor();
    EXPECT_EQ(m_panel.m_lcd[12], 312) << "off phase: the saved code";
}

TEST_F(CountingPanel, EditStatesUnderlineInsteadOfTheBlock)
{
    // 300 is just a recognisable code: if the block cursor were drawn in an edit state, it would
    // be overwritten.
    m_panel.m_lcd[14] = 300;
    m_panel.MoveLcdCursor(14);
    m_panel.m_nLcdScreen = 2;
    m_panel.m_nLcdMenuPage = 9;
    m_panel.m_nPanelEditState = 3;
    m_panel.m_bLcdBlink = 1;
    EXPECT_EQ(m_panel.FinishLcdCursor(), 14);
    EXPECT_EQ(m_panel.m_lcd[14], 300) << "the underline leaves the buffer alone";
    m_panel.m_bLongPress = 1;
    EXPECT_EQ(m_panel.FinishLcdCursor(), -1) << "nothing during the lock notice";
    // A cursor past the cell rectangles has no underline, and one past the buffer writes nothing.
    m_panel.m_bLongPress = 0;
    // Cell 90 lies inside the buffer but has no rectangle to underline. Cell 200 lies outside the
    // buffer, and edit state 0 sends it down the block cursor's path, where a write would go out
    // of bounds.
    m_panel.m_nLcdCursor = 90;
    EXPECT_EQ(m_panel.FinishLcdCursor(), -1);
    m_panel.m_nPanelEditState = 0;
    m_panel.m_nLcdCursor = 200;
    EXPECT_EQ(m_panel.FinishLcdCursor(), -1);
}

TEST_F(CountingPanel, ClockPageKeepsItsColonWhileEdited)
{
    m_panel.m_nLcdScreen = 2;
    m_panel.m_nLcdMenuPage = 8;
    m_panel.m_nPanelEditState = 10;
    // While the clock is edited the colon stands still in both blink phases; with the edit state
    // back at 0 it follows the phase.
    for (const int phase : {0, 1}) {
        m_panel.m_bLcdBlink = phase;
        m_panel.PrepareLcdWindow();
        EXPECT_EQ(m_panel.m_lcd[30], lcd::kColon);
    }
    m_panel.m_nPanelEditState = 0;
    m_panel.m_bLcdBlink = 1;
    m_panel.PrepareLcdWindow();
    EXPECT_EQ(m_panel.m_lcd[30], lcd::kColon);
    m_panel.m_bLcdBlink = 0;
    m_panel.PrepareLcdWindow();
    EXPECT_EQ(m_panel.m_lcd[30], lcd::kBlank);
    // Page 5 is the clock page only while running.
    m_panel.m_nLcdMenuPage = 5;
    // A marker code in the colon cell shows whether the page touches it. Stopped, 300 survives;
    // running, the off phase turns it into a blank.
    m_panel.m_lcd[30] = 300;
    m_panel.PrepareLcdWindow();
    EXPECT_EQ(m_panel.m_lcd[30], 300);
    m_host.m_bRunning = true;
    m_panel.PrepareLcdWindow();
    EXPECT_EQ(m_panel.m_lcd[30], lcd::kBlank);
}

TEST_F(CountingPanel, WindowStartsAtTheListTops)
{
    m_panel.m_nLcdScreen = 2;
    m_panel.m_nLcdMenuTop = 3;
    m_panel.m_nLcdListTop = 5;
    EXPECT_EQ(m_panel.PrepareLcdWindow(), 3);
    m_panel.m_nLcdMenuPage = 11;
    EXPECT_EQ(m_panel.PrepareLcdWindow(), 5);
    m_panel.m_nLcdMenuPage = 7;
    EXPECT_EQ(m_panel.PrepareLcdWindow(), 0);
    m_host.m_bRunning = true;
    EXPECT_EQ(m_panel.PrepareLcdWindow(), 5);
    m_panel.m_nLcdMenuPage = 4;
    EXPECT_EQ(m_panel.PrepareLcdWindow(), 0);
    // A top past the buffer still shows four lines of it.
    m_panel.m_nLcdMenuPage = 0;
    // Twelve lines with four visible make 8 the last usable top, so 11 is cut to 8.
    m_panel.m_nLcdMenuTop = 11;
    EXPECT_EQ(m_panel.PrepareLcdWindow(), 8);
}

TEST_F(CountingPanel, RunScreenBlinksTheClockColon)
{
    m_panel.m_bLcdBlink = 1;
    // On the run screen the colon is cell 45, not 30 as on the clock page.
    EXPECT_EQ(m_panel.PrepareLcdWindow(), 0);
    EXPECT_EQ(m_panel.m_lcd[45], lcd::kColon);
    m_panel.m_bLcdBlink = 0;
    m_panel.PrepareLcdWindow();
    EXPECT_EQ(m_panel.m_lcd[45], lcd::kBlank);
    m_panel.m_nRunView = 2;
    m_panel.m_bLcdBlink = 1;
    m_panel.PrepareLcdWindow();
    EXPECT_NE(m_panel.m_lcd[45], lcd::kColon) << "only view 0 shows the clock";
}

// ----- Keys -----

TEST_F(CountingPanel, AKeyActsOnReleaseOverItOnly)
{
    m_panel.OnPanelLButtonDown(panel::kLeftButtonFlag, KeyPoint(4));
    EXPECT_EQ(m_panel.m_nPressedKey, 4);
    EXPECT_EQ(m_panel.m_bLButtonDown, 1);
    EXPECT_EQ(m_host.m_nCursor, IDCUR_HAND);
    // The point {5, 5} is off all the keys, so the drag clears both the pressed key and the
    // highlight.
    m_panel.OnPanelMouseMove(panel::kLeftButtonFlag, {5, 5});
    EXPECT_EQ(m_panel.m_nPressedKey, -1);
    EXPECT_EQ(m_panel.m_bLButtonDown, 0) << "dragged off: no highlight";
    // With the button still held, entering another key presses that one, so a release would act on
    // key 6 and not on key 4.
    m_panel.OnPanelMouseMove(panel::kLeftButtonFlag, KeyPoint(6));
    EXPECT_EQ(m_panel.m_nPressedKey, 6);
    EXPECT_EQ(m_panel.m_bLButtonDown, 1);
    // Flag 0 means no button is down: the key under the mouse is still tracked, but nothing is
    // highlighted.
    m_panel.OnPanelMouseMove(0, KeyPoint(6));
    EXPECT_EQ(m_panel.m_bLButtonDown, 0) << "hovering without the button highlights nothing";
    m_panel.OnPanelLButtonUp(0, KeyPoint(6));
    EXPECT_EQ(m_panel.m_bLButtonDown, 0);
    // The whole sequence of press, moves and release asks for a single repaint.
    EXPECT_EQ(m_host.m_nRepaints, 1);
}

// The notice has two ways to end, a mouse release or its timer's tick, and both must clear the
// flag and stop the timer. The release is used up by this, so the key under it must not act as
// well.
TEST_F(CountingPanel, AReleaseDuringTheLockNoticeOnlyEndsIt)
{
    m_panel.m_bLongPress = 1;
    m_panel.m_nLongPressTicks = 0;
    m_host.m_timers[viewtimers::kLongPress] = 1000;
    m_panel.OnPanelLButtonUp(0, KeyPoint(3));
    EXPECT_EQ(m_panel.m_bLongPress, 0);
    EXPECT_EQ(m_host.m_timers.count(viewtimers::kLongPress), 0u);
    m_panel.m_bLongPress = 1;
    m_host.m_timers[viewtimers::kLongPress] = 1000;
    m_panel.OnLongPressTick();
    EXPECT_EQ(m_panel.m_bLongPress, 0);
    EXPECT_EQ(m_panel.m_nPanelEditState, 0);
    EXPECT_EQ(m_host.m_timers.count(viewtimers::kLongPress), 0u);
}

TEST_F(CountingPanel, HoldingSelectOnTheRunScreenStartsTheHoldTimer)
{
    // Key 1 is Select. The press starts the hold timer, and a release before its tick cancels it.
    m_panel.OnPanelLButtonDown(panel::kLeftButtonFlag, KeyPoint(1));
    EXPECT_EQ(m_host.m_timers.at(viewtimers::kHmiKey), 2500);
    m_panel.OnPanelLButtonUp(0, KeyPoint(1));
    EXPECT_EQ(m_host.m_timers.count(viewtimers::kHmiKey), 0u);

    // Online the hold is shorter and the connection timer pauses for it.
    m_host.m_bOnline = true;
    // Puts the connection timer in place as if polling were under way, so that its pause and
    // restart can be seen.
    m_host.m_timers[viewtimers::kConnection] = 400;
    m_panel.OnPanelLButtonDown(panel::kLeftButtonFlag, KeyPoint(1));
    EXPECT_EQ(m_host.m_timers.at(viewtimers::kHmiKey), 2000);
    EXPECT_EQ(m_host.m_timers.count(viewtimers::kConnection), 0u);
    // 9999 marks the online hold while the button is down; the release sets the state back to 0.
    EXPECT_EQ(m_panel.m_nPanelEditState, 9999);
    m_panel.OnPanelLButtonUp(0, KeyPoint(1));
    EXPECT_EQ(m_host.m_timers.at(viewtimers::kConnection), 400) << "a short click leaves polling running";
    EXPECT_EQ(m_panel.m_nPanelEditState, 0);

    // Held long enough, the keys take over the HMI messages (there must be one to show).
    AddBlock(ITEM_HMI, "H01");
    m_panel.OnPanelLButtonDown(panel::kLeftButtonFlag, KeyPoint(1));
    // The tick stands for the hold time running out. It ends the hold timer, turns key mode on and
    // brings the connection timer back, without waiting for the release.
    m_panel.OnHmiKeyTick();
    EXPECT_EQ(m_panel.m_bHmiKeyMode, 1);
    EXPECT_EQ(m_host.m_timers.count(viewtimers::kHmiKey), 0u);
    EXPECT_EQ(m_host.m_timers.at(viewtimers::kConnection), 400);
}

// Select on a message without fields leaves the keys following the messages, so the message goes
// when its block switches off.
TEST_F(CountingPanel, SelectOnAMessageWithoutFieldsKeepsFollowingTheMessages)
{
    m_host.m_bSimulate = true;
    m_host.m_bRunning = true;
    auto &hmi = static_cast<CHMI &>(AddBlock(ITEM_HMI, "H01"));
    // The cells are blanked first so that the 'a' in cell 0 is the message's one visible character
    // and there is no field to edit.
    hmi.m_cellChar.fill(hmi::kBlankByte);
    hmi.m_cellChar[0] = 'a';
    hmi.m_nState = 1;
    // A block with state 1 counts as a live message, and the refresh copies its cells to the LCD.
    m_panel.RefreshHMIScreen();
    ASSERT_EQ(m_panel.m_nHmiCount, 1);
    ASSERT_EQ(m_panel.m_lcd[0], hmi::CharCode('a'));
    m_panel.OnPanelLButtonDown(panel::kLeftButtonFlag, KeyPoint(1));
    m_panel.OnPanelLButtonUp(0, KeyPoint(1));
    // Both flags must stay 0 after the click. If either held the keys on the message, the refresh
    // below could keep showing it after the block has switched off.
    EXPECT_EQ(m_panel.m_bHmiKeyMode, 0);
    EXPECT_EQ(m_panel.m_bHmiFieldCursor, 0);
    hmi.m_nState = 0;
    m_panel.RefreshHMIScreen();
    EXPECT_EQ(m_panel.m_nHmiCount, 0);
    EXPECT_NE(m_panel.m_lcd[0], hmi::CharCode('a')) << "the run screen is back";
}

// One click turns pick mode on and the next turns it off. Each refused case starts with pick off,
// so a 0 afterwards means the click was ignored and not that it toggled back.
TEST_F(CountingPanel, RightButtonTogglesPickOnTheRunScreen)
{
    m_panel.OnPanelRButtonDown(0x2, {0, 0});
    EXPECT_EQ(m_panel.m_bPanelPick, 1);
    EXPECT_EQ(m_host.m_nCursor, IDCUR_PICK);
    m_panel.OnPanelRButtonDown(0x2, {0, 0});
    EXPECT_EQ(m_panel.m_bPanelPick, 0);
    m_panel.m_nHmiCount = 1;
    m_panel.OnPanelRButtonDown(0x2, {0, 0});
    EXPECT_EQ(m_panel.m_bPanelPick, 0) << "not while HMI messages show";
    m_panel.m_nHmiCount = 0;
    m_panel.m_nLcdScreen = 2;
    m_panel.m_nLcdMenuPage = 1;
    m_panel.OnPanelRButtonDown(0x2, {0, 0});
    EXPECT_EQ(m_panel.m_bPanelPick, 0) << "on the menus only on page 2 at the first cell";
    m_panel.m_nLcdMenuPage = 2;
    // Page 2 is the parameter page, and the cursor still stands at cell 0, as the rule requires.
    m_panel.OnPanelRButtonDown(0x2, {0, 0});
    EXPECT_EQ(m_panel.m_bPanelPick, 1);
}

// ----- Terminals and analog buttons -----

TEST_F(CountingPanel, TerminalClickTogglesTheImageAndTheInputBlock)
{
    CItemBase &i02 = AddBlock(ITEM_INPUT, "I02");
    // Indexes count from 0 while block names count from 1, so terminal 1 belongs to I02.
    const CPoint terminal = m_panel.m_rcInputI[1].TopLeft();
    m_panel.OnPanelLButtonUp(0, terminal);
    EXPECT_EQ(m_sim.m_ioI[1], 1);
    EXPECT_EQ(i02.m_nState, 1);
    // The click moves the old state into m_nPrevState, so a change is visible as a pair: 0 to 1 on
    // the first click, 1 to 0 on the second.
    EXPECT_EQ(i02.m_nPrevState, 0);
    EXPECT_EQ(static_cast<CInput &>(i02).m_nRunValue, 1);
    m_panel.OnPanelLButtonUp(0, terminal);
    EXPECT_EQ(m_sim.m_ioI[1], 0);
    EXPECT_EQ(i02.m_nState, 0);
    EXPECT_EQ(i02.m_nPrevState, 1);

    // A block forced for this step keeps its state while the image still toggles.
    i02.m_bForced = 1;
    m_panel.OnPanelLButtonUp(0, terminal);
    EXPECT_EQ(m_sim.m_ioI[1], 1);
    EXPECT_EQ(i02.m_nState, 0);

    // The fifth X terminal belongs to a second expansion unit, which is not there.
    CItemBase &x01 = AddBlock(ITEM_X, "X01");
    // X01 exists, yet terminal 4 does nothing, because the click is refused for the absent unit
    // before the image changes.
    m_panel.OnPanelLButtonUp(0, m_panel.m_rcInputX[4].TopLeft());
    EXPECT_EQ(m_sim.m_ioX[4], 0);
    m_panel.OnPanelLButtonUp(0, m_panel.m_rcInputX[0].TopLeft());
    EXPECT_EQ(m_sim.m_ioX[0], 1);
    EXPECT_EQ(x01.m_nState, 1);

    // Online, terminals are the controller's.
    m_host.m_bOnline = true;
    m_panel.OnPanelLButtonUp(0, m_panel.m_rcInputX[0].TopLeft());
    // The image was 1 before this click; staying 1 shows that the click did not toggle it.
    EXPECT_EQ(m_sim.m_ioX[0], 1);
}

struct StepCase
{
    float before;
    // Selects the step size: 0 steps by 1, 2 by 0.1 and 3 by 0.01. The select button goes 0, 2, 3
    // and back to 0, so 1 does not occur.
    int digit;
    bool up;
    float after;
};

class AnalogStep : public ::testing::TestWithParam<StepCase>
{
};

TEST_P(AnalogStep, StepsByTheSelectedDigit)
{
    // The float comparison allows for 0.1 and 0.01 having no exact binary form. Around an expected
    // 0 its tolerance is next to nothing, so 0.10 less 0.1 must give a true zero and not a tiny
    // remainder.
    const StepCase &c = GetParam();
    EXPECT_FLOAT_EQ(CFrontPanel::StepAnalogValue(c.before, c.digit, c.up), c.after)
        << c.before << (c.up ? " up" : " down") << " digit " << c.digit;
}

// A step that would leave 0..9.99 is refused as a whole, not cut to the limit: 9.90 plus 0.1 stays
// 9.90, while 9.89 plus 0.1 gives 9.99. Downwards, 0.05 less 0.1 stays 0.05.
INSTANTIATE_TEST_SUITE_P(Controller, AnalogStep,
                         ::testing::Values(StepCase{9.95f, 3, true, 9.96f}, StepCase{9.99f, 3, true, 9.99f},
                                           StepCase{9.90f, 2, true, 9.90f}, StepCase{9.89f, 2, true, 9.99f},
                                           StepCase{8.5f, 0, true, 9.5f}, StepCase{9.0f, 0, true, 9.0f},
                                           StepCase{0.05f, 2, false, 0.05f}, StepCase{0.10f, 2, false, 0.0f},
                                           StepCase{0.01f, 3, false, 0.0f}, StepCase{0.0f, 3, false, 0.0f},
                                           StepCase{1.0f, 0, false, 0.0f}, StepCase{0.99f, 0, false, 0.99f},
                                           StepCase{1.23f, 3, true, 1.24f}, StepCase{1.23f, 2, false, 1.13f}));

TEST_F(CountingPanel, AnalogButtonsSelectStepAndFollowTheBlock)
{
    auto &ai = static_cast<CAinput &>(AddBlock(ITEM_AINPUT, "Ai02"));
    // Each channel has three buttons in a row: 0 selects the digit, 1 steps down and 2 steps up.
    // Channel 1's up button is therefore rectangle 3 * 1 + 2 = 5.
    const auto button = [this](int channel, int j) {
        return m_panel.m_rcAnalogButtons[static_cast<std::size_t>(3 * channel + j)].TopLeft();
    };
    m_panel.OnPanelLButtonUp(0, button(1, 2));
    EXPECT_FLOAT_EQ(m_sim.m_fAnalogIn[1], 1.0f);
    EXPECT_FLOAT_EQ(ai.m_fValue, 1.0f);
    // With no simulation on, the step also changes the block's own value, which is project data,
    // hence the modified mark.
    EXPECT_EQ(m_host.m_nModified, 1);
    m_panel.OnPanelLButtonUp(0, button(1, 0));
    EXPECT_EQ(m_panel.m_anAnalogDigit[1], 2);
    EXPECT_EQ(m_host.m_nModified, 1) << "selecting a digit changes no value";
    m_panel.OnPanelLButtonUp(0, button(1, 2));
    EXPECT_FLOAT_EQ(m_sim.m_fAnalogIn[1], 1.1f);
    m_panel.OnPanelLButtonUp(0, button(1, 0));
    m_panel.OnPanelLButtonUp(0, button(1, 1));
    // The second select moves to digit 3, so the step down is 0.01: 1.1 becomes 1.09.
    EXPECT_FLOAT_EQ(m_sim.m_fAnalogIn[1], 1.09f);
    m_panel.OnPanelLButtonUp(0, button(1, 0));
    EXPECT_EQ(m_panel.m_anAnalogDigit[1], 0);
    EXPECT_FLOAT_EQ(m_sim.m_fAnalogIn[0], 0.0f) << "the other channel is untouched";

    // The press shows the pressed button until the release.
    m_host.m_bSimulate = true;
    m_panel.OnPanelLButtonDown(panel::kLeftButtonFlag, button(0, 1));
    // The pressed button is kept as the flat rectangle index, 3 * 0 + 1 = 1, and -1 means none.
    EXPECT_EQ(m_panel.m_nPressedAnalogButton, 1);
    m_panel.OnPanelLButtonUp(0, button(0, 1));
    EXPECT_EQ(m_panel.m_nPressedAnalogButton, -1);

    // While the diagram runs the value is the run's: the block shows it and keeps its own value,
    // and the project is as it was.
    const int nModified = m_host.m_nModified;
    // Digit 0 is selected again, so one step takes 1.09 to 2.09. With simulation on, this goes
    // into m_fRunValue and leaves m_fValue at 1.09, so trying out inputs cannot alter the project.
    m_panel.OnPanelLButtonUp(0, button(1, 2));
    EXPECT_FLOAT_EQ(m_sim.m_fAnalogIn[1], 2.09f);
    EXPECT_FLOAT_EQ(ai.m_fRunValue, 2.09f);
    EXPECT_FLOAT_EQ(ai.m_fValue, 1.09f);
    EXPECT_EQ(m_host.m_nModified, nModified);
}

} // namespace
