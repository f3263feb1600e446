// The emulated front panel's clock and station pages against a controller: the view's connection,
// the real serial port on a pseudo-terminal and the controller emulator on the other side.
#include "CommTestSupport.h"
#include "emulator/ControllerEmulator.h"

#include "app/QuillPCDoc.h"
#include "comm/Controller.h"
#include "comm/LineExchange.h"
#include "comm/Protocol.h"
#include "comm/SerialPort.h"
#include "panel/LcdCodes.h"
#include "model/Blocks.h"
#include "model/OperandTable.h"
#include "platform/DialogRunner.h"
#include "platform/ResourceLibrary.h"
#include "platform/Settings.h"
#include "sim/ViewTimers.h"
#include "res/resource.h"
#include "view/QuillPCView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using commtest::PumpUntil;

class PanelLink : public commtest::EmulatorViewTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SetUpView());
        // No polls between the page's exchanges: the log holds the panel's requests only.
        ASSERT_TRUE(ConnectQuiet());
        m_emu.ClearLog();
    }
    // Each key, then the page's exchanges until the page stops waiting.
    void Press(std::initializer_list<int> keys)
    {
        for (const int key : keys) {
            m_view->m_panel.RunKey(key, 0, {});
            ASSERT_TRUE(PumpUntil([this] { return !m_view->m_panel.m_bPageWaiting; }));
        }
    }
    // Whether a message of that text id was said.
    bool Said(int nStringId) const
    {
        const QString head = platform::LoadResString(nStringId).section(QStringLiteral("%1"), 0, 0);
        return std::any_of(m_messages.begin(), m_messages.end(), [&](const QString &m) { return m.startsWith(head); });
    }
    // The main menu (stopped) with the cursor on line nLine, then confirm.
    void OpenMenuLine(int nLine)
    {
        CFrontPanel &p = m_view->m_panel;
        p.m_nLcdScreen = 2;
        p.m_nLcdMenuPage = 0;
        p.m_nPanelEditState = 0;
        p.m_nLcdCursor = nLine * lcd::kColumns;
        Press({kOk});
    }
    // The command letters of the requests the controller received.
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> letters;
        for (const emu::LogEntry &e : m_emu.Log())
            if (e.bFromHost && e.bytes.size() > 7)
                letters.push_back(e.bytes.substr(5, 2));
        return letters;
    }
    int Count(const std::string &letters) const
    {
        const auto all = Requests();
        return static_cast<int>(std::count(all.begin(), all.end(), letters));
    }

    static constexpr int kSelect = 1, kBack = 2, kOk = 3, kPlus = 4, kMinus = 5;
};

TEST_F(PanelLink, TheClockPageWritesTheControllerClock)
{
    m_view->m_bOnline = 1;
    g_nClockYear = 25;
    g_nClockMonth = 6;
    g_nClockDay = 20;
    g_nClockWeekday = 5;
    g_nClockHour = 10;
    g_nClockMinute = 15;
    OpenMenuLine(7);
    ASSERT_EQ(m_view->m_panel.m_nLcdMenuPage, 8);
    Press({kSelect, kOk});
    EXPECT_EQ(Count("BW"), 1);
    const emu::ClockState clock = m_emu.Clock();
    EXPECT_EQ(clock.year, 25);
    EXPECT_EQ(clock.month, 6);
    EXPECT_EQ(clock.day, 20);
    EXPECT_EQ(clock.hour, 10);
    EXPECT_EQ(clock.minute, 15);
    EXPECT_EQ(clock.weekday, 5);
}

struct StationCase
{
    int nScreen;    // 1 first screen, 2 second
    int nDownSteps; // minus presses from cell 11 before the edit
    const char *write;
};

class PanelStationWrites : public PanelLink, public ::testing::WithParamInterface<StationCase>
{
};

TEST_P(PanelStationWrites, OnlyTheFieldUnderTheCursorIsWritten)
{
    const StationCase &c = GetParam();
    m_emu.SetSettings({1, 1, 0, 1, 1, 0});
    OpenMenuLine(6);
    ASSERT_EQ(m_view->m_panel.m_nLcdMenuPage, 7);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"IR", "SR", "XR"}))
        << "the page shows what the controller holds";
    CFrontPanel &p = m_view->m_panel;
    if (c.nScreen == 2) {
        for (int k = 0; k < 4; ++k)
            Press({kMinus});
        ASSERT_EQ(p.m_nStationScreen, 2);
    }
    for (int k = 0; k < c.nDownSteps; ++k)
        Press({kMinus});
    m_emu.ClearLog();
    Press({kSelect, kPlus, kOk});
    int writes = 0;
    for (const std::string &letters : Requests())
        writes += letters == "IW" || letters == "SW" || letters == "XW" ? 1 : 0;
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(Count(c.write), 1) << c.write;
}

