// The station and analog settings pages: the project's settings edited from the keys, and with a
// port open the reads on entry and the one write per confirmed field.
#include "PanelKeysFixture.h"

#include "res/LcdGlyphs.h"
#include "res/resource.h"

namespace paneltest {
namespace {

// Opens the station page on the fake host and leaves the cursor on the last digit of the station
// number. The tests press keys and then compare the host's settings, requests and messages with
// the panel's cells and edit state.
class StationPage : public PanelKeys
{
protected:
    void Open(bool bPortOpen)
    {
        // Has to be set before the page opens, since entering the page with an open port reads the
        // controller.
        m_host.m_bPortOpen = bPortOpen;
        OpenPage(6);
        // A failed ASSERT leaves Open but not the test that called it.
        ASSERT_EQ(m_panel.m_nLcdMenuPage, 7);
        ASSERT_EQ(m_panel.m_nLcdCursor, 11);
        // Drops the reads made on entry, so the tests see just the requests that their own keys
        // cause.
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
    // The edit starts on the ones at cell 11: Plus makes them 1, Left moves to the tens, and two
    // more Plus make these 2, which gives 21.
    Press({Select, Plus, Left, Plus, Plus, Ok});
    EXPECT_EQ(m_host.m_settings.nStationNo, 21);
    EXPECT_EQ(m_panel.m_nPanelEditState, 0);
    // A whole edit marks the project as changed once, when it is confirmed, and not with each key.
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

    // The cases build on one another: the cursor stays where the last case left it, and move
    // starts from there.
    struct Case
    {
        std::initializer_list<int> move;
        std::initializer_list<int> edit;
        std::vector<std::string> requests;
    };
    const Case cases[] = {
        {{}, {Plus}, {"IW8"}},
        {{Minus, Minus, Minus}, {Plus}, {"SR", "SW511210"}}, // line 3: word 2 in data character 2
        {{Plus}, {Plus}, {"SR", "SW510200"}},                // line 2: word 1 in data character 4
        {{Plus}, {Plus}, {"SR", "SW510310"}},                // line 1: word 0 in data character 3
    };
    for (const auto &c : cases) {
        Press(c.move);
        Press({Select});
        Press(c.edit);
        // Cleared after the edit keys, so the list compared below holds what Ok alone has sent.
        m_host.m_requests.clear();
        Press({Ok});
        EXPECT_EQ(m_host.m_requests, c.requests);
        EXPECT_EQ(m_panel.m_nPanelEditState, 0);
    }
    EXPECT_EQ(m_host.m_settings.nStationNo, 8);
    // The second screen's words go by "XW" and "SW".
    Press({Minus, Minus, Minus});
    ASSERT_EQ(m_panel.m_nStationScreen, 2);
    m_host.m_requests.clear();
    // The read gives 2 and 1; Plus turns the first into 3, so "XW31" goes out and word 5 becomes
    // 3.
    Press({Select, Plus, Ok});
    EXPECT_EQ(m_host.m_requests, (std::vector<std::string>{"XR", "XW31"}));
    EXPECT_EQ(m_host.m_settings.device[5], 3);
    EXPECT_TRUE(m_host.m_messages.empty());
}

// A read before a write that fails sends nothing, says so and keeps the edit open; the project
// keeps its setting until the controller has taken the edit.
TEST_F(StationPage, AFailedReadSendsNothingAndKeepsTheEdit)
{
    // Names the request that fails and the requests expected up to that point. nEditCell is the
    // cell where nMinus steps down end: 11 for none, 47 for three.
    struct Case
    {
        const char *failing;
        int nScreen;       // 1 or 2
        int nMinus;        // from the first field of the screen
        int nEditCell;
        std::vector<std::string> requests;
        int nMessage;
    };
    // When a read fails, no write follows it; when a write fails, its read has gone out already.
    // The station number is written without a read before it.
    const Case cases[] = {{"SR", 1, 3, 47, {"SR"}, IDS_SETTINGS_NOT_WRITTEN},
                          {"SW", 1, 3, 47, {"SR", "SW511210"}, IDS_SETTINGS_NOT_WRITTEN},
                          {"IW", 1, 0, 11, {"IW8"}, IDS_ID_NOT_WRITTEN},
                          {"XR", 2, 0, 11, {"XR"}, IDS_SETTINGS_NOT_WRITTEN},
                          {"XW", 2, 0, 11, {"XR", "XW31"}, IDS_SETTINGS_NOT_WRITTEN}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failing);
        // One panel serves all the cases, so the screen, page and edit state are set back by hand.
        // The failures have to be cleared first, or the reads on entry would fail too.
        m_host.m_failing.clear();
        m_host.m_messages.clear();
        m_panel.m_nLcdScreen = 1;
        m_panel.m_nLcdMenuPage = 0;
        m_panel.m_nStationScreen = 1;
        m_panel.m_nPanelEditState = 0;
        Open(true);
        // Copied after the entry reads, so it holds the controller's values that the failed write
        // must leave alone.
        const panel::ControllerSettings before = m_host.m_settings;
        if (c.nScreen == 2)
            Press({Minus, Minus, Minus, Minus});
        for (int k = 0; k < c.nMinus; ++k)
            Press({Minus});
        Press({Select, Plus});
        const int edited = m_panel.m_anEditCells[static_cast<std::size_t>(c.nEditCell)];
        // Set after the page is open and the edit made, so that the failure meets nothing but the
        // Ok below.
        m_host.m_failing[c.failing] = 1;
        m_host.m_requests.clear();
        Press({Ok});
        EXPECT_EQ(m_host.m_requests, c.requests);
        EXPECT_EQ(m_host.m_messages, std::vector<int>{c.nMessage});
        EXPECT_EQ(m_host.m_settings.nStationNo, before.nStationNo);
        EXPECT_EQ(m_host.m_settings.device, before.device) << "the project keeps its settings";
        EXPECT_EQ(m_panel.m_nPanelEditState, 10) << "the edit stays open";
        EXPECT_EQ(m_panel.m_anEditCells[static_cast<std::size_t>(c.nEditCell)], edited);
        // Confirmed again once the controller answers, it is written.
        m_host.m_failing.clear();
        Press({Ok});
        EXPECT_EQ(m_panel.m_nPanelEditState, 0);
        // The station number is not part of device, so one of the two changes depending on the
        // case.
        EXPECT_TRUE(m_host.m_settings.device != before.device || m_host.m_settings.nStationNo != before.nStationNo);
        Press({Back});
    }
}

// The page waits for the controller with the window free: a busy cursor, no key but back, and
// back drops the wait so that a late answer changes nothing.
TEST_F(StationPage, ThePageWaitsForTheControllerAndBackDropsTheWait)
{
    // Replies are held back until ReleaseReply hands them over one at a time. Open isn't used
    // here, as it would clear the request list that is checked below.
    m_host.m_bDeferReplies = true;
    m_host.m_bPortOpen = true;
    OpenPage(6);
    ASSERT_EQ(m_panel.m_nLcdMenuPage, 7);
    EXPECT_EQ(m_panel.m_bPageWaiting, 1);
    // The reads go out one after another: the second is not sent before the first is answered.
    EXPECT_EQ(m_host.m_requests, std::vector<std::string>{"IR"});
    m_panel.m_bLcdBlink = 1;
    EXPECT_EQ(m_panel.FinishLcdCursor(), -1);
    EXPECT_EQ(Cell(11), 289) << "the cursor shows that the page waits";
    Press({Minus, Select, Plus, Ok});
    EXPECT_EQ(m_panel.m_nLcdCursor, 11) << "keys wait too";
    // Three replies for the three reads of the entry: IR, SR and XR. The page stops waiting after
    // the last.
    ASSERT_TRUE(m_host.ReleaseReply());
    ASSERT_TRUE(m_host.ReleaseReply());
    ASSERT_TRUE(m_host.ReleaseReply());
    EXPECT_EQ(m_panel.m_bPageWaiting, 0);
    EXPECT_EQ(m_host.m_settings.nStationNo, 7);

    // A write dropped with back: the edit stays open, the answer that comes later is ignored.
    Press({Select, Plus, Ok});
    ASSERT_EQ(m_panel.m_bPageWaiting, 1);
    // The first Back ends the wait and leaves the edit open; it takes the second one, further
    // down, to give up the edit and show the stored 7 again.
    Press({Back});
    EXPECT_EQ(m_panel.m_bPageWaiting, 0);
    EXPECT_EQ(m_panel.m_nPanelEditState, 10);
    // The late answer to the write of 8 still arrives, but the station number stays 7 and the
    // project unmodified.
    ASSERT_TRUE(m_host.ReleaseReply());
    EXPECT_EQ(m_host.m_settings.nStationNo, 7);
    EXPECT_EQ(m_panel.m_nPanelEditState, 10);
    EXPECT_EQ(m_host.m_nModified, 0);
    Press({Back});
    EXPECT_EQ(m_panel.m_nPanelEditState, 0);
    EXPECT_EQ(Cell(11), Digit(7));
}

TEST_F(StationPage, TheExpansionCountNeedsXInputs)
{
    m_host.m_nXInputs = 0;
    Open(false);
    // Four steps down lead to the second screen, where the count is the first field. Without X
    // inputs the two Plus leave it at 0.
    Press({Minus, Minus, Minus, Minus, Select, Plus, Plus});
    EXPECT_EQ(m_panel.m_anEditCells[11], 0);
    // The edit is still open, so the limit is looked up with each key and not when the page opens.
    // Four Plus now run 1, 2, 3 and back to 0.
    m_host.m_nXInputs = 12;
    Press({Plus, Plus, Plus, Plus});
    EXPECT_EQ(m_panel.m_anEditCells[11], 0) << "0..3 with wrap";
}

class AnalogPage : public PanelKeys
{
protected:
    // Unlike the station page's Open, this one keeps the requests made on entry.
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
    // Channel 3 fails while the other channels answer; channel 4 must still be asked after it.
    m_host.m_failing["AR3"] = 1;
    m_host.m_settings.analog[2] = 55;
    Open(true);
    EXPECT_EQ((std::vector<std::string>{m_host.m_requests.end() - 4, m_host.m_requests.end()}),
              (std::vector<std::string>{"AR1", "AR2", "AR3", "AR4"}));
    // The gains of the four channels are at 0 to 3 and the offsets at 4 to 7, so index 5 is
    // channel 2's offset and index 2 channel 3's gain.
    EXPECT_EQ(m_host.m_settings.analog[5], -2);
    EXPECT_EQ(m_host.m_settings.analog[2], 55) << "a failed channel keeps its values";
    // Channel 2 has gain 102 and offset -2. A gain takes three digits; an offset takes a sign cell
    // and two digits.
    EXPECT_EQ(Cells(33, 3), (std::vector<int>{Digit(1), Digit(0), Digit(2)}));
    EXPECT_EQ(Cells(45, 3), (std::vector<int>{292, Digit(0), Digit(2)}));
    EXPECT_EQ(Cells(21, 3), (std::vector<int>{290, Digit(0), Digit(1)}));
}

TEST_F(AnalogPage, TheOffsetStaysWithinFifty)
{
    Open(false);
    Press({Minus, Right, Select});
    ASSERT_EQ(m_panel.m_nLcdCursor, 22);
    // The cursor is on the tens of the offset, which go from 0 up to 5.
    for (int k = 0; k < 5; ++k)
        Press({Plus});
    EXPECT_EQ(m_panel.m_anEditCells[22], 5);
    Press({Right, Plus});
    EXPECT_EQ(m_panel.m_anEditCells[23], 0) << "units stay 0 while the tens are 5";
    // One more step takes the tens from 5 back to 0.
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
    // The whole request is the key here, so channel 2 fails only with exactly these values: gain
    // 102 and offset -2, unchanged by the edit.
    m_host.m_failing["AW2:102-2"] = 1;
    Press({Ok});
    // Channel 1 goes out with its edited gain, 101 + 1 = 102. After the failure of channel 2,
    // channels 3 and 4 are not sent.
    EXPECT_EQ(m_host.m_requests, (std::vector<std::string>{"AW1:102+1", "AW2:102-2"}));
    EXPECT_EQ(m_host.m_messages, std::vector<int>{IDS_ANALOG_NOT_WRITTEN});
    EXPECT_EQ(m_host.m_settings.analog[0], 101) << "the project waits for every channel";
    EXPECT_EQ(m_panel.m_nPanelEditState, 10) << "the edit stays open";
    EXPECT_EQ(Cell(11), Digit(2));
    m_host.m_failing.clear();
    m_host.m_requests.clear();
    Press({Ok});
    // The second Ok starts again at channel 1, although that one was written before, and the
    // project takes the values once all four have gone through.
    EXPECT_EQ(m_host.m_requests.size(), 4u);
    EXPECT_EQ(m_host.m_settings.analog[0], 102);
    EXPECT_EQ(m_panel.m_nPanelEditState, 0);
    // Down from line 3 the other half shows.
    Press({Minus, Minus, Minus, Minus});
    EXPECT_EQ(m_panel.m_nAnalogHalf, 1);
    EXPECT_EQ(Cell(1), Digit(3));
}

TEST_F(AnalogPage, AFailedReadIsSaidOnceAndKeepsTheProjectsChannel)
{
    m_host.m_failing["AR2"] = 1;
    m_host.m_failing["AR4"] = 1;
    m_host.m_settings.analog[1] = 77;
    Open(true);
    // Two channels fail, but there is one message, and its text is that of the first failure.
    EXPECT_EQ(m_host.m_messages, std::vector<int>{IDS_PANEL_SETTINGS_NOT_READ});
    EXPECT_EQ(m_host.m_failureTexts, std::vector<std::string>{"AR2 failed"});
    EXPECT_EQ(m_host.m_settings.analog[1], 77);
    EXPECT_EQ(m_host.m_settings.analog[0], 101);
}

// Both pages speak the menu language, and no label runs into the value it names.
TEST_F(AnalogPage, BothPagesShowTheMenuLanguagesLabels)
{
    // Where a label starts and where its value starts on the same line, both as cell numbers of
    // the page.
    struct Line
    {
        lcd::Label label;
        int nCell, nValueCell;
    };
    const Line station1[] = {{lcd::Label::StationId, 0, 10},
                             {lcd::Label::DeviceMode, 12, 23},
                             {lcd::Label::Beep, 24, 35},
                             {lcd::Label::KeyLock, 36, 47}};
    const Line station2[] = {
        {lcd::Label::Expansion, 0, 11}, {lcd::Label::Backlight, 12, 23}, {lcd::Label::KeepCounts, 24, 35}};
    const Line analog[] = {{lcd::Label::Gain, 3, 9},
                           {lcd::Label::Offset, 15, 21},
                           {lcd::Label::Gain, 27, 33},
                           {lcd::Label::Offset, 39, 45}};
    auto check = [this](const auto &lines) {
        for (const Line &line : lines) {
            const std::vector<int> codes = lcd::LabelCodes(line.label, m_host.m_nLanguage);
            ASSERT_FALSE(codes.empty());
            // Less than, not equal, keeps at least one cell free: a label at cell 0 with its value
            // at 10 can have 9 codes at most.
            EXPECT_LT(line.nCell + static_cast<int>(codes.size()), line.nValueCell) << "cell " << line.nCell;
            EXPECT_EQ(Cells(line.nCell, static_cast<int>(codes.size())), codes) << "cell " << line.nCell;
        }
    };
    // The language is read when a page is built, so both screens of the station page and the
    // analog page are built anew for each one.
    for (int language = 1; language <= lcd::kLanguages; ++language) {
        SCOPED_TRACE("language " + std::to_string(language));
        m_host.m_nLanguage = language;
        m_panel.m_nStationScreen = 1;
        m_panel.BuildStationPage();
        check(station1);
        m_panel.m_nStationScreen = 2;
        m_panel.BuildStationPage();
        check(station2);
        m_panel.BuildAnalogSettingsPage();
        check(analog);
    }
    // Not English everywhere: the German and Chinese pages differ from it.
    m_host.m_nLanguage = 2;
    m_panel.BuildAnalogSettingsPage();
    EXPECT_NE(Cells(3, 5), lcd::LabelCodes(lcd::Label::Gain, 1));
    m_host.m_nLanguage = lcd::kChineseLanguage;
    m_panel.m_nStationScreen = 1;
    m_panel.BuildStationPage();
    // Cell 12 is where the device mode label starts, so a Chinese label has to begin there.
    EXPECT_EQ(Cell(12), LCD_LEAD_HZ);
}

} // namespace
} // namespace paneltest
