// Simulation started and stopped while the front panel is shown: the LCD follows the run state on
// every page, and an edit open on the panel ends before the program runs.
#include "PanelViewFixture.h"

#include "hmi/HmiCells.h"
#include "model/Blocks.h"
#include "support/EditProject.h"

#include <gtest/gtest.h>

namespace {

enum : int { Select = 1, Back = 2, Ok = 3, Plus = 4, Minus = 5, Left = 6, Right = 7 };

class PanelSimulation : public PanelViewFixture
{
protected:
    void TearDown() override
    {
        if (m_view->m_bSimulate)
            Toggle();
        PanelViewFixture::TearDown();
    }
    void Toggle() { m_view->OnCommand(ID_SIMULATION); }
    // I01 into a timer, the timer into Q01.
    CTimer &BuildTimer()
    {
        AddTestBlock(*m_view, ITEM_INPUT, "I01", 100, 100);
        AddTestBlock(*m_view, ITEM_TIMER, "B01", 300, 100, 1);
        AddTestBlock(*m_view, ITEM_OUTPUT, "Q01", 500, 100);
        AddTestWire(*m_view, "I01", "0", "B01", "1");
        AddTestWire(*m_view, "B01", "0", "Q01", "1");
        auto &timer = dynamic_cast<CTimer &>(*m_view->m_items[m_view->m_items.FindByName("B01")]);
        timer.m_fPreset1 = 1.0f;
        return timer;
    }
    void EnterPanel()
    {
        m_view->OnCommand(ID_VIEW_PANEL);
        ASSERT_TRUE(m_view->m_bPanelMode);
    }
    std::vector<int> Window() const
    {
        const auto &lcd = m_view->m_panel.m_lcd;
        return {lcd.begin(), lcd.begin() + lcd::kWindowCells};
    }
};

// The main menu differs between run and stop; every page but programming and the parameter page
// gives way to it.
TEST_F(PanelSimulation, TheMainMenuFollowsRunAndStop)
{
    BuildTimer();
    EnterPanel();
    CFrontPanel &panel = m_view->m_panel;
    Keys({Back});
    ASSERT_EQ(panel.m_nLcdMenuPage, 0);
    const std::vector<int> stopped = Window();
    Toggle();
    ASSERT_TRUE(m_view->m_bSimulate);
    EXPECT_EQ(panel.m_nLcdMenuPage, 0);
    const std::vector<int> running = Window();
    EXPECT_NE(running, stopped) << "the running menu is shown";
    Toggle();
    EXPECT_EQ(Window(), stopped);

    // The station page, opened while stopped, with an edit of the ID number open on it: the run
    // shows the running menu, and the edit ends unapplied.
    const int station = m_view->m_pPanelHost->Settings().nStationNo;
    panel.m_nLcdCursor = 6 * lcd::kColumns;
    Keys({Ok});
    ASSERT_EQ(panel.m_nLcdMenuPage, 7);
    Keys({Select, Plus});
    ASSERT_EQ(panel.m_nPanelEditState, 10);
    Toggle();
    EXPECT_EQ(panel.m_nLcdMenuPage, 0);
    EXPECT_EQ(panel.m_nLcdCursor, 0);
    EXPECT_EQ(panel.m_nPanelEditState, 0);
    EXPECT_EQ(Window(), running) << "the running menu, built for the run";
    Toggle();
    EXPECT_EQ(Window(), stopped);
    EXPECT_EQ(m_view->m_pPanelHost->Settings().nStationNo, station) << "the ID number edit was not applied";
}

TEST_F(PanelSimulation, AParameterEditOpenWhenTheRunStartsEndsUnapplied)
{
    CTimer &timer = BuildTimer();
    EnterPanel();
    CFrontPanel &panel = m_view->m_panel;
    Keys({Back, Minus, Ok});
    ASSERT_EQ(panel.m_nLcdMenuPage, 2);
    Keys({Minus, Select, Plus});
    ASSERT_EQ(panel.m_nPanelEditState, 2);
    Toggle();
    EXPECT_EQ(panel.m_nPanelEditState, 0);
    EXPECT_EQ(panel.m_nLcdMenuPage, 2) << "the page stays, showing the running values";
    Keys({Ok});
    EXPECT_FLOAT_EQ(timer.m_fPreset1, 1.0f);
    Toggle();
    Keys({Ok});
    EXPECT_FLOAT_EQ(timer.m_fPreset1, 1.0f) << "the edit does not come back with the stop";
    EXPECT_EQ(panel.m_nPanelEditState, 0);
}

TEST_F(PanelSimulation, AProgrammingEditOpenWhenTheRunStartsEndsUnapplied)
{
    EnterPanel();
    CFrontPanel &panel = m_view->m_panel;
    Keys({Back, Ok, Left, Select});
    ASSERT_EQ(panel.m_nLcdMenuPage, 1);
    ASSERT_NE(panel.m_nPanelEditState, 0);
    const int blocks = m_view->m_items.GetCount();
    Toggle();
    EXPECT_EQ(panel.m_nPanelEditState, 0);
    Keys({Plus, Ok});
    Toggle();
    EXPECT_EQ(m_view->m_items.GetCount(), blocks) << "nothing was built from the open edit";
}

// A message browsed with the keys when the run stops goes with it.
TEST_F(PanelSimulation, StoppingClearsTheMessagesAndShowsTheHomeScreen)
{
    BuildTimer();
    AddTestBlock(*m_view, ITEM_HMI, "H01", 300, 300);
    AddTestWire(*m_view, "I01", "0", "H01", "1");
    auto &hmi = dynamic_cast<CHMI &>(*m_view->m_items[m_view->m_items.FindByName("H01")]);
    hmi.m_cellChar.fill(hmi::kBlankByte);
    hmi.m_cellChar[0] = 'a';
    EnterPanel();
    CFrontPanel &panel = m_view->m_panel;
    Toggle();
    hmi.m_nState = 1;
    panel.RefreshHMIScreen();
    panel.m_bHmiKeyMode = 1;
    ASSERT_EQ(panel.m_lcd[0], hmi::CharCode('a'));
    Toggle();
    EXPECT_EQ(panel.m_bHmiKeyMode, 0);
    EXPECT_EQ(panel.m_nHmiCount, 0);
    EXPECT_EQ(panel.m_bHmiFieldCursor, 0);
    EXPECT_NE(panel.m_lcd[0], hmi::CharCode('a')) << "the home screen is back";
}

} // namespace