INSTANTIATE_TEST_SUITE_P(Fields, PanelStationWrites,
                         ::testing::Values(StationCase{1, 0, "IW"}, StationCase{1, 1, "SW"},
                                           StationCase{1, 3, "SW"}, StationCase{2, 0, "XW"},
                                           StationCase{2, 2, "SW"}));

class PanelIdNumber : public PanelLink, public ::testing::WithParamInterface<bool>
{
};

// The ID field edited from 1 to 2 on a connected controller that refuses or takes the "IW".
TEST_P(PanelIdNumber, TheProjectTakesANewIdNumberOnlyWhenTheControllerDoes)
{
    const bool bRefused = GetParam();
    OpenMenuLine(6);
    ASSERT_EQ(m_view->m_panel.m_nLcdCursor, 11);
    if (bRefused)
        m_emu.InjectFault(emu::Fault::Refuse, 20, '1', "IW");
    Press({kSelect, kPlus, kOk});
    EXPECT_GE(Count("IW"), 1);
    const int expected = bRefused ? 1 : 2;
    EXPECT_EQ(m_doc.m_nStationNo, expected);
    EXPECT_EQ(g_nStationId, expected);
    EXPECT_EQ(Said(IDS_ID_NOT_WRITTEN), bRefused);
    // A refused edit stays open on the page; back shows the number in force.
    EXPECT_EQ(m_view->m_panel.m_nPanelEditState, bRefused ? 10 : 0);
    EXPECT_EQ(m_view->m_panel.CellCode(11), 295 + 2);
    if (bRefused)
        Press({kBack});
    EXPECT_EQ(m_view->m_panel.CellCode(11), 295 + expected) << "the page shows the number in force";
}

INSTANTIATE_TEST_SUITE_P(Controller, PanelIdNumber, ::testing::Values(true, false),
                         commtest::NamedCases("Takes", "Refuses"));

TEST_F(PanelLink, AFailedSettingsReadSendsNothing)
{
    OpenMenuLine(6);
    Press({kMinus}); // onto the mode field, written with "SW"
    ASSERT_EQ(m_view->m_panel.m_nLcdCursor, 23);
    m_emu.InjectFault(emu::Fault::Silence, 20, '1', "SR");
    m_emu.ClearLog();
    const std::array<int, 6> before = m_view->m_deviceSettings;
    Press({kSelect, kPlus, kOk});
    EXPECT_GE(Count("SR"), 1);
    EXPECT_EQ(Count("SW"), 0);
    EXPECT_EQ(Count("IW"), 0);
    EXPECT_EQ(Count("XW"), 0);
    EXPECT_TRUE(Said(IDS_SETTINGS_NOT_WRITTEN));
    EXPECT_EQ(m_view->m_deviceSettings, before) << "the project keeps its setting";
    EXPECT_EQ(m_view->m_panel.m_nPanelEditState, 10) << "the edit stays on the page";
}

// A garbled settings read is no basis for a write: nothing is sent, the failure is said and the
// project keeps its setting.
TEST_F(PanelLink, AGarbledSettingsReadSendsNothingAndSaysSo)
{
    OpenMenuLine(6);
    Press({kMinus});
    ASSERT_EQ(m_view->m_panel.m_nLcdCursor, 23);
    const std::array<int, 6> before = m_view->m_deviceSettings;
    m_emu.InjectFault(emu::Fault::Garble, 20, '1', "SR");
    m_emu.ClearLog();
    Press({kSelect, kPlus, kOk});
    EXPECT_EQ(Count("SW"), 0);
    EXPECT_TRUE(Said(IDS_SETTINGS_NOT_WRITTEN));
    EXPECT_EQ(m_view->m_deviceSettings, before);
    EXPECT_EQ(m_view->m_panel.m_nPanelEditState, 10);
}

