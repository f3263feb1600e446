// Online monitoring against the controller emulator on a pseudo-terminal: the polls' turns on a
// line paced like 19200 baud, the commands chosen meanwhile, what follows the controller on the
// screen, and what going online and leaving it do to the project.
#include "CommTestSupport.h"
#include "emulator/ControllerEmulator.h"
#include "support/EditProject.h"

#include "app/ProjectFile.h"
#include "app/QuillPCDoc.h"
#include "app/ViewModes.h"
#include "comm/CommDialogs.h"
#include "comm/Controller.h"
#include "comm/LineExchange.h"
#include "model/Blocks.h"
#include "model/OperandTable.h"
#include "panel/FrontPanel.h"
#include "platform/DialogRunner.h"
#include "platform/ResourceLibrary.h"
#include "platform/Settings.h"
#include "res/resource.h"
#include "sim/SimPanels.h"
#include "sim/ViewTimers.h"
#include "view/QuillPCView.h"

#include <QAbstractButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>

using commtest::PumpUntil;

namespace {

void PumpFor(int nMs)
{
    PumpUntil([] { return false; }, nMs);
}

class OnlineFixture : public commtest::EmulatorViewTest
{
protected:
    void SetUp() override
    {
        // A catalogue of every model index, so that the controller's model can be adopted.
        for (int i = 0; i < 18; ++i) {
            CModelInfo model = MakeTestModel(8, 8);
            model.m_nIndex = i;
            m_doc.m_pModels.push_back(model);
        }
        m_doc.m_nModelCount = 18;
        ASSERT_NO_FATAL_FAILURE(SetUpView());
        m_view->Controller().m_enableOnlineMenus = [](bool) {};
    }
    // Going online with a read asks to save a modified project first: not in these tests.
    bool Confirm(const QString &text) override
    {
        return m_bConfirm && text != platform::LoadResString(IDS_SAVE_CHANGES);
    }
    void TearDown() override
    {
        m_view->KillAllTimers();
        m_view->DestroySimulationPanels();
        EmulatorViewTest::TearDown();
    }
    bool GoOnline()
    {
        m_view->OnOnline();
        return PumpUntil([&] { return m_view->m_bOnline != 0 && !m_view->m_bUploadPending; });
    }
    CItemBase &Add(std::unique_ptr<CItemBase> p, const std::string &name, std::vector<std::string> outs, int nInputs)
    {
        return commtest::AddViewBlock(*m_view, std::move(p), name, outs, nInputs);
    }
    void Wire(const std::string &from, const std::string &to, int nPin)
    {
        commtest::WireViewBlocks(*m_view, from, to, nPin);
    }
    CTimer &BuildProgram() { return commtest::BuildTimerProgram(*m_view); }
    bool WriteProgram()
    {
        const bool bConfirm = m_bConfirm;
        m_bConfirm = true;
        m_view->OnWriteProgram();
        const bool ok = WaitIdle() && m_bLastOk;
        m_bConfirm = bConfirm;
        return ok;
    }
    CItemBase &Item(const std::string &name) { return *m_view->m_items[m_view->m_items.FindByName(name)]; }
    int SaidCount(const QString &text) const
    {
        return static_cast<int>(std::count(m_messages.begin(), m_messages.end(), text));
    }
    // The requests the controller received, by their letters, for failure messages.
    std::string Requests() const
    {
        std::string out;
        for (const emu::LogEntry &e : m_emu.Log())
            out += (e.bFromHost ? " >" : " <") + e.bytes.substr(5, std::min<std::size_t>(e.bytes.size(), 10) - 5);
        return out;
    }
    // Requests the controller received whose bytes from 5 on start with letters.
    int Sent(const std::string &letters) const
    {
        int n = 0;
        for (const emu::LogEntry &e : m_emu.Log())
            n += e.bFromHost && e.bytes.compare(5, letters.size(), letters) == 0 ? 1 : 0;
        return n;
    }

    // The controller's record of block nBlock, from byte 7 on as the "DW" layout has it.
    void StoreRecord(int nIndex, int nBlock, const std::string &from7)
    {
        std::string dw = CProtocol::NewRequest(nIndex, "DW");
        dw.replace(7, from7.size(), from7);
        CProtocol::AppendChecksum(dw, static_cast<int>(dw.size()));
        m_emu.StoreBlock(nBlock, dw);
    }
    // Runs one poll now, as its timer would, and waits until it has ended.
    bool Poll(int nTimer)
    {
        if (!PumpUntil([&] { return !m_view->Controller().IsBusy(); }))
            return false;
        m_view->Controller().OnTimer(nTimer);
        PumpFor(20);
        return PumpUntil([&] { return !m_view->Controller().IsBusy(); });
    }
    bool Counted(int nId) const { return std::count(m_ids.begin(), m_ids.end(), nId) > 0; }

};

} // namespace

// ---- the polls' turns ---------------------------------------------------------------------------

