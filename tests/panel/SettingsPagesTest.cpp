// The station and analog settings pages: the project's settings edited from the keys, and with a
// port open the reads on entry and the one write per confirmed field.
#include "PanelKeysFixture.h"

namespace paneltest {
namespace {

class StationPage : public PanelKeys
{
protected:
    void Open(bool bPortOpen)
    {
        m_host.m_bPortOpen = bPortOpen;
        OpenPage(6);
        ASSERT_EQ(m_panel.m_nLcdMenuPage, 7);
        ASSERT_EQ(m_panel.m_nLcdCursor, 11);
        m_host.m_requests.clear();
    }
};

TEST_F(StationPage, WithoutAPortTheProjectSettingsAreEdited)
{
    Open(false);
    EXPECT_EQ(Cells(10, 2), (std::vector<int>{Digit(0), Digit(0)}));
    EXPECT_EQ(Cell(23), 325);
    EXPECT_EQ(Cell(35), 367);
    EXPECT_EQ(Cell(47), 367);
    Press({Select, Plus, Left, Plus, Plus, Ok});
    EXPECT_EQ(m_host.m_settings.nStationNo, 21);
    EXPECT_EQ(m_panel.m_nPanelEditState, 0);
    EXPECT_EQ(m_host.m_nModified, 1);
    EXPECT_TRUE(m_host.m_requests.empty());
    // Down from line 3 the second screen opens; back leaves and resets it.
    Press({Minus, Minus, Minus, Minus});
    EXPECT_EQ(m_panel.m_nStationScreen, 2);
    EXPECT_EQ(m_panel.m_nLcdCursor, 11);
    Press({Back});
    EXPECT_EQ(m_panel.m_nStationScreen, 1);
    EXPECT_EQ(m_panel.m_nLcdCursor, 72);
}

TEST_F(StationPage, EntryReadsTheControllerAndConfirmWritesTheFieldUnderTheCursor)
{
    Open(true);
    // IR 7; SR 5 1 0 2 1 0 gives words 2, 0, 1, 3 = 0, 2, 1, 0; XR 2 1 gives words 5, 4.
    EXPECT_EQ(m_host.m_settings.nStationNo, 7);
    EXPECT_EQ(m_host.m_settings.device, (std::array<int, 6>{2, 1, 0, 0, 1, 2}));
    EXPECT_EQ(Cell(23), 324);

    struct Case
    {
        std::initializer_list<int> move;
        std::initializer_list<int> edit;
        std::string write;
    };
    const Case cases[] = {
        {{}, {Plus}, "IW8"},
        {{Minus, Minus, Minus}, {Plus}, "SW511210"}, // line 3: word 2 in data character 2
        {{Plus}, {Plus}, "SW510200"},                // line 2: word 1 in data character 4
        {{Plus}, {Plus}, "SW510310"},                // line 1: word 0 in data character 3
    };
    for (const auto &c : cases) {
        Press(c.move);
        Press({Select});
        Press(c.edit);
        m_host.m_requests.clear();
        Press({Ok});
        ASSERT_EQ(m_host.m_requests.size(), 4u) << c.write;
        EXPECT_EQ(m_host.m_requests.back(), c.write);
    }
    // The second screen's words go by "XW" and "SW".
    Press({Minus, Minus, Minus});
    ASSERT_EQ(m_panel.m_nStationScreen, 2);
    Press({Select, Plus, Ok});
    EXPECT_EQ(m_host.m_requests.back(), "XW31");
    EXPECT_EQ(m_host.m_settings.device[5], 3);
}

TEST_F(StationPage, AFailedReadSendsNothing)
{
    Open(true);
    Press({Minus, Minus, Minus, Select, Plus});
    m_host.m_failing["SR"] = 1;
    Press({Ok});
    EXPECT_EQ(m_host.m_requests, (std::vector<std::string>{"IR", "SR", "XR"}));
    EXPECT_EQ(m_host.m_settings.device[2], 1) << "the project keeps the edit";

    Press({Minus});
    ASSERT_EQ(m_panel.m_nStationScreen, 2);
    m_host.m_failing = {{"XR", 1}};
    m_host.m_requests.clear();
    Press({Select, Plus, Ok});
    EXPECT_EQ(m_host.m_requests, (std::vector<std::string>{"IR", "SR", "XR"}));
}

TEST_F(StationPage, TheExpansionCountNeedsXInputs)
{
    m_host.m_nXInputs = 0;
    Open(false);
    Press({Minus, Minus, Minus, Minus, Select, Plus, Plus});
    EXPECT_EQ(m_panel.m_anEditCells[11], 0);
    m_host.m_nXInputs = 12;
    Press({Plus, Plus, Plus, Plus});
    EXPECT_EQ(m_panel.m_anEditCells[11], 0) << "0..3 with wrap";
}

class AnalogPage : public PanelKeys
{
protected:
    void Open(bool bPortOpen)
    {
        m_host.m_bPortOpen = bPortOpen;
        OpenPage(8);
        ASSERT_EQ(m_panel.m_nLcdMenuPage, 9);
        ASSERT_EQ(m_panel.m_nLcdCursor, 9);
    }
};

TEST_F(AnalogPage, EntryReadsEveryChannelAndShowsSignedOffsets)
{
    m_host.m_failing["AR3"] = 1;
    m_host.m_settings.analog[2] = 55;
    Open(true);
    EXPECT_EQ((std::vector<std::string>{m_host.m_requests.end() - 4, m_host.m_requests.end()}),
              (std::vector<std::string>{"AR1", "AR2", "AR3", "AR4"}));
    EXPECT_EQ(m_host.m_settings.analog[5], -2);
    EXPECT_EQ(m_host.m_settings.analog[2], 55) << "a failed channel keeps its values";
    EXPECT_EQ(Cells(33, 3), (std::vector<int>{Digit(1), Digit(0), Digit(2)}));
    EXPECT_EQ(Cells(45, 3), (std::vector<int>{292, Digit(0), Digit(2)}));
    EXPECT_EQ(Cells(21, 3), (std::vector<int>{290, Digit(0), Digit(1)}));
}

TEST_F(AnalogPage, TheOffsetStaysWithinFifty)
{
    Open(false);
    Press({Minus, Right, Select});
    ASSERT_EQ(m_panel.m_nLcdCursor, 22);
    for (int k = 0; k < 5; ++k)
        Press({Plus});
    EXPECT_EQ(m_panel.m_anEditCells[22], 5);
    Press({Right, Plus});
    EXPECT_EQ(m_panel.m_anEditCells[23], 0) << "units stay 0 while the tens are 5";
    Press({Left, Plus});
    EXPECT_EQ(m_panel.m_anEditCells[22], 0);
    Press({Ok});
    EXPECT_EQ(m_host.m_settings.analog[4], 0);
    EXPECT_EQ(m_host.m_settings.analog[8], 0) << "an offset 0 entered with '-' keeps the '-' flag";
}

TEST_F(AnalogPage, ConfirmWritesAllChannelsAndStopsAtTheFirstFailure)
{
    Open(true);
    Press({Right, Right, Select, Plus});
    m_host.m_requests.clear();
    m_host.m_failing["AW"] = 1;
    Press({Ok});
    EXPECT_EQ(m_host.m_requests, std::vector<std::string>{"AW1:102+1"});
    EXPECT_EQ(m_host.m_settings.analog[0], 102);
    // Down from line 3 the other half shows.
    Press({Minus, Minus, Minus, Minus});
    EXPECT_EQ(m_panel.m_nAnalogHalf, 1);
    EXPECT_EQ(Cell(1), Digit(3));
}

} // namespace
} // namespace paneltest