// A clock write the controller refuses is said, and the edit stays to be confirmed again.
TEST_F(PanelLink, ARefusedClockWriteIsSaidAndKeepsTheEdit)
{
    m_view->m_bOnline = 1;
    g_nClockYear = 25;
    g_nClockMonth = 6;
    g_nClockDay = 20;
    g_nClockWeekday = 5;
    g_nClockHour = 10;
    g_nClockMinute = 15;
    OpenMenuLine(7);
    ASSERT_EQ(m_view->m_panel.m_nLcdMenuPage, 8);
    m_emu.InjectFault(emu::Fault::Refuse, 20, '1', "BW");
    Press({kSelect, kPlus, kOk});
    EXPECT_GE(Count("BW"), 1);
    EXPECT_TRUE(Said(IDS_CLOCK_NOT_WRITTEN));
    EXPECT_EQ(m_view->m_panel.m_nPanelEditState, 10);
    EXPECT_EQ(m_view->m_panel.CellCode(14), 295 + 5) << "the edited year stays on the page";
    EXPECT_EQ(m_view->m_panel.CellCode(13), 295 + 3);
    EXPECT_EQ(g_nClockYear, 25);
    Press({kBack});
    EXPECT_EQ(m_view->m_panel.m_nPanelEditState, 0);
    EXPECT_EQ(m_emu.Clock().year, 24) << "the controller kept its clock";
}

// The page's exchanges run from the event loop: while the controller is silent the window takes
// input, the page shows that it waits, and back ends the wait at once.
TEST_F(PanelLink, BackEndsTheWaitForASilentController)
{
    m_emu.InjectFault(emu::Fault::Silence, 2, '1', "IR");
    CFrontPanel &p = m_view->m_panel;
    p.m_nLcdScreen = 2;
    p.m_nLcdMenuPage = 0;
    p.m_nPanelEditState = 0;
    p.m_nLcdCursor = 6 * lcd::kColumns;
    QElapsedTimer clock;
    clock.start();
    p.RunKey(kOk, 0, {});
    EXPECT_LT(clock.elapsed(), 100) << "the key returns without waiting for the reply";
    EXPECT_EQ(p.m_bPageWaiting, 1);
    p.RunKey(kBack, 0, {});
    EXPECT_EQ(p.m_bPageWaiting, 0);
    EXPECT_EQ(p.m_nLcdMenuPage, 7);
    // The late answers change nothing the page shows.
    ASSERT_TRUE(PumpUntil([this] { return !m_view->Controller().IsBusy(); }, 5000));
    EXPECT_EQ(p.m_bPageWaiting, 0);
}

class PanelRead : public PanelLink, public ::testing::WithParamInterface<int>
{
};

// A program read replaces every block: the panel showing one of them, on the programming page (1)
// or a parameter page (2), goes back to the main menu and draws nothing that is gone.
TEST_P(PanelRead, AReadTakesThePanelBackToTheMainMenu)
{
    const int nPage = GetParam();
    auto timer = std::make_unique<CTimer>();
    timer->m_strName = "B01";
    timer->m_nNumber = 1;
    m_view->m_items.Add(std::move(timer));
    auto output = std::make_unique<COutput>();
    output->m_strName = "Q01";
    m_view->m_items.Add(std::move(output));
    m_view->RebuildOperandUsage();
    CFrontPanel &p = m_view->m_panel;
    OpenMenuLine(nPage - 1);
    ASSERT_EQ(p.m_nLcdMenuPage, nPage);
    ASSERT_NE(p.m_nPanelItem, nullptr);
    ASSERT_GE(m_view->m_items.IndexOf(p.m_nPanelItem), 0);

    m_view->Controller().m_confirm = [](const QString &) { return true; };
    const int ended = m_nEnded;
    m_view->OnReadProgram();
    ASSERT_TRUE(PumpUntil([&] { return m_nEnded > ended && !m_view->m_bUploadPending; }, 20000));
    ASSERT_TRUE(m_bLastOk);
    EXPECT_EQ(p.m_nLcdMenuPage, 0);
    EXPECT_EQ(p.m_nLcdCursor, 0);
    EXPECT_EQ(p.m_nPanelEditState, 0);
    EXPECT_EQ(p.m_nPanelItem, nullptr);
    EXPECT_TRUE(p.m_paramBlocks.empty());
    EXPECT_EQ(p.PrepareLcdWindow(), 0);
    p.FinishLcdCursor();
}

INSTANTIATE_TEST_SUITE_P(Pages, PanelRead, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int> &info) { return "Page" + std::to_string(info.param); });

} // namespace