TEST_F(OnlineFixture, EveryPollGetsItsTurnOnALinePacedLike19200Baud)
{
    ASSERT_TRUE(Connect());
    BuildProgram();
    ASSERT_TRUE(WriteProgram());
    m_messages.clear();
    m_emu.SetPacing(true);
    ASSERT_TRUE(GoOnline());
    // The polls start a second after going online.
    ASSERT_TRUE(PumpUntil([&] { return m_view->IsTimerSet(viewtimers::kStatusPoll); }));
    m_emu.ClearLog();
    PumpFor(10000);
    // The I/O poll every 400 ms as the line allows, the values every 800 ms, the status every 4 s.
    EXPECT_GE(Sent("CRI"), 10);
    EXPECT_GE(Sent("BRG"), 6);
    EXPECT_GE(Sent("BRT"), 6);
    EXPECT_GE(Sent("DRB02"), 2);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front().toStdString();
}

TEST_F(OnlineFixture, CommandsStayEnabledWhileAPollHoldsTheLineAndWaitForIt)
{
    ASSERT_TRUE(Connect());
    BuildProgram();
    m_emu.SetPacing(true);
    // Connected: the clock poll holds the line now and then; the program commands do not grey.
    int nBusySamples = 0;
    for (int i = 0; i < 200; ++i) {
        PumpFor(5);
        if (!m_view->Controller().Line().IsBusy())
            continue;
        ++nBusySamples;
        EXPECT_TRUE(m_view->CommandStateOf(ID_ONLINE)->enabled);
        EXPECT_TRUE(m_view->CommandStateOf(ID_PROGRAM_WRITE)->enabled);
        EXPECT_TRUE(m_view->CommandStateOf(ID_PROGRAM_READ)->enabled);
    }
    EXPECT_GT(nBusySamples, 0);

    // Online chosen while the clock poll is on the line waits for it and goes online.
    ASSERT_TRUE(PumpUntil([&] { return m_view->Controller().Line().IsBusy(); }));
    m_view->OnCommand(ID_ONLINE);
    ASSERT_TRUE(PumpUntil([&] { return m_view->m_bOnline != 0; }));
    EXPECT_TRUE(m_emu.Running());
    ASSERT_TRUE(PumpUntil([&] { return m_view->IsTimerSet(viewtimers::kBlockPoll); }));

    // Online: every sample finds the command enabled, and choosing it while the I/O poll holds
    // the line leaves online mode and stops the controller.
    nBusySamples = 0;
    for (int i = 0; i < 200; ++i) {
        PumpFor(5);
        if (!m_view->Controller().Line().IsBusy())
            continue;
        ++nBusySamples;
        EXPECT_TRUE(m_view->CommandStateOf(ID_ONLINE)->enabled);
    }
    EXPECT_GT(nBusySamples, 0);
    ASSERT_TRUE(PumpUntil([&] { return m_view->Controller().Line().IsBusy(); }));
    m_view->OnCommand(ID_ONLINE);
    EXPECT_FALSE(m_view->m_bOnline);
    EXPECT_TRUE(PumpUntil([&] { return !m_emu.Running(); }));
}

// ---- the screen follows the controller ----------------------------------------------------------

TEST_F(OnlineFixture, IoPanelWiresAndThePwmStepFollowTheController)
{
    // A controller with PWM blocks: the project takes its model.
    m_emu.SetModelCode(4);
    ASSERT_TRUE(Connect());
    BuildProgram();
    auto &pwm = dynamic_cast<CPWM &>(Add(std::make_unique<CPWM>(), "P01", {"0"}, 4));
    ASSERT_TRUE(GoOnline());
    m_emu.SetIo('I', 1, 1);
    m_emu.SetIo('Q', 1, 1);
    m_emu.SetIo('B', 1, 1);
    m_emu.SetLive('P', 1, 3);
    CIOSimDlg *io = m_view->m_pIOSimDlg.get();
    ASSERT_NE(io, nullptr);
    // The wires carry their sources' states: I01 and High into the AND, the AND into Q01.
    const auto wiresOn = [this] {
        for (const CWire &wire : m_view->m_wires) {
            if ((wire.m_strFrom == "I01" || wire.m_strFrom == "B01" || wire.m_strFrom == "High01") &&
                wire.m_bHighlight != 1)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(PumpUntil([&] {
        return io->ShownState(IDC_IOSIM_I_FIRST) == 1 && io->ShownState(IDC_IOSIM_Q_FIRST) == 1 && wiresOn();
    }));
    // Step 3 runs: the block shows its 0-based step.
    EXPECT_TRUE(PumpUntil([&] { return pwm.m_nMode == 2; }));
    m_emu.SetIo('I', 1, 0);
    EXPECT_TRUE(PumpUntil([&] { return io->ShownState(IDC_IOSIM_I_FIRST) == 0; }));
}

TEST_F(OnlineFixture, MarkerTheControllerRefusedGoesBackOffOnTheIoPanel)
{
    ASSERT_TRUE(Connect());
    BuildProgram();
    Add(std::make_unique<CMarker>(), "M03", {"0"}, 1);
    ASSERT_TRUE(GoOnline());
    CIOSimDlg *io = m_view->m_pIOSimDlg.get();
    ASSERT_NE(io, nullptr);
    // Refused on every attempt.
    m_emu.InjectFault(emu::Fault::Refuse, 3, '4', "CW");
    auto *button = qobject_cast<QAbstractButton *>(io->Control(IDC_IOSIM_M_FIRST + 2));
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_TRUE(PumpUntil([&] { return !m_messages.empty(); })) << Requests();
    EXPECT_EQ(m_emu.Io('M', 3), 0);
    EXPECT_TRUE(PumpUntil([&] { return io->ShownState(IDC_IOSIM_M_FIRST + 2) == 0; }));
    EXPECT_EQ(m_view->m_sim.m_ioM[2], 0);
    EXPECT_EQ(Item("M03").m_nState, 0);
}

// ---- going online and leaving it ----------------------------------------------------------------

TEST_F(OnlineFixture, FailedOrCancelledReadWhileGoingOnlineLeavesOnline)
{
    struct Case
    {
        const char *what;
        bool bCancel;
    };
    for (const Case &c : {Case{"refused", false}, Case{"cancelled", true}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Connect());
        ASSERT_FALSE(m_view->m_bOnline);
        if (m_view->m_items.GetCount() == 0)
            BuildProgram();
        const int nBefore = m_view->m_items.GetCount();
        m_messages.clear();
        m_emu.ClearLog();
        m_bConfirm = true; // read the program first
        if (c.bCancel)
            m_emu.SetPacing(true);
        else
            m_emu.InjectFault(emu::Fault::Refuse, 3, '5', "DR");
        m_view->OnOnline();
        if (c.bCancel) {
            ASSERT_TRUE(PumpUntil([&] { return m_view->m_bUploadPending && Sent("DRB") > 2; }));
            m_view->Controller().CancelTransfer();
        }
        ASSERT_TRUE(PumpUntil([&] { return !m_messages.empty(); })) << Requests();
        ASSERT_TRUE(WaitIdle());
        EXPECT_FALSE(m_view->m_bOnline);
        EXPECT_FALSE(m_view->IsTimerSet(viewtimers::kBlockPoll));
        EXPECT_FALSE(m_view->IsTimerSet(viewtimers::kGoOnline));
        EXPECT_EQ(m_view->m_pIOSimDlg, nullptr);
        EXPECT_EQ(m_view->m_items.GetCount(), nBefore);
        EXPECT_EQ(Item("B02").m_bShowCurrent, 0);
        EXPECT_TRUE(m_view->IsTimerSet(TIMER_CONNECTION));
        m_emu.SetPacing(false);
        m_view->Controller().Disconnect();
        m_emu.SetRunning(false);
    }
}

// Online the blocks show the controller's values as the run's, apart from their own: the current
// values a timer, a counter and a comparator were given in their dialogs are there, and shown again,
// once online mode has ended, with or without a stop of the controller. None of it is an edit.
TEST_F(OnlineFixture, LeavingOnlineShowsTheBlocksOwnValuesAgain)
{
    ASSERT_TRUE(Connect());
    CTimer &t = BuildProgram();
    auto &cnt = dynamic_cast<CCounter &>(Add(std::make_unique<CCounter>(), "B03", {"0"}, 3));
    cnt.m_nNumber = 1;
    auto &cmp = dynamic_cast<CAnalogCompare &>(Add(std::make_unique<CAnalogCompare>(), "B04", {"0"}, 4));
    cmp.m_nNumber = 1;
    Add(std::make_unique<CAinput>(), "Ai01", {"0"}, 0);
    Wire("Ai01", "B04", 2);
    m_view->RebuildOperandUsage();
    t.m_fCurrent1 = 4.0f;
    cnt.m_nCurrent = 17;
    cmp.m_fValue1 = 1.5f;
    cmp.m_fValue2 = 3.5f;
    const std::vector<std::string> own = {t.Caption(), cnt.Caption(), cmp.Caption()};
    m_view->PushUndoState();
    m_doc.SetModifiedFlag(false);
    const std::size_t steps = m_view->m_undoItems.m_snapshots.size();
    for (const bool bStop : {false, true}) {
        SCOPED_TRACE(bStop ? "Online again" : "Leave Online");
        ASSERT_TRUE(GoOnline());
        m_emu.SetLive('T', 2, 123);
        m_emu.SetLive('C', 1, 42);
        m_emu.SetLive('A', 1, 250);
        ASSERT_TRUE(PumpUntil([&] {
            return t.ShownCurrent1() > 12.0f && cnt.ShownCurrent() == 42 && cmp.ShownValue1() > 2.0f;
        }));
        EXPECT_NEAR(t.ShownCurrent1(), 12.3f, 1e-4);
        EXPECT_FLOAT_EQ(cmp.ShownValue1(), 2.5f);
        EXPECT_FLOAT_EQ(cmp.ShownValue2(), 3.5f) << "an input fed by no block shows the block's own";
        EXPECT_NE(t.Caption(), own[0]);
        EXPECT_NE(cnt.Caption(), own[1]);
        EXPECT_NE(cmp.Caption(), own[2]);
        EXPECT_FLOAT_EQ(t.m_fCurrent1, 4.0f);
        EXPECT_EQ(cnt.m_nCurrent, 17);
        EXPECT_FLOAT_EQ(cmp.m_fValue1, 1.5f);
        cnt.m_fCurFixedTime = 1.5f;
        m_view->OnCommand(bStop ? ID_ONLINE : ID_ONLINE_LEAVE);
        // The stop request waits for the poll on the line; the values go once it is answered.
        ASSERT_TRUE(PumpUntil([&] { return !m_view->m_bOnline && !(bStop && m_emu.Running()); }));
        PumpFor(200);
        EXPECT_EQ(t.Caption(), own[0]);
        EXPECT_EQ(cnt.Caption(), own[1]);
        EXPECT_EQ(cmp.Caption(), own[2]);
        EXPECT_FLOAT_EQ(t.ShownCurrent1(), 4.0f);
        EXPECT_EQ(cnt.ShownCurrent(), 17);
        EXPECT_FLOAT_EQ(cmp.ShownValue1(), 1.5f);
        EXPECT_FLOAT_EQ(cmp.ShownValue2(), 3.5f);
        EXPECT_EQ(cnt.m_fCurFixedTime, 0.0f);
        for (const CWire &wire : m_view->m_wires)
            EXPECT_EQ(wire.m_bHighlight, 0);
        EXPECT_FALSE(m_doc.IsModified());
        EXPECT_EQ(m_view->m_undoItems.m_snapshots.size(), steps);
        m_emu.SetRunning(false);
    }
}

TEST_F(OnlineFixture, ClosingAnOnlineProjectLetsThePollFinishWhileItAsks)
{
    ASSERT_TRUE(Connect());
    BuildProgram();
    m_emu.SetPacing(true);
    ASSERT_TRUE(GoOnline());
    ASSERT_TRUE(PumpUntil([&] { return m_view->IsTimerSet(viewtimers::kBlockPoll); }));
    ASSERT_TRUE(PumpUntil([&] { return m_view->Controller().IsBusy(); }));
    bool bPollsStopped = false;
    bool bPollFinished = false;
    {
        platform::ScopedDialogScript script;
        script.Then([&](QDialog &) {
            bPollsStopped = !m_view->IsTimerSet(viewtimers::kConnection) &&
                            !m_view->IsTimerSet(viewtimers::kBlockPoll) &&
                            !m_view->IsTimerSet(viewtimers::kStatusPoll);
            // The question's event loop serves the line: the poll ends and no other starts.
            bPollFinished = PumpUntil([&] { return !m_view->Controller().IsBusy(); }, 3000);
            PumpFor(1000);
            bPollFinished = bPollFinished && !m_view->Controller().IsBusy();
        });
        script.Reject();
        EXPECT_EQ(app::ConfirmLeavingActiveMode(*m_view, {}), app::LeaveMode::Kept);
    }
    EXPECT_TRUE(bPollsStopped);
    EXPECT_TRUE(bPollFinished);
    // Kept online: the polls run again.
    EXPECT_TRUE(m_view->m_bOnline);
    EXPECT_TRUE(m_view->IsTimerSet(viewtimers::kConnection));
    EXPECT_TRUE(m_view->IsTimerSet(viewtimers::kBlockPoll));
    EXPECT_TRUE(m_view->IsTimerSet(viewtimers::kStatusPoll));
}

// ---- the status poll takes only what the program read would take --------------------------------

TEST_F(OnlineFixture, StatusPollKeepsABlockTheControllerHoldsOtherwiseAndSaysItOnce)
{
    ASSERT_TRUE(Connect());
    CTimer &t = BuildProgram();
    ASSERT_TRUE(WriteProgram());
    // The project's timer now counts in seconds; the controller's in tenths.
    t.m_nTimeBase1 = 2;
    t.m_fPreset1 = 7.0f;
    // A clock switch whose record holds 30 February, one with a date of 2007.
    // Clock switches on dates: the controller's record of one holds month 13, of the other the
    // dates of 2007 and 2008.
    const auto storeClock = [this](int nBlock, const std::string &from7) {
        std::string dw = CProtocol::NewRequest(comm::CMD_DW_RTC, "DW");
        dw.replace(7, from7.size(), from7);
        CProtocol::AppendChecksum(dw, static_cast<int>(dw.size()));
        m_emu.StoreBlock(nBlock, dw);
    };
    auto &bad = dynamic_cast<CRTC &>(Add(std::make_unique<CRTC>(), "B05", {"0"}, 1));
    bad.m_nMode = 2;
    bad.m_nNumber = 1;
    storeClock(5, "B051R301 00070813010301");
    auto &good = dynamic_cast<CRTC &>(Add(std::make_unique<CRTC>(), "B06", {"0"}, 1));
    good.m_nMode = 2;
    good.m_nNumber = 2;
    storeClock(6, "B061R302 00070803150430");
    ASSERT_TRUE(GoOnline());
    m_view->KillAllTimers(); // the polls run when the test says so
    ASSERT_TRUE(PumpUntil([&] { return !m_view->Controller().IsBusy(); }));
    for (int n = 0; n < 2; ++n) {
        m_view->Controller().OnTimer(viewtimers::kStatusPoll);
        PumpFor(50);
        ASSERT_TRUE(PumpUntil([&] { return !m_view->Controller().IsBusy(); }));
    }
    EXPECT_FLOAT_EQ(t.m_fPreset1, 7.0f);
    EXPECT_EQ(SaidCount(platform::LoadResString(IDS_STATUS_BLOCK_DIFFERS).arg(QStringLiteral("B02"))), 1);
    EXPECT_EQ(bad.m_nOnMonth, 1);
    EXPECT_EQ(bad.m_nOnDay, 1);
    const int nNotTaken = static_cast<int>(std::count_if(m_messages.begin(), m_messages.end(), [](const QString &m) {
        return m.startsWith(platform::LoadResString(IDS_RECORD_NOT_TAKEN).section(QLatin1Char('%'), 0, 0));
    }));
    EXPECT_EQ(nNotTaken, 1);
    // The good one is taken as the program read takes it: the year without its leading zero.
    EXPECT_EQ(good.m_strOnYear, "7");
    EXPECT_EQ(good.m_strOffYear, "8");
    EXPECT_EQ(good.m_nOnMonth, 3);
    EXPECT_EQ(good.m_nOnDay, 15);
    EXPECT_EQ(good.m_nOffMonth, 4);
    EXPECT_EQ(good.m_nOffDay, 30);
}

// The status poll takes the controller's parameters into the project where they differ from its
// own: a change like any other, one undo step for the poll and the modified mark, so that after
// leaving online undo and redo go between the project's value and the controller's. A poll that
// finds nothing new is no step, and a preset a block feeds is that block's live value: the timer
// keeps its own.
TEST_F(OnlineFixture, ParametersTakenFromTheControllerAreOneUndoStep)
{
    ASSERT_TRUE(Connect());
    BuildProgram();
    ASSERT_TRUE(WriteProgram()); // the controller's timer runs 3.5 s
    auto &fed = dynamic_cast<CTimer &>(Add(std::make_unique<CTimer>(), "B03", {"0", "1"}, 2));
    fed.m_nNumber = 3;
    fed.m_fPreset1 = 1.0f;
    Add(std::make_unique<CAinput>(), "Ai01", {"0"}, 0);
    Wire("Ai01", "B03", 2);
    m_view->RebuildOperandUsage();
    const auto preset = [this] { return dynamic_cast<CTimer &>(Item("B02")).m_fPreset1; };
    dynamic_cast<CTimer &>(Item("B02")).m_fPreset1 = 4.0f; // the user's edit, saved
    m_view->PushUndoState();
    m_doc.SetModifiedFlag(false);
    const std::size_t steps = m_view->m_undoItems.m_snapshots.size();

    ASSERT_TRUE(GoOnline());
    m_view->KillAllTimers(); // the polls run when the test says so
    m_emu.SetLive('A', 1, 250);
    ASSERT_TRUE(Poll(viewtimers::kBlockPoll));
    ASSERT_TRUE(Poll(viewtimers::kStatusPoll));
    EXPECT_FLOAT_EQ(preset(), 3.5f);
    EXPECT_FLOAT_EQ(fed.m_fPreset1, 1.0f);
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_EQ(m_view->m_undoItems.m_snapshots.size(), steps + 1);
    ASSERT_TRUE(Poll(viewtimers::kStatusPoll));
    EXPECT_EQ(m_view->m_undoItems.m_snapshots.size(), steps + 1) << "nothing new";

    m_view->OnCommand(ID_ONLINE_LEAVE);
    ASSERT_TRUE(PumpUntil([&] { return !m_view->m_bOnline; }));
    ASSERT_TRUE(WaitIdle());
    m_view->OnCommand(ID_EDIT_UNDO);
    EXPECT_FLOAT_EQ(preset(), 4.0f);
    m_view->OnCommand(ID_EDIT_REDO);
    EXPECT_FLOAT_EQ(preset(), 3.5f);
    EXPECT_FALSE(m_view->CanRedo()) << "the history ends with the project as it is";
    m_view->DestroySimulationPanels();
}

// ---- the controller's model ----------------------------------------------------------------------

TEST_F(OnlineFixture, AdoptedModelIsTheProjectsWholeModelOnlineAndAfterSaving)
{
    // Code 4 fits the project's model (index 0) and is model index 3, which has PWM blocks.
    m_emu.SetModelCode(4);
    ASSERT_TRUE(Connect());
    EXPECT_EQ(m_doc.m_nModel, 3);
    EXPECT_EQ(m_doc.m_nModelFlags, CQuillPCView::GetModelFlags(3));
    EXPECT_EQ(m_view->m_nDeviceModel, 3);
    BuildProgram();
    ASSERT_TRUE(GoOnline());
    m_emu.ClearLog();
    ASSERT_TRUE(PumpUntil([&] { return Sent("CRP") > 0 && Sent("BRP") > 0; }));

    // Saved and opened again, the project is the controller's model.
    const QByteArray saved = m_doc.Serialize();
    const projectfile::LoadResult opened = projectfile::ReadProject(saved, m_doc.m_pModels);
    ASSERT_NE(opened.project, nullptr) << projectfile::LoadErrorText(opened).toStdString();
    EXPECT_EQ(opened.project->header.nModel, 3);
}

TEST_F(OnlineFixture, ProgramReadMakesTheProjectTheControllersModel)
{
    m_emu.SetModelCode(4);
    ASSERT_TRUE(Connect());
    BuildProgram();
    ASSERT_TRUE(WriteProgram());
    for (const bool bOnline : {false, true}) {
        SCOPED_TRACE(bOnline ? "online with the read" : "read command");
        // The project was given another model meanwhile.
        m_doc.SetModel(0, 1);
        m_view->RebuildOperandUsage();
        if (bOnline) {
            m_bConfirm = true;
            m_view->OnOnline();
        } else {
            m_view->OnReadProgram();
        }
        ASSERT_TRUE(PumpUntil([&] { return m_view->m_bUploadPending != 0; }));
        ASSERT_TRUE(WaitIdle());
        ASSERT_TRUE(m_bLastOk);
        EXPECT_EQ(m_doc.m_nModel, 3);
        EXPECT_EQ(m_doc.m_nModelFlags, CQuillPCView::GetModelFlags(3));
        EXPECT_EQ(m_view->m_items.FindByName("B02") >= 0, true);
    }
}

// ---- the progress window names each pass ----------------------------------------------------------

TEST_F(OnlineFixture, ProgressWindowNamesTheOperandKindOfEachWritePass)
{
    ASSERT_TRUE(Connect());
    BuildProgram();
    Add(std::make_unique<CMarker>(), "M01", {"0"}, 1);
    Add(std::make_unique<CNMarker>(), "N01", {"0"}, 1);
    Wire("B01", "M01", 1);
    Wire("B01", "N01", 1);
    m_view->RebuildOperandUsage();
    CProgressDlg *progress = m_view->Controller().ProgressDialog();
    // The text is looked at on every turn of the event loop: each record waits for its reply.
    std::vector<QString> texts;
    QTimer sampler;
    sampler.setInterval(0);
    QObject::connect(&sampler, &QTimer::timeout, [&texts, progress] {
        const QString text = progress->Text();
        if (texts.empty() || texts.back() != text)
            texts.push_back(text);
    });
    sampler.start();
    ASSERT_TRUE(WriteProgram());
    sampler.stop();
    for (const int id : {IDS_DOWNLOAD_Q, IDS_DOWNLOAD_M, IDS_DOWNLOAD_N}) {
        const QString text = platform::LoadResString(id);
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << id;
    }
}

TEST_F(OnlineFixture, ConnectEndsAnEditOpenOnTheFrontPanel)
{
    CTimer &t = BuildProgram();
    m_view->OnPanelView();
    ASSERT_TRUE(m_view->m_bPanelMode);
    CFrontPanel &panel = m_view->m_panel;
    panel.m_nLcdScreen = 2;
    panel.m_nLcdMenuPage = 2;
    panel.m_nPanelItem = &t;
    panel.BuildParamScreen(&t, -1, -1);
    panel.m_nPanelEditState = 1;
    {
        platform::ScopedDialogScript script;
        script.Reject();
        m_view->OnConnect();
    }
    EXPECT_EQ(panel.m_nPanelEditState, 0);
    panel.m_nPanelItem = nullptr;
}

// The status poll takes a record only when it holds the project's block: a counter or comparator
// the controller holds in another mode keeps the project's values, and that is said once.
TEST_F(OnlineFixture, StatusPollKeepsBlocksTheControllerHoldsInAnotherMode)
{
    ASSERT_TRUE(Connect());
    BuildProgram();
    auto &counter = dynamic_cast<CCounter &>(Add(std::make_unique<CCounter>(), "B03", {"0"}, 5));
    counter.m_nNumber = 1;
    counter.m_nPreset = 10;
    auto &compare = dynamic_cast<CAnalogCompare &>(Add(std::make_unique<CAnalogCompare>(), "B04", {"0"}, 4));
    compare.m_nNumber = 1;
    compare.m_fRef = 1.5f;
    // The controller's counter counts up and down (mode 3) to 55; its comparator is a band (mode 4)
    // at 9.99.
    StoreRecord(comm::CMD_DW_COUNTER, 3, "B031C301" + std::string(9, ' ') + "000055");
    StoreRecord(comm::CMD_DW_COMPARE, 4, "B041G401" + std::string(9, ' ') + "0999");
    ASSERT_TRUE(GoOnline());
    m_view->KillAllTimers(); // the polls run when the test says so
    m_messages.clear();
    m_ids.clear();
    for (int n = 0; n < 2; ++n)
        ASSERT_TRUE(Poll(viewtimers::kStatusPoll));
    EXPECT_EQ(Sent("DRB03"), 2) << Requests();
    EXPECT_EQ(counter.m_nPreset, 10);
    EXPECT_FLOAT_EQ(compare.m_fRef, 1.5f);
    EXPECT_EQ(m_ids, (std::vector<int>{IDS_STATUS_BLOCK_DIFFERS, IDS_STATUS_BLOCK_DIFFERS}));
    EXPECT_EQ(SaidCount(platform::LoadResString(IDS_STATUS_BLOCK_DIFFERS).arg(QStringLiteral("B03"))), 1);
    EXPECT_EQ(SaidCount(platform::LoadResString(IDS_STATUS_BLOCK_DIFFERS).arg(QStringLiteral("B04"))), 1);

    // Held in the project's own mode, the controller's values are taken.
    StoreRecord(comm::CMD_DW_COUNTER, 3, "B031C101" + std::string(9, ' ') + "000055");
    StoreRecord(comm::CMD_DW_COMPARE, 4, "B041G101" + std::string(9, ' ') + "0999");
    ASSERT_TRUE(Poll(viewtimers::kStatusPoll));
    EXPECT_EQ(counter.m_nPreset, 55);
    EXPECT_FLOAT_EQ(compare.m_fRef, 9.99f);
    m_view->DestroySimulationPanels();
}

// Online, a junction carries its source's state to the wire it feeds, and a link block in use
// copies the controller's points into the link table.
TEST_F(OnlineFixture, JunctionsAndLinkBlocksFollowTheController)
{
    m_emu.SetModelCode(48); // a unit with link blocks
    ASSERT_TRUE(Connect());
    ASSERT_NE(CQuillPCView::GetModelFlags(m_doc.m_nModel) & 32, 0);
    BuildProgram();
    int nCut = -1;
    for (int i = 0; i < m_view->m_wires.GetCount(); ++i) {
        if (m_view->m_wires[i].m_strFrom == "B01" && m_view->m_wires[i].m_strTo == "Q01")
            nCut = i;
    }
    ASSERT_GE(nCut, 0);
    ASSERT_TRUE(m_view->InsertSplitPoint(nCut));
    ASSERT_GE(m_view->m_items.FindByName("101"), 0);
    auto &link = dynamic_cast<CLink &>(Add(std::make_unique<CLink>(), "L01", {}, 1));
    link.m_nParam1 = 0; // inputs I
    link.m_nParam2 = 1;
    link.m_nParam3 = 4;
    Wire("B01", "L01", 1);
    m_view->RebuildOperandUsage();
    m_view->UpdateLinkAddresses();
    ASSERT_TRUE(GoOnline());
    m_view->KillAllTimers();
    const auto fed = [this]() -> const CWire * {
        for (const CWire &wire : m_view->m_wires) {
            if (wire.m_strFrom == "102" && wire.m_strTo == "Q01")
                return &wire;
        }
        return nullptr;
    };
    ASSERT_NE(fed(), nullptr);
    for (const int on : {1, 0}) {
        SCOPED_TRACE(on ? "on" : "off");
        m_emu.SetIo('I', 1, on);
        m_emu.SetIo('B', 1, on);
        m_emu.SetIo('Q', 1, on);
        m_emu.SetIo('L', 1, 1);
        ASSERT_TRUE(Poll(viewtimers::kConnection));
        EXPECT_EQ(Item("101").m_nState, on);
        EXPECT_EQ(Item("102").m_nState, on);
        EXPECT_EQ(fed()->m_bHighlight, on);
        EXPECT_EQ(Item("L01").m_nState, 1);
        EXPECT_EQ(m_view->m_sim.m_pToggleTable->Value(link.m_nAddress), on);
    }
    EXPECT_TRUE(m_ids.empty());
    m_view->DestroySimulationPanels();
}

// The value poll reads the eight analog inputs in one request: each input block shows its own, and
// a comparator the value its input carries. The blocks' own values, which the project stores, stay:
// they are shown again once online mode has ended.
TEST_F(OnlineFixture, AnalogInputsShowTheControllersValuesAndKeepTheirOwn)
{
    ASSERT_TRUE(Connect());
    BuildProgram();
    auto &ai = dynamic_cast<CAinput &>(Add(std::make_unique<CAinput>(), "Ai02", {"0"}, 0));
    auto &ai8 = dynamic_cast<CAinput &>(Add(std::make_unique<CAinput>(), "Ai08", {"0"}, 0));
    auto &compare = dynamic_cast<CAnalogCompare &>(Add(std::make_unique<CAnalogCompare>(), "B03", {"0"}, 4));
    compare.m_nNumber = 1;
    Wire("Ai02", "B03", 2);
    m_view->RebuildOperandUsage();
    ai.m_fValue = 1.25f;
    ai8.m_fValue = 0.5f;
    const std::string ownCaption = ai.Caption();
    m_doc.SetModifiedFlag(false);
    ASSERT_TRUE(GoOnline());
    m_view->KillAllTimers();
    for (int k = 1; k <= 8; ++k)
        m_emu.SetLive('A', k, 100 * k + k);
    ASSERT_TRUE(Poll(viewtimers::kBlockPoll));
    for (std::size_t k = 0; k < 8; ++k)
        EXPECT_FLOAT_EQ(m_view->m_sim.m_fAnalogIn[k], static_cast<float>(101 * (k + 1)) / 100.0f) << k;
    EXPECT_FLOAT_EQ(ai.ShownValue(), 2.02f);
    EXPECT_FLOAT_EQ(ai8.ShownValue(), 8.08f);
    EXPECT_NE(ai.Caption(), ownCaption);
    EXPECT_FLOAT_EQ(compare.ShownValue1(), 2.02f);
    EXPECT_FLOAT_EQ(compare.m_fValue1, 0.0f);
    EXPECT_FLOAT_EQ(ai.m_fValue, 1.25f);
    EXPECT_FLOAT_EQ(ai8.m_fValue, 0.5f);
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_TRUE(m_ids.empty());

    m_view->OnCommand(ID_ONLINE_LEAVE);
    ASSERT_TRUE(PumpUntil([&] { return !m_view->m_bOnline; }));
    ASSERT_TRUE(WaitIdle());
    EXPECT_FLOAT_EQ(ai.ShownValue(), 1.25f);
    EXPECT_EQ(ai.Caption(), ownCaption);
    EXPECT_FLOAT_EQ(ai8.m_fValue, 0.5f);
    EXPECT_FALSE(m_doc.IsModified());
    // A block placed now takes no value of the controller's for its own.
    EXPECT_EQ(m_view->m_sim.m_fAnalogIn, (std::array<float, 8>{}));
    m_view->DestroySimulationPanels();
}

// Online a clock read is tried once, and a lost reply is passed over without a word: the same tick
// reads the I/O on. Only a controller that is gone is said to be.
TEST_F(OnlineFixture, ALostClockReplyIsPassedOverAndOnlyAControllerThatIsGoneIsSaid)
{
    ASSERT_TRUE(Connect());
    BuildProgram();
    ASSERT_TRUE(GoOnline());
    m_view->KillAllTimers();
    m_ids.clear();
    m_emu.InjectFault(emu::Fault::Silence, 1, '1', "BRR");
    m_emu.SetIo('I', 1, 1);
    ASSERT_TRUE(Poll(viewtimers::kConnection));
    EXPECT_EQ(m_emu.PendingFaults(), 0);
    EXPECT_EQ(m_view->m_sim.m_ioI[0], 1);
    EXPECT_EQ(Item("I01").m_nState, 1);
    // And after the next tick, which reads the clock again.
    ASSERT_TRUE(Poll(viewtimers::kConnection));
    EXPECT_TRUE(m_ids.empty());
    EXPECT_TRUE(m_view->m_bOnline);

    // Nothing answers any more: the tick's next read looks for the controller and says it is gone.
    m_emu.InjectFault(emu::Fault::Silence, 1000);
    ASSERT_TRUE(Poll(viewtimers::kConnection));
    EXPECT_EQ(m_ids, (std::vector<int>{IDS_CONTROLLER_NOT_FOUND}));
    EXPECT_FALSE(m_view->m_bOnline);
    EXPECT_FALSE(m_view->m_bPortOpen);
}

// The block states and the I/O image change only once every area of the tick has been read: a
// tick that fails at one area leaves the picture of the last.
TEST_F(OnlineFixture, TheIoImageChangesOnlyWhenEveryAreaOfTheTickWasRead)
{
    ASSERT_TRUE(Connect());
    BuildProgram();
    ASSERT_TRUE(GoOnline());
    m_view->KillAllTimers();
    m_ids.clear();
    m_emu.SetIo('I', 1, 1);
    m_emu.SetIo('X', 1, 1);
    m_emu.SetIo('B', 1, 1);
    m_emu.SetIo('Q', 1, 1);
    m_emu.InjectFault(emu::Fault::Refuse, 3, '4', "CRY");
    ASSERT_TRUE(Poll(viewtimers::kConnection));
    EXPECT_EQ(m_emu.PendingFaults(), 0);
    EXPECT_EQ(m_ids, (std::vector<int>{IDS_CTRL_ERROR_4}));
    EXPECT_EQ(m_view->m_sim.m_ioI[0], 0);
    EXPECT_EQ(m_view->m_sim.m_ioX[0], 0);
    EXPECT_EQ(m_view->m_sim.m_ioQ[0], 0);
    EXPECT_EQ(Item("I01").m_nState, 0);
    EXPECT_EQ(Item("B01").m_nState, 0);
    EXPECT_EQ(Item("Q01").m_nState, 0);
    // The next tick reads every area and shows them together.
    ASSERT_TRUE(Poll(viewtimers::kConnection));
    EXPECT_EQ(m_view->m_sim.m_ioI[0], 1);
    EXPECT_EQ(m_view->m_sim.m_ioX[0], 1);
    EXPECT_EQ(Item("I01").m_nState, 1);
    EXPECT_EQ(Item("B01").m_nState, 1);
    EXPECT_EQ(Item("Q01").m_nState, 1);
    m_view->DestroySimulationPanels();
}
