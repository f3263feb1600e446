// The tour of the controller commands as a user takes it: the real application and main frame,
// the menus' actions triggered, every dialog running its own event loop and answered as it comes
// up, and the controller emulator on a pseudo-terminal at the other end of the serial port.
#include "FrameTour.h"
#include "CommTestSupport.h"
#include "emulator/ControllerEmulator.h"

#include "app/AppGlobals.h"
#include "app/AppResources.h"
#include "app/ChildFrame.h"
#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "app/MessageDlg.h"
#include "app/ModelSelectDlg.h"
#include "app/ProjectClose.h"
#include "app/QuillPCApp.h"
#include "app/QuillPCDoc.h"
#include "app/SessionEnd.h"
#include "comm/CommDialogs.h"
#include "comm/Controller.h"
#include "comm/DeviceDialogs.h"
#include "comm/Protocol.h"
#include "comm/SerialPort.h"
#include "model/Blocks.h"
#include "panel/LcdCodes.h"
#include "platform/DialogRunner.h"
#include "platform/ResourceLibrary.h"
#include "platform/Settings.h"
#include "res/resource.h"
#include "sim/SimPanels.h"
#include "sim/ViewTimers.h"
#include "view/QuillPCView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using commtest::PumpUntil;
using namespace frametour;

// The tour, on a clean line and on a line whose faults clear: before each step the line drops,
// garbles, truncates, delays or answers late a few replies, and every command must still end as
// it does on a clean line, without a message about the line.
class FrameTourOnLine : public FrameTour, public ::testing::WithParamInterface<bool>
{
protected:
    void LineFaults()
    {
        if (!GetParam())
            return;
        using emu::Fault;
        switch (m_nStep++ % 5) {
        case 0: m_emu.InjectFault(Fault::Silence, 2); break;
        case 1:
            m_emu.InjectFault(Fault::Garble);
            m_emu.InjectFault(Fault::BadChecksum);
            break;
        case 2:
            m_emu.InjectFault(Fault::Truncate);
            m_emu.InjectFault(Fault::Gap);
            break;
        case 3: m_emu.InjectFault(Fault::Slow); break;
        default: m_emu.InjectLateReply(std::chrono::milliseconds(800)); break;
        }
    }
    int m_nStep = 0;
};

INSTANTIATE_TEST_SUITE_P(Line, FrameTourOnLine, ::testing::Values(false, true),
                         commtest::NamedCases("Clean", "FaultsThatClear"));

TEST_P(FrameTourOnLine, ControllerCommandsFromTheMenus)
{
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    DrawProgram(*view);
    EXPECT_FALSE(Enabled(ID_PROGRAM_WRITE)) << "nothing to write to without a connection";

    // Connect.
    LineFaults();
    AnswerPortDialog();
    ASSERT_TRUE(ClickWhenEnabled(ID_CONNECT));
    ASSERT_TRUE(PumpUntil([&] { return view->m_bPortOpen != 0; }));
    ASSERT_TRUE(Idle(*view));
    ExpectNothingUnexpected();
    EXPECT_EQ(Frame().PaneText(3).trimmed(), platform::LoadResString(IDS_CONNECTED).trimmed());

    // Write the program.
    LineFaults();
    m_answers->ExpectMessage(IDS_CONFIRM_WRITE, true);
    m_answers->ExpectMessage(IDS_PROGRAM_WRITTEN, true);
    ASSERT_TRUE(ClickWhenEnabled(ID_PROGRAM_WRITE));
    ASSERT_TRUE(PumpUntil([&] { return m_answers->SaidString(IDS_PROGRAM_WRITTEN); }))
        << m_answers->Messages().join(" | ").toStdString();
    ASSERT_TRUE(Idle(*view));
    EXPECT_EQ(m_emu.Operands().count("Q01"), 1u);
    EXPECT_EQ(m_emu.Operands().count("Q02"), 1u);
    EXPECT_EQ(m_emu.Blocks().size(), 1u);
    ExpectNothingUnexpected();

    // Run: online, keeping the diagram.
    LineFaults();
    m_answers->ExpectMessage(IDS_ONLINE_READ_FIRST, false);
    ASSERT_TRUE(ClickWhenEnabled(ID_RUN));
    ASSERT_TRUE(PumpUntil([&] { return view->m_bOnline != 0; }));
    EXPECT_TRUE(m_emu.Running());
    EXPECT_FALSE(Enabled(ID_PROGRAM_WRITE));
    EXPECT_FALSE(Enabled(ID_FILE_OPEN));
    Frame().Commands().UpdateAll();
    EXPECT_TRUE(Frame().Commands().Action(ID_ONLINE).isChecked());
    // The I/O panel switches a marker on the controller.
    LineFaults();
    ASSERT_TRUE(view->m_pIOSimDlg && view->m_pIOSimDlg->isVisible());
    auto *marker = qobject_cast<QAbstractButton *>(view->m_pIOSimDlg->Control(IDC_IOSIM_M_FIRST));
    ASSERT_NE(marker, nullptr);
    marker->click();
    ASSERT_TRUE(PumpUntil([&] { return m_emu.Io('M', 1) == 1; }));
    m_emu.SetIo('Q', 1, 1);
    ASSERT_TRUE(PumpUntil([&] { return view->m_sim.m_ioQ[0] == 1; })) << "live states follow the controller";
    ExpectNothingUnexpected();

    // Online again stops the controller; then online and leave it running.
    LineFaults();
    ASSERT_TRUE(ClickWhenEnabled(ID_ONLINE));
    ASSERT_TRUE(PumpUntil([&] { return !view->m_bOnline && !m_emu.Running(); }));
    ASSERT_TRUE(Idle(*view));
    m_answers->ExpectMessage(IDS_ONLINE_READ_FIRST, false);
    ASSERT_TRUE(ClickWhenEnabled(ID_ONLINE));
    ASSERT_TRUE(PumpUntil([&] { return view->m_bOnline != 0; }));
    ASSERT_TRUE(ClickWhenEnabled(ID_ONLINE_LEAVE));
    EXPECT_FALSE(view->m_bOnline);
    EXPECT_TRUE(m_emu.Running()) << "leaving keeps the controller running";
    ASSERT_TRUE(Idle(*view));
    ASSERT_TRUE(ClickWhenEnabled(ID_STOP));
    ASSERT_TRUE(PumpUntil([&] { return !m_emu.Running(); }));
    ASSERT_TRUE(Idle(*view));
    ExpectNothingUnexpected();

    // Read the program into a new project: the diagram comes back as one undoable step.
    LineFaults();
    view->GetDocument()->SetModifiedFlag(false);
    CQuillPCView *reader = NewProject();
    ASSERT_TRUE(reader);
    if (!reader->m_bPortOpen) {
        // The link is the first project's: it gives it up from its port dialog, and the new
        // project connects.
        ASSERT_FALSE(Enabled(ID_PROGRAM_READ));
        view->GetDocument()->GetFrame()->ActivateFrame();
        m_answers->Expect(QStringLiteral("CCommPortDlg"), [](QDialog &d) {
            d.findChild<QPushButton *>(QString::number(IDC_PORT_CLOSE))->click();
        });
        ASSERT_TRUE(ClickWhenEnabled(ID_CONNECT));
        ASSERT_TRUE(PumpUntil([&] { return !view->m_bPortOpen; }));
        reader->GetDocument()->GetFrame()->ActivateFrame();
        AnswerPortDialog();
        ASSERT_TRUE(ClickWhenEnabled(ID_CONNECT));
        ASSERT_TRUE(PumpUntil([&] { return reader->m_bPortOpen != 0; }));
        ASSERT_TRUE(Idle(*reader));
    }
    ASSERT_TRUE(ClickWhenEnabled(ID_PROGRAM_READ));
    ASSERT_TRUE(PumpUntil([&] { return reader->m_items.GetCount() > 0; }, 20000));
    ASSERT_TRUE(Idle(*reader));
    EXPECT_EQ(Names(*reader), (std::vector<std::string>{"B01", "High01", "I01", "M01", "Q01", "Q02"}));
    EXPECT_EQ(reader->m_wires.GetCount(), 6);
    ASSERT_TRUE(Click(ID_EDIT_UNDO));
    EXPECT_TRUE(Names(*reader).empty());
    ExpectNothingUnexpected();

    // The controller's clock.
    LineFaults();
    m_emu.SetClock({3, 10, 20, 25, 6, 18});
    ASSERT_TRUE(ClickWhenEnabled(ID_SET_CLOCK));
    ASSERT_TRUE(PumpUntil([&] { return reader->m_dlgSetClock && reader->m_dlgSetClock->isVisible(); }));
    ASSERT_TRUE(PumpUntil([&] { return reader->m_dlgSetClock->m_bRead != 0; }));
    reader->m_dlgSetClock->Field(IDC_CLOCK_HOUR)->setText(QStringLiteral("7"));
    ClickOk(*reader->m_dlgSetClock);
    ASSERT_TRUE(PumpUntil([&] { return m_emu.Clock().hour == 7; }));
    EXPECT_EQ(m_emu.Clock().day, 18);
    ASSERT_TRUE(Idle(*reader));

    // A password, then its change.
    LineFaults();
    ASSERT_TRUE(ClickWhenEnabled(ID_PASSWORD));
    ASSERT_TRUE(PumpUntil([&] { return reader->m_dlgSetPassword && reader->m_dlgSetPassword->isVisible(); }));
    reader->m_dlgSetPassword->Edit()->setText(QStringLiteral("1234"));
    ClickOk(*reader->m_dlgSetPassword);
    ASSERT_TRUE(PumpUntil([&] { return m_emu.Password() == 1234 && reader->m_nPassword == 1234; }));
    ASSERT_TRUE(Idle(*reader));
    ASSERT_TRUE(ClickWhenEnabled(ID_PASSWORD));
    ASSERT_TRUE(PumpUntil([&] { return reader->m_dlgChangePassword && reader->m_dlgChangePassword->isVisible(); }));
    // OK stays greyed while the dialog asks the controller whether the old password is needed.
    ASSERT_TRUE(PumpUntil([&] { return !reader->m_dlgChangePassword->IsBusy(); }));
    reader->m_dlgChangePassword->OldEdit()->setText(QStringLiteral("1234"));
    reader->m_dlgChangePassword->NewEdit()->setText(QStringLiteral("4321"));
    ClickOk(*reader->m_dlgChangePassword);
    ASSERT_TRUE(PumpUntil([&] { return m_emu.Password() == 4321; }));
    ASSERT_TRUE(Idle(*reader));
    ExpectNothingUnexpected();

    // Setup: a new ID number, which the project takes once the controller has it.
    LineFaults();
    m_answers->Expect(QStringLiteral("CDeviceSetupDlg"), [](QDialog &d) {
        auto &setup = static_cast<CDeviceSetupDlg &>(d);
        setup.IdEdit()->setText(QStringLiteral("7"));
        ClickOk(d);
    });
    ASSERT_TRUE(ClickWhenEnabled(ID_DEVICE_SETUP));
    ASSERT_TRUE(Idle(*reader));
    EXPECT_EQ(m_emu.StationId(), 7);
    EXPECT_EQ(reader->GetDocument()->m_nStationNo, 7);

    // Language: the controller's menus in language 3.
    LineFaults();
    m_answers->Expect(QStringLiteral("CDeviceOptionDlg"), [](QDialog &d) {
        static_cast<CDeviceOptionDlg &>(d).Languages()->button(2)->click();
        ClickOk(d);
    });
    ASSERT_TRUE(ClickWhenEnabled(ID_DEVICE_OPTION));
    ASSERT_TRUE(Idle(*reader));
    EXPECT_EQ(m_emu.Language(), 3);
    EXPECT_EQ(reader->m_nLcdLanguage, 3);
    ExpectNothingUnexpected();
    EXPECT_EQ(m_emu.PendingFaults(), 0) << "every fault met a request";
}

TEST_F(FrameTour, FrontPanelWritesAndReadsTheProgram)
{
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    DrawProgram(*view);
    AnswerPortDialog();
    ASSERT_TRUE(ClickWhenEnabled(ID_CONNECT));
    ASSERT_TRUE(PumpUntil([&] { return view->m_bPortOpen != 0; }));
    ASSERT_TRUE(Idle(*view));
    ASSERT_TRUE(Click(ID_VIEW_PANEL));
    ASSERT_TRUE(view->m_bPanelMode);

    // Main menu (stopped): line 4 writes the program, line 5 reads it.
    const auto menuLine = [&](int nLine) { PanelMenuEntry(*view, nLine); };
    m_answers->ExpectMessage(IDS_CONFIRM_WRITE, true);
    m_answers->ExpectMessage(IDS_PROGRAM_WRITTEN, true);
    menuLine(4);
    ASSERT_TRUE(PumpUntil([&] { return m_answers->SaidString(IDS_PROGRAM_WRITTEN); }))
        << m_answers->Messages().join(" | ").toStdString();
    ASSERT_TRUE(Idle(*view));
    EXPECT_EQ(m_emu.Blocks().size(), 1u);
    EXPECT_EQ(m_emu.Operands().count("Q02"), 1u);
    ExpectNothingUnexpected();

    // The diagram goes; the panel's read brings it back from the controller.
    m_emu.StoreOperand(m_emu.Operands().at("Q01")); // unchanged: the controller's program stands
    view->OnEditSelectAll();
    view->OnEditDelete();
    ASSERT_EQ(view->m_items.GetCount(), 0);
    view->GetDocument()->SetModifiedFlag(false);
    menuLine(5);
    ASSERT_TRUE(PumpUntil([&] { return view->m_items.GetCount() > 0; }, 20000));
    ASSERT_TRUE(Idle(*view));
    EXPECT_EQ(Names(*view), (std::vector<std::string>{"B01", "High01", "I01", "M01", "Q01", "Q02"}));
    ExpectNothingUnexpected();
}

// ---- the port named -------------------------------------------------------------------------------

// A port whose device is not there is said once, naming the port and the device.
TEST_F(FrameTour, APortWithoutItsDeviceIsSaidOnceNamingIt)
{
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    const QString path = QStringLiteral("/dev/quill-no-such-adapter");
    m_answers->Expect(QStringLiteral("CCommPortDlg"), [path](QDialog &d) {
        d.findChild<QRadioButton *>(QStringLiteral("1011_0"))->click();
        d.findChild<QLineEdit *>(QStringLiteral("devicePath"))->setText(path);
        d.findChild<QPushButton *>(QStringLiteral("mapPort"))->click();
        ClickOk(d);
    });
    m_answers->Expect(QStringLiteral("CMessageBoxWindow"), [](QDialog &d) { d.accept(); },
                      platform::LoadResString(IDS_PORT_OPEN_FAILED));
    ASSERT_TRUE(ClickWhenEnabled(ID_CONNECT));
    ASSERT_TRUE(PumpUntil([&] { return m_answers->AllAnswered(); }));
    ASSERT_TRUE(Idle(*view));
    commtest::PumpUntil([] { return false; }, 300);
    ASSERT_EQ(m_answers->Messages().size(), 1) << m_answers->Messages().join(" | ").toStdString();
    EXPECT_TRUE(m_answers->Messages().front().contains(QStringLiteral("COM1 (%1)").arg(path)));
    EXPECT_FALSE(view->m_bPortOpen);
    ExpectNothingUnexpected();
}

// A port the user maps to nothing leads to the device the dialog lists for it, which the system's
// scan found after the dialog opened: that is the device that opens.
TEST_F(FrameTour, UnmappedPortOpensTheDeviceTheDialogListed)
{
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    comm::SetPortDevice(1, QString());
    const std::string path = m_emu.SlavePath();
    commtest::ScriptedPortScan scan({path}, true);
    bool bListed = false;
    m_answers->Expect(QStringLiteral("CCommPortDlg"), [&](QDialog &d) {
        const auto *com1 = d.findChild<QRadioButton *>(QStringLiteral("1011_0"));
        EXPECT_EQ(com1->text(), CCommPortDlg::PortLabel(0, std::nullopt));
        scan.Release();
        bListed = PumpUntil([&] { return com1->text() == CCommPortDlg::PortLabel(0, path); });
        ClickOk(d);
    });
    ASSERT_TRUE(ClickWhenEnabled(ID_CONNECT));
    ASSERT_TRUE(PumpUntil([&] { return view->m_bPortOpen != 0; }));
    EXPECT_TRUE(bListed);
    ASSERT_TRUE(Idle(*view));
    EXPECT_EQ(Frame().PaneText(3).trimmed(), platform::LoadResString(IDS_CONNECTED).trimmed());
    // Nothing was mapped: the port goes on following what the system lists.
    EXPECT_FALSE(platform::CSettings().Store().contains(QStringLiteral("Serial/COM1")));
    ExpectNothingUnexpected();
}

// ---- closing a project while it talks to the controller --------------------------------------------

namespace {

// How the user closes, whether the project has unsaved changes, and whether the controller
// answers the stop.
struct CloseOnlineCase
{
    const char *name;
    CloseWay way;
    bool bModified;
    bool bStopAnswered;
};

class FrameCloseOnline : public FrameTour, public ::testing::WithParamInterface<CloseOnlineCase>
{
};

} // namespace

// "Go offline?" OK stops the controller before the port closes, whichever way the user closes:
// the stop goes out and is answered (or fails, and the user hears that the controller may still
// be running) before any other question and before the project goes. While the stop waits, no
// other close is taken, whichever way it is asked for, and the user is told once what the close
// waits for.
TEST_P(FrameCloseOnline, StopsTheControllerBeforeThePortCloses)
{
    const CloseOnlineCase &c = GetParam();
    // Close All is greyed while the project in front is online: another project is in front then.
    CQuillPCView *other = c.way == CloseWay::CloseAll ? NewProject() : nullptr;
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    DrawProgram(*view);
    ASSERT_TRUE(ConnectView(*view));
    m_answers->ExpectMessage(IDS_ONLINE_READ_FIRST, false);
    ASSERT_TRUE(ClickWhenEnabled(ID_RUN));
    ASSERT_TRUE(PumpUntil([&] { return view->m_bOnline != 0 && m_emu.Running(); }));
    ExpectNothingUnexpected();
    view->GetDocument()->SetModifiedFlag(c.bModified);
    if (other)
        other->GetDocument()->GetFrame()->ActivateFrame();
    // A poll is on the line when the user closes: the stop waits for it, and the window for the stop.
    ASSERT_TRUE(HoldLineWithAPoll(*view, "BR"));
    if (c.bStopAnswered)
        m_emu.InjectLateReply(std::chrono::milliseconds(450), 1, "ST");
    else
        m_emu.InjectFault(emu::Fault::Silence, 3, '1', "ST");
    m_emu.ClearLog();

    int nOpenAfterSecondRequests = -1;
    m_answers->Expect(QStringLiteral("CMessageBoxWindow"), [&](QDialog &d) {
        d.accept();
        // Every other way of closing, tried while the stop waits.
        QTimer::singleShot(0, [&] {
            for (const CloseWay again : {CloseWay::ProjectWindow, CloseWay::MainWindow, CloseWay::FileClose,
                                         CloseWay::CloseAll, CloseWay::Exit})
                CloseAs(again, *view);
            PumpUntil([] { return false; }, 100);
            nOpenAfterSecondRequests = g_pDocTemplate->GetCount();
        });
    }, platform::LoadResString(IDS_LEAVE_ONLINE));
    const QString underWay = view->GetDocument()->NamedQuestion(
        platform::LoadResString(IDS_CLOSE_UNDER_WAY).arg(platform::LoadResString(IDS_CLOSE_WAITS_STOP)));
    m_answers->Expect(QStringLiteral("CMessageBoxWindow"), [](QDialog &d) { d.accept(); }, underWay);
    if (!c.bStopAnswered)
        m_answers->Expect(QStringLiteral("CMessageBoxWindow"), [](QDialog &d) { d.accept(); },
                          platform::LoadResString(IDS_CLOSING_STOP_FAILED));
    if (c.bModified)
        AnswerQuestion(view->GetDocument()->SaveChangesQuestion(), 1);
    ASSERT_TRUE(CloseAs(c.way, *view));
    ASSERT_TRUE(PumpUntil([&] { return g_pDocTemplate->GetCount() == 0; }, 20000))
        << m_answers->Messages().join(" | ").toStdString();
    ExpectNothingUnexpected();
    EXPECT_EQ(nOpenAfterSecondRequests, 1) << "a close asked for while the stop waits is not taken";
    EXPECT_EQ(m_answers->Messages().count(underWay), 1) << m_answers->Messages().join(" | ").toStdString();
    EXPECT_EQ(Frame().isVisible(), !ClosesTheMainWindow(c.way));
    EXPECT_GE(Sent("ST"), 1) << "the stop the user confirmed went out";
    if (c.bStopAnswered) {
        EXPECT_FALSE(m_emu.Running());
    }
    EXPECT_FALSE(m_answers->SaidString(IDS_COMM_SILENCE)) << "the stop's failure is said once, as the close's";
    EXPECT_EQ(m_answers->SaidString(IDS_CLOSING_STOP_FAILED), !c.bStopAnswered);
    EXPECT_FALSE(CProtocol::Port().IsOpen()) << "the port closes with the project";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FrameCloseOnline,
    ::testing::Values(CloseOnlineCase{"ProjectWindow", CloseWay::ProjectWindow, false, true},
                      CloseOnlineCase{"ProjectWindowModified", CloseWay::ProjectWindow, true, true},
                      CloseOnlineCase{"MainWindow", CloseWay::MainWindow, false, true},
                      CloseOnlineCase{"MainWindowModified", CloseWay::MainWindow, true, true},
                      CloseOnlineCase{"FileClose", CloseWay::FileClose, false, true},
                      CloseOnlineCase{"FileCloseModified", CloseWay::FileClose, true, true},
                      CloseOnlineCase{"CloseAll", CloseWay::CloseAll, true, true},
                      CloseOnlineCase{"Exit", CloseWay::Exit, true, true},
                      CloseOnlineCase{"ProjectWindowStopUnanswered", CloseWay::ProjectWindow, false, false},
                      CloseOnlineCase{"MainWindowStopUnanswered", CloseWay::MainWindow, false, false}),
    [](const ::testing::TestParamInfo<CloseOnlineCase> &info) { return std::string(info.param.name); });

// Online chosen again stops the controller; a stop it does not take is said, as Stop says it,
// since the view shows offline over a controller that runs on.
TEST_F(FrameTour, LeavingOnlineSaysAStopTheControllerDidNotTake)
{
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    DrawProgram(*view);
    ASSERT_TRUE(ConnectView(*view));
    ASSERT_TRUE(RunOnline(*view));
    ExpectNothingUnexpected();
    // Every stop the line carries goes unanswered; the controller is found again in between.
    m_emu.InjectFault(emu::Fault::Silence, 6, '1', "ST");
    m_answers->ExpectMessage(IDS_COMM_SILENCE, true);
    ASSERT_TRUE(ClickWhenEnabled(ID_ONLINE));
    ASSERT_TRUE(PumpUntil([&] { return m_answers->SaidString(IDS_COMM_SILENCE); }))
        << m_answers->Messages().join(" | ").toStdString();
    EXPECT_FALSE(view->m_bOnline);
    ASSERT_TRUE(Idle(*view));
    ExpectNothingUnexpected();
}

// ---- the port a search holds ---------------------------------------------------------------------

namespace {

enum class SearchKind
{
    Connect,          // Connect's station search
    Recovery,         // a poll's recovery searches for the controller
    TransferRecovery, // a program write waits for its recovery's search
};

class FrameCloseDuringSearch : public FrameTour, public ::testing::WithParamInterface<SearchKind>
{
};

} // namespace

// A project closed while Connect's station search, a recovery's search or a transfer waiting for
// one holds the port: the close asks first, ends the search (and the transfer) without a word,
// and gives the port back: the next project connects.
TEST_P(FrameCloseDuringSearch, GivesThePortBackToTheNextConnect)
{
    const SearchKind kind = GetParam();
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    if (kind == SearchKind::Connect)
        m_emu.SetStationId(60); // nobody answers in 10..40 nor as the project's ID
    else
        DrawProgram(*view);
    AnswerPortDialogSearching(10, 40);
    ASSERT_TRUE(ClickWhenEnabled(ID_CONNECT));
    if (kind != SearchKind::Connect) {
        ASSERT_TRUE(PumpUntil([&] { return view->m_bPortOpen != 0; }));
        ASSERT_TRUE(Idle(*view));
    }
    if (kind == SearchKind::TransferRecovery) {
        m_emu.SetPacing(true);
        m_answers->ExpectMessage(IDS_CONFIRM_WRITE, true);
        ASSERT_TRUE(ClickWhenEnabled(ID_PROGRAM_WRITE));
        ASSERT_TRUE(PumpUntil([&] { return view->Controller().ProgressDialog()->isVisible(); }));
    }
    if (kind != SearchKind::Connect)
        m_emu.SetStationId(60); // the controller is gone from the project's ID: the recovery searches
    ASSERT_TRUE(PumpUntil([&] { return view->Controller().SearchDialog() != nullptr; }, 20000));
    ASSERT_FALSE(view->m_bPortOpen);
    ASSERT_TRUE(CProtocol::Port().IsOpen());
    ExpectNothingUnexpected();
    view->GetDocument()->SetModifiedFlag(false);
    AnswerQuestion(view->GetDocument()->NamedQuestion(platform::LoadResString(
                       kind == SearchKind::TransferRecovery ? IDS_CLOSE_ENDS_WRITE : IDS_CLOSE_ENDS_SEARCH)),
                   2);
    view->GetDocument()->GetFrame()->close();
    ASSERT_TRUE(PumpUntil([&] { return g_pDocTemplate->GetCount() == 0; }));
    m_emu.SetPacing(false);
    EXPECT_FALSE(CProtocol::Port().IsOpen());
    ExpectNothingUnexpected();
    // Ended at the user's request: neither the search nor the write says so.
    EXPECT_FALSE(m_answers->SaidString(IDS_CONTROLLER_NOT_FOUND));
    EXPECT_FALSE(m_answers->SaidString(IDS_PROGRAM_WRITE_ENDED));

    CQuillPCView *next = NewProject();
    ASSERT_TRUE(next);
    ASSERT_TRUE(ConnectView(*next));
    EXPECT_FALSE(m_answers->SaidString(IDS_PORT_ALREADY_OPEN));
    ExpectNothingUnexpected();
}

INSTANTIATE_TEST_SUITE_P(Searches, FrameCloseDuringSearch,
                         ::testing::Values(SearchKind::Connect, SearchKind::Recovery, SearchKind::TransferRecovery),
                         [](const ::testing::TestParamInfo<SearchKind> &info) {
                             switch (info.param) {
                             case SearchKind::Connect: return std::string("Connect");
                             case SearchKind::Recovery: return std::string("Recovery");
                             default: return std::string("TransferRecovery");
                             }
                         });

// ---- closing while a read, a write or going online runs ---------------------------------------------

namespace {

struct CloseDuringOnlineReadCase
{
    const char *name;
    CloseWay way;
    bool bReadEndsUnderQuestion; // the read is complete before the user answers "Go offline?"
    bool bCancelled = false;     // "Go offline?" answered Cancel
};

class FrameCloseDuringOnlineRead : public FrameTour, public ::testing::WithParamInterface<CloseDuringOnlineReadCase>
{
};

int DrbSent(const std::vector<std::string> &sent)
{
    return static_cast<int>(std::count_if(sent.begin(), sent.end(), [](const std::string &r) { return r.compare(0, 3, "DRB") == 0; }));
}

} // namespace

// Closed while the read that going online started runs: "Go offline?" OK ends the read without a
// word (the user asked for it), no run request goes out for the closing project, the controller
// is stopped and the project goes. A message box that came up meanwhile would stay up until the
// project is gone. Nothing of the close goes out before the answer: Cancel leaves the project
// online, and its run request goes out then.
TEST_P(FrameCloseDuringOnlineRead, EndsTheReadWithoutAWordAndStartsNothing)
{
    const CloseDuringOnlineReadCase &c = GetParam();
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    commtest::BuildTimerProgram(*view);
    ASSERT_TRUE(ConnectView(*view));
    ASSERT_TRUE(Written(*view));
    ExpectNothingUnexpected();
    view->GetDocument()->SetModifiedFlag(false);
    m_answers->HoldMessage(IDS_READ_FAILED, [] { return g_pDocTemplate->GetCount() == 0; });
    m_emu.ClearLog();
    m_emu.SetPacing(true);
    m_answers->ExpectMessage(IDS_ONLINE_READ_FIRST, true);
    ASSERT_TRUE(ClickWhenEnabled(ID_ONLINE));
    ASSERT_TRUE(PumpUntil([&] { return DrbSent(Requests()) > 30; }));
    ASSERT_TRUE(view->m_bOnline && view->m_bUploadPending);
    std::size_t nClosedAt = 0;
    m_answers->Expect(QStringLiteral("CMessageBoxWindow"), [&](QDialog &d) {
        if (c.bReadEndsUnderQuestion) {
            // The read's records are all in, and going online's run request falls due, while the
            // user reads; its diagram waits for the question to close.
            PumpUntil([&] {
                return !view->m_bUploadPending && view->Controller().RunningWork() == CController::Work::None;
            }, 20000);
            PumpUntil([] { return false; }, 1000);
        }
        c.bCancelled ? d.reject() : d.accept();
    }, platform::LoadResString(IDS_LEAVE_ONLINE));
    // A complete read changed the project.
    if (c.bReadEndsUnderQuestion && !c.bCancelled)
        AnswerQuestion(view->GetDocument()->SaveChangesQuestion(), 1);
    nClosedAt = m_emu.Log().size();
    ASSERT_TRUE(CloseAs(c.way, *view));
    if (c.bCancelled) {
        ASSERT_TRUE(PumpUntil([&] { return m_answers->AllAnswered(); }, 30000));
        ASSERT_TRUE(PumpUntil([&] { return m_emu.Running(); }, 5000)) << Letters(Requests(nClosedAt));
        m_emu.SetPacing(false);
        ExpectNothingUnexpected();
        EXPECT_EQ(g_pDocTemplate->GetCount(), 1);
        EXPECT_TRUE(view->m_bOnline);
        const std::vector<std::string> after = Requests(nClosedAt);
        EXPECT_TRUE(std::none_of(after.begin(), after.end(), [](const std::string &r) { return Is(r, "ST"); }))
            << Letters(after);
        return;
    }
    ASSERT_TRUE(PumpUntil([&] { return g_pDocTemplate->GetCount() == 0; }, 30000))
        << m_answers->Messages().join(" | ").toStdString();
    m_emu.SetPacing(false);
    ExpectNothingUnexpected();
    EXPECT_FALSE(m_answers->SaidString(IDS_READ_FAILED));
    const std::vector<std::string> after = Requests(nClosedAt);
    EXPECT_TRUE(std::none_of(after.begin(), after.end(), [](const std::string &r) { return Is(r, "RU"); }))
        << Letters(after);
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](const std::string &r) { return Is(r, "ST"); }))
        << Letters(after);
    EXPECT_FALSE(m_emu.Running());
    EXPECT_FALSE(CProtocol::Port().IsOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FrameCloseDuringOnlineRead,
    ::testing::Values(CloseDuringOnlineReadCase{"ProjectWindow", CloseWay::ProjectWindow, false},
                      CloseDuringOnlineReadCase{"MainWindow", CloseWay::MainWindow, false},
                      CloseDuringOnlineReadCase{"ReadEndsUnderTheQuestion", CloseWay::ProjectWindow, true},
                      CloseDuringOnlineReadCase{"ReadEndsUnderTheQuestionCancelled", CloseWay::MainWindow, true, true}),
    [](const ::testing::TestParamInfo<CloseDuringOnlineReadCase> &info) { return std::string(info.param.name); });

// A Cancel ends the main window's close: with a modified offline project in front of an online
// one, Cancel at the first project's save question asks nothing more and stops nothing.
TEST_F(FrameTour, CancelAtAQuestionEndsTheWholeClose)
{
    CQuillPCView *offline = NewProject();
    ASSERT_TRUE(offline);
    CQuillPCView *online = NewProject();
    ASSERT_TRUE(online);
    DrawProgram(*online);
    ASSERT_TRUE(ConnectView(*online));
    m_answers->ExpectMessage(IDS_ONLINE_READ_FIRST, false);
    ASSERT_TRUE(ClickWhenEnabled(ID_RUN));
    ASSERT_TRUE(PumpUntil([&] { return online->m_bOnline != 0 && m_emu.Running(); }));
    ExpectNothingUnexpected();
    offline->GetDocument()->SetModifiedFlag(true);
    m_emu.ClearLog();
    AnswerQuestion(offline->GetDocument()->SaveChangesQuestion(), 0);
    Frame().close();
    ASSERT_TRUE(PumpUntil([&] { return m_answers->AllAnswered(); }));
    PumpUntil([] { return false; }, 1500);
    ExpectNothingUnexpected();
    EXPECT_EQ(g_pDocTemplate->GetCount(), 2);
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_TRUE(offline->GetDocument()->IsModified());
    EXPECT_TRUE(online->m_bOnline);
    EXPECT_TRUE(m_emu.Running());
    EXPECT_EQ(Sent("ST"), 0);
    // The polls of online mode go on.
    EXPECT_TRUE(PumpUntil([&] { return Sent("BR") > 0; }));
}

// "Go offline?" names no project: Close All asked from another project's window puts the online
// project in front before it asks.
TEST_F(FrameTour, TheGoOfflineQuestionComesWithItsProjectInFront)
{
    CQuillPCView *online = NewProject();
    ASSERT_TRUE(online);
    CQuillPCView *other = NewProject();
    ASSERT_TRUE(other);
    const auto bringForward = [](CQuillPCView &view) {
        CChildFrame *frame = view.GetDocument()->GetFrame();
        frame->mdiArea()->setActiveSubWindow(frame);
        return PumpUntil([&view] { return CQuillPCView::ActiveDiagramView() == &view; });
    };
    ASSERT_TRUE(bringForward(*online));
    DrawProgram(*online);
    ASSERT_TRUE(ConnectView(*online));
    m_answers->ExpectMessage(IDS_ONLINE_READ_FIRST, false);
    ASSERT_TRUE(ClickWhenEnabled(ID_RUN));
    ASSERT_TRUE(PumpUntil([&] { return online->m_bOnline != 0 && m_emu.Running(); }));
    ASSERT_TRUE(bringForward(*other));
    ExpectNothingUnexpected();
    CQuillPCView *inFront = nullptr;
    AnswerQuestion(platform::LoadResString(IDS_LEAVE_ONLINE), 0,
                   [&inFront] { inFront = CQuillPCView::ActiveDiagramView(); });
    ASSERT_TRUE(CloseAs(CloseWay::CloseAll, *other));
    ASSERT_TRUE(PumpUntil([&] { return m_answers->AllAnswered(); }));
    ExpectNothingUnexpected();
    EXPECT_EQ(inFront, online);
    EXPECT_TRUE(online->m_bOnline) << "Cancel keeps the project online";
}

namespace {

struct CloseDuringTransferCase
{
    const char *name;
    bool bWrite;
    CloseWay way;
    int nAnswer; // the close's question: 2 cancel the transfer, 1 wait for its end, 0 Cancel
};

class FrameCloseDuringTransfer : public FrameTour, public ::testing::WithParamInterface<CloseDuringTransferCase>
{
};

} // namespace

// A close while the program is written or read asks first: Yes cancels the transfer without a
// word and closes, No lets it end (its own message included) and then closes, Cancel closes
// nothing. No other question comes up while the transfer runs.
TEST_P(FrameCloseDuringTransfer, AsksFirstThenCancelsOrWaits)
{
    const CloseDuringTransferCase &c = GetParam();
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    commtest::BuildTimerProgram(*view);
    ASSERT_TRUE(ConnectView(*view));
    if (!c.bWrite) {
        ASSERT_TRUE(Written(*view));
    }
    ExpectNothingUnexpected();
    view->GetDocument()->SetModifiedFlag(false);
    m_emu.ClearLog();
    m_emu.SetPacing(true);
    if (c.bWrite) {
        m_answers->ExpectMessage(IDS_CONFIRM_WRITE, true);
        ASSERT_TRUE(ClickWhenEnabled(ID_PROGRAM_WRITE));
        ASSERT_TRUE(PumpUntil([&] { return view->Controller().RunningWork() == CController::Work::Write && Sent("DW") >= 1; }));
    } else {
        ASSERT_TRUE(ClickWhenEnabled(ID_PROGRAM_READ));
        ASSERT_TRUE(PumpUntil([&] { return DrbSent(Requests()) > 10; }));
    }
    // The project has unsaved changes: their question comes once the transfer has ended.
    view->GetDocument()->SetModifiedFlag(true);
    const auto transferRuns = [view] { return !view->Controller().IsIdleForClosing(); };
    const auto boxesUp = [] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::count_if(windows.begin(), windows.end(), [](QWidget *w) {
            return qobject_cast<CMessageBoxWindow *>(w) && w->isVisible();
        });
    };
    bool bRanUnderQuestion = false;
    bool bRanUnderSaveQuestion = true;
    bool bSaveQuestionOverAnother = true;
    AnswerQuestion(view->GetDocument()->NamedQuestion(
                       platform::LoadResString(c.bWrite ? IDS_CLOSE_ENDS_WRITE : IDS_CLOSE_ENDS_READ)),
                   c.nAnswer, [&] { bRanUnderQuestion = transferRuns(); });
    // Not cancelled, the write ends with its own message, which the user reads a while.
    if (c.nAnswer != 2 && c.bWrite)
        m_answers->Expect(QStringLiteral("CMessageBoxWindow"), [](QDialog &d) {
            PumpUntil([] { return false; }, 300);
            d.accept();
        }, platform::LoadResString(IDS_PROGRAM_WRITTEN));
    if (c.nAnswer != 0)
        AnswerQuestion(view->GetDocument()->SaveChangesQuestion(), 1, [&] {
            bRanUnderSaveQuestion = transferRuns();
            bSaveQuestionOverAnother = boxesUp() > 1;
        });
    ASSERT_TRUE(CloseAs(c.way, *view));
    if (c.nAnswer == 0) {
        ASSERT_TRUE(PumpUntil([&] { return m_answers->AllAnswered(); }));
        ASSERT_TRUE(Idle(*view, 30000));
        if (c.bWrite) {
            EXPECT_TRUE(m_answers->SaidString(IDS_PROGRAM_WRITTEN));
        }
        EXPECT_EQ(g_pDocTemplate->GetCount(), 1);
    } else {
        ASSERT_TRUE(PumpUntil([&] { return g_pDocTemplate->GetCount() == 0; }, 30000))
            << m_answers->Messages().join(" | ").toStdString();
        EXPECT_FALSE(bRanUnderSaveQuestion);
        EXPECT_FALSE(bSaveQuestionOverAnother) << "the close's question comes once the write's message is answered";
    }
    m_emu.SetPacing(false);
    ExpectNothingUnexpected();
    EXPECT_TRUE(bRanUnderQuestion);
    // Cancelled at the user's request: no message says so.
    EXPECT_FALSE(m_answers->SaidString(IDS_PROGRAM_WRITE_ENDED));
    EXPECT_FALSE(m_answers->SaidString(IDS_READ_FAILED));
    EXPECT_EQ(Frame().isVisible(), !(ClosesTheMainWindow(c.way) && c.nAnswer != 0));
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, FrameCloseDuringTransfer,
    ::testing::Values(CloseDuringTransferCase{"WriteCancelledFromTheProjectWindow", true, CloseWay::ProjectWindow, 2},
                      CloseDuringTransferCase{"WriteWaitedForByFileClose", true, CloseWay::FileClose, 1},
                      CloseDuringTransferCase{"WriteKeptByCancelAtTheMainWindow", true, CloseWay::MainWindow, 0},
                      CloseDuringTransferCase{"ReadCancelledFromTheMainWindow", false, CloseWay::MainWindow, 2},
                      CloseDuringTransferCase{"ReadWaitedForByExit", false, CloseWay::Exit, 1}),
    [](const ::testing::TestParamInfo<CloseDuringTransferCase> &info) { return std::string(info.param.name); });

// The write ends while the user still reads the close's question: nothing is left to cancel or to
// wait for, so the question goes by itself, and the close goes on with the save question once the
// write's own message is read.
TEST_F(FrameTour, ACloseQuestionLeftUpWhileTheWriteEndsGoesByItself)
{
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    commtest::BuildTimerProgram(*view);
    ASSERT_TRUE(ConnectView(*view));
    ExpectNothingUnexpected();
    m_emu.ClearLog();
    m_emu.SetPacing(true);
    m_answers->ExpectMessage(IDS_CONFIRM_WRITE, true);
    ASSERT_TRUE(ClickWhenEnabled(ID_PROGRAM_WRITE));
    ASSERT_TRUE(PumpUntil([&] { return view->Controller().RunningWork() == CController::Work::Write && Sent("DW") >= 1; }));
    view->GetDocument()->SetModifiedFlag(true);
    // The user reads on and answers nothing: a question still up once the write's message is read
    // would be taken as unexpected (and confirmed, cancelling nothing) or hold the close.
    m_answers->Expect(QStringLiteral("CMessageBoxWindow"), [](QDialog &) {},
                      view->GetDocument()->NamedQuestion(platform::LoadResString(IDS_CLOSE_ENDS_WRITE)));
    // The write ends with its own message, over the question, which the user reads a while.
    m_answers->Expect(QStringLiteral("CMessageBoxWindow"), [](QDialog &d) {
        PumpUntil([] { return false; }, 300);
        d.accept();
    }, platform::LoadResString(IDS_PROGRAM_WRITTEN));
    bool bRanUnderSaveQuestion = true;
    AnswerQuestion(view->GetDocument()->SaveChangesQuestion(), 1,
                   [&] { bRanUnderSaveQuestion = !view->Controller().IsIdleForClosing(); });
    ASSERT_TRUE(CloseAs(CloseWay::ProjectWindow, *view));
    ASSERT_TRUE(PumpUntil([&] { return g_pDocTemplate->GetCount() == 0; }, 30000))
        << m_answers->Messages().join(" | ").toStdString();
    m_emu.SetPacing(false);
    ExpectNothingUnexpected();
    EXPECT_FALSE(bRanUnderSaveQuestion);
    EXPECT_FALSE(m_answers->SaidString(IDS_PROGRAM_WRITE_ENDED)) << "the write ran to its end";
}

namespace {

// A workflow's message or question under which the project goes: its loop runs the close.
struct GoneUnderBoxCase
{
    const char *name;
    int nCommand;
    int nStringId;            // the box the project goes under
    bool bWriteConfirmed;     // the write's question answered OK first
    bool bReadsRefused;       // the controller refuses the block reads
};

class FrameProjectGoneUnderABox : public FrameTour, public ::testing::WithParamInterface<GoneUnderBoxCase>
{
};

} // namespace

// Whatever a workflow does after its message or question, it does only to a project that is
// still there: the close that ran under the box leaves nothing for it to touch.
TEST_P(FrameProjectGoneUnderABox, TheWorkflowGoesNoFurther)
{
    const GoneUnderBoxCase &c = GetParam();
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    commtest::BuildTimerProgram(*view);
    ASSERT_TRUE(ConnectView(*view));
    ExpectNothingUnexpected();
    view->GetDocument()->SetModifiedFlag(false);
    if (c.bReadsRefused)
        m_emu.InjectFault(emu::Fault::Refuse, 3, '5', "DR");
    if (c.bWriteConfirmed)
        m_answers->ExpectMessage(IDS_CONFIRM_WRITE, true);
    CQuillPCDoc *doc = view->GetDocument();
    m_answers->Expect(QStringLiteral("CMessageBoxWindow"), [doc](QDialog &d) {
        g_pDocTemplate->CloseDocument(doc);
        d.accept();
    }, platform::LoadResString(c.nStringId));
    ASSERT_TRUE(ClickWhenEnabled(c.nCommand));
    ASSERT_TRUE(PumpUntil([&] { return g_pDocTemplate->GetCount() == 0; }, 30000))
        << m_answers->Messages().join(" | ").toStdString();
    PumpUntil([] { return false; }, 500);
    ExpectNothingUnexpected();
    EXPECT_FALSE(CProtocol::Port().IsOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, FrameProjectGoneUnderABox,
    ::testing::Values(GoneUnderBoxCase{"WriteQuestion", ID_PROGRAM_WRITE, IDS_CONFIRM_WRITE, false, false},
                      GoneUnderBoxCase{"ProgramWritten", ID_PROGRAM_WRITE, IDS_PROGRAM_WRITTEN, true, false},
                      GoneUnderBoxCase{"ReadFirstQuestion", ID_ONLINE, IDS_ONLINE_READ_FIRST, false, false},
                      GoneUnderBoxCase{"ReadFailed", ID_PROGRAM_READ, IDS_READ_FAILED, false, true}),
    [](const ::testing::TestParamInfo<GoneUnderBoxCase> &info) { return std::string(info.param.name); });

// ---- what the user does while a close waits --------------------------------------------------------

namespace {

// What the user does to the project that needed no question while the main window's close waits
// for another project's stop.
enum class ChangeWhileWaiting
{
    Edit,       // deletes its blocks
    Simulation, // starts the simulation
};

class FrameChangedWhileTheCloseWaits : public FrameTour, public ::testing::WithParamInterface<ChangeWhileWaiting>
{
};

} // namespace

// The main window's close leaves a project that needed no question open until its end; changed
// meanwhile, that project is asked about as it is when it closes: an edit gets the save question
// (Cancel ends the close, the edit kept), a simulation the question to stop it.
TEST_P(FrameChangedWhileTheCloseWaits, IsAskedAboutAsItIsWhenItCloses)
{
    const ChangeWhileWaiting change = GetParam();
    CQuillPCView *quiet = NewProject();
    ASSERT_TRUE(quiet);
    DrawProgram(*quiet);
    quiet->GetDocument()->SetModifiedFlag(false);
    CQuillPCView *online = NewProject();
    ASSERT_TRUE(online);
    DrawProgram(*online);
    ASSERT_TRUE(ConnectView(*online));
    ASSERT_TRUE(RunOnline(*online));
    ExpectNothingUnexpected();
    online->GetDocument()->SetModifiedFlag(false);
    m_emu.InjectLateReply(std::chrono::milliseconds(900), 1, "ST");

    bool bChangedWhileWaiting = false;
    m_answers->Expect(QStringLiteral("CMessageBoxWindow"), [&](QDialog &d) {
        d.accept();
        QTimer::singleShot(0, [&] {
            // The stop is on its way; the first project stays open and usable meanwhile.
            bChangedWhileWaiting = g_pDocTemplate->GetCount() == 2 && !online->m_bOnline;
            if (change == ChangeWhileWaiting::Edit) {
                quiet->OnEditSelectAll();
                quiet->OnEditDelete();
            } else {
                quiet->OnSimulation();
            }
        });
    }, platform::LoadResString(IDS_LEAVE_ONLINE));
    if (change == ChangeWhileWaiting::Edit)
        AnswerQuestion(quiet->GetDocument()->SaveChangesQuestion(), 0);
    else
        m_answers->ExpectMessage(IDS_STOP_SIMULATION, true);
    Frame().close();
    if (change == ChangeWhileWaiting::Edit) {
        ASSERT_TRUE(PumpUntil([&] { return m_answers->AllAnswered(); }, 20000))
            << m_answers->Messages().join(" | ").toStdString();
        PumpUntil([] { return false; }, 300);
        ExpectNothingUnexpected();
        EXPECT_TRUE(bChangedWhileWaiting);
        ASSERT_EQ(g_pDocTemplate->GetCount(), 2) << "Cancel at the save question ends the close";
        EXPECT_TRUE(Frame().isVisible());
        EXPECT_TRUE(quiet->GetDocument()->IsModified());
        EXPECT_TRUE(Names(*quiet).empty()) << "the edit is kept";
    } else {
        ASSERT_TRUE(PumpUntil([&] { return g_pDocTemplate->GetCount() == 0; }, 20000))
            << m_answers->Messages().join(" | ").toStdString();
        ExpectNothingUnexpected();
        EXPECT_TRUE(bChangedWhileWaiting);
        EXPECT_FALSE(Frame().isVisible());
    }
    EXPECT_FALSE(m_emu.Running()) << "the online project's stop was answered";
}

INSTANTIATE_TEST_SUITE_P(Changes, FrameChangedWhileTheCloseWaits,
                         ::testing::Values(ChangeWhileWaiting::Edit, ChangeWhileWaiting::Simulation),
                         [](const ::testing::TestParamInfo<ChangeWhileWaiting> &info) {
                             return std::string(info.param == ChangeWhileWaiting::Edit ? "Edit" : "Simulation");
                         });

namespace {

// Whether the close's "Go offline?" is answered OK.
class FrameClosedWhileGoingOnline : public FrameTour, public ::testing::WithParamInterface<bool>
{
};

} // namespace

// Closed while going online checks the controller, then No at "Read the program first?": no run
// request goes out for the closing project. OK at "Go offline?" stops the controller and the
// project goes; Cancel keeps it online, and the run request goes out then.
TEST_P(FrameClosedWhileGoingOnline, SendsNoRunRequestForTheClosingProject)
{
    const bool bGoOffline = GetParam();
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    DrawProgram(*view);
    ASSERT_TRUE(ConnectView(*view));
    ASSERT_TRUE(Written(*view));
    ASSERT_TRUE(Idle(*view));
    ExpectNothingUnexpected();
    view->GetDocument()->SetModifiedFlag(false);
    ASSERT_FALSE(m_emu.Running());
    m_emu.InjectLateReply(std::chrono::milliseconds(450), 1, "SR");
    m_emu.ClearLog();
    ASSERT_TRUE(ClickWhenEnabled(ID_ONLINE));
    ASSERT_TRUE(PumpUntil([&] { return Sent("SR") > 0; }));
    ASSERT_FALSE(view->m_bOnline);
    m_answers->ExpectMessage(IDS_ONLINE_READ_FIRST, false);
    std::size_t nAnsweredAt = 0;
    AnswerQuestion(platform::LoadResString(IDS_LEAVE_ONLINE), bGoOffline ? 2 : 0,
                   [&] { nAnsweredAt = Requests().size(); });
    ASSERT_TRUE(CloseAs(CloseWay::ProjectWindow, *view));
    if (bGoOffline) {
        ASSERT_TRUE(PumpUntil([&] { return g_pDocTemplate->GetCount() == 0; }, 20000))
            << m_answers->Messages().join(" | ").toStdString();
        EXPECT_EQ(Sent("ST"), 1) << Letters(Requests()) << m_answers->Messages().join(" | ").toStdString();
    } else {
        ASSERT_TRUE(PumpUntil([&] { return m_answers->AllAnswered(); }, 20000));
        ASSERT_TRUE(PumpUntil([&] { return m_emu.Running(); }, 5000)) << Letters(Requests());
        EXPECT_EQ(g_pDocTemplate->GetCount(), 1);
        EXPECT_TRUE(view->m_bOnline);
        EXPECT_EQ(Sent("ST"), 0) << Letters(Requests());
    }
    ExpectNothingUnexpected();
    // Nothing started the controller before the answer; Cancel starts it, and nothing stops it.
    const std::vector<std::string> sent = Requests();
    const auto firstRun = std::find_if(sent.begin(), sent.end(), [](const std::string &r) { return Is(r, "RU"); });
    EXPECT_GE(firstRun - sent.begin(), static_cast<std::ptrdiff_t>(nAnsweredAt)) << Letters(sent);
    EXPECT_EQ(firstRun == sent.end(), bGoOffline) << Letters(sent);
    EXPECT_TRUE(std::none_of(firstRun, sent.end(), [](const std::string &r) { return Is(r, "ST"); })) << Letters(sent);
}

INSTANTIATE_TEST_SUITE_P(Answers, FrameClosedWhileGoingOnline, ::testing::Values(true, false),
                         commtest::NamedCases("Cancelled", "WentOffline"));

namespace {

// What a project's close waits for when the user asks for another close.
enum class CloseWaitsFor
{
    Write,  // No at "close ends the write?"
    Search, // No at "close ends the search?"
};

class FrameCloseUnderWay : public FrameTour, public ::testing::WithParamInterface<CloseWaitsFor>
{
};

} // namespace

// A close asked for while another waits for a write or a search the user chose to wait for is not
// taken, and the user is told what the running close waits for and how to end it sooner. The
// running close ends as it would have.
TEST_P(FrameCloseUnderWay, SaysWhatTheCloseWaitsFor)
{
    const bool bWrite = GetParam() == CloseWaitsFor::Write;
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    commtest::BuildTimerProgram(*view);
    if (bWrite) {
        ASSERT_TRUE(ConnectView(*view));
        m_emu.SetPacing(true);
        m_answers->ExpectMessage(IDS_CONFIRM_WRITE, true);
        ASSERT_TRUE(ClickWhenEnabled(ID_PROGRAM_WRITE));
        ASSERT_TRUE(PumpUntil([&] { return view->Controller().RunningWork() == CController::Work::Write; }));
    } else {
        m_emu.SetStationId(60); // nobody answers in 10..40 nor as the project's ID
        AnswerPortDialogSearching(10, 40);
        ASSERT_TRUE(ClickWhenEnabled(ID_CONNECT));
        ASSERT_TRUE(PumpUntil([&] { return view->Controller().SearchDialog() != nullptr; }, 20000));
    }
    ExpectNothingUnexpected();
    view->GetDocument()->SetModifiedFlag(false);
    AnswerQuestion(view->GetDocument()->NamedQuestion(
                       platform::LoadResString(bWrite ? IDS_CLOSE_ENDS_WRITE : IDS_CLOSE_ENDS_SEARCH)),
                   1);
    ASSERT_TRUE(CloseAs(CloseWay::ProjectWindow, *view));
    ASSERT_TRUE(PumpUntil([&] { return m_answers->AllAnswered(); }));
    const QString underWay = view->GetDocument()->NamedQuestion(platform::LoadResString(IDS_CLOSE_UNDER_WAY).arg(
        platform::LoadResString(bWrite ? IDS_CLOSE_WAITS_WRITE : IDS_CLOSE_WAITS_SEARCH)));
    m_answers->Expect(QStringLiteral("CMessageBoxWindow"), [](QDialog &d) { d.accept(); }, underWay);
    ASSERT_TRUE(CloseAs(CloseWay::MainWindow, *view));
    ASSERT_TRUE(PumpUntil([&] { return m_answers->AllAnswered(); }));
    EXPECT_EQ(g_pDocTemplate->GetCount(), 1);
    EXPECT_TRUE(Frame().isVisible());
    // The close goes on once the write or the search has ended.
    if (bWrite)
        m_answers->ExpectMessage(IDS_PROGRAM_WRITTEN, true);
    else
        view->Controller().SearchDialog()->reject();
    ASSERT_TRUE(PumpUntil([&] { return g_pDocTemplate->GetCount() == 0; }, 30000))
        << m_answers->Messages().join(" | ").toStdString();
    m_emu.SetPacing(false);
    ExpectNothingUnexpected();
    EXPECT_TRUE(Frame().isVisible()) << "the main window's close was not taken";
}

INSTANTIATE_TEST_SUITE_P(Waits, FrameCloseUnderWay, ::testing::Values(CloseWaitsFor::Write, CloseWaitsFor::Search),
                         [](const ::testing::TestParamInfo<CloseWaitsFor> &info) {
                             return std::string(info.param == CloseWaitsFor::Write ? "Write" : "Search");
                         });

// ---- the desktop session ends ----------------------------------------------------------------------

namespace {

// The session manager as the tests play it.
class CTestSessionEnd final : public app::CSessionEnd
{
public:
    explicit CTestSessionEnd(bool bInteraction) : m_bInteraction(bInteraction) {}

    bool AllowsInteraction() override
    {
        ++m_nAsked;
        return m_bInteraction;
    }
    void Cancel() override { m_bCancelled = true; }
    void Release() override { m_bReleased = true; }

    bool m_bInteraction;
    int m_nAsked = 0;
    bool m_bCancelled = false;
    bool m_bReleased = false;
};

} // namespace

// The session's end runs the main window's close: a Cancel at a question cancels the logout and
// keeps everything as it was.
TEST_F(FrameTour, SessionEndAsksTheSaveQuestionAndACancelKeepsTheSession)
{
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    DrawProgram(*view);
    view->GetDocument()->SetModifiedFlag(true);
    ExpectNothingUnexpected();
    AnswerQuestion(view->GetDocument()->SaveChangesQuestion(), 0);
    CTestSessionEnd session(true);
    EXPECT_FALSE(Frame().OnQueryEndSession(session));
    ExpectNothingUnexpected();
    EXPECT_TRUE(session.m_bCancelled);
    EXPECT_TRUE(session.m_bReleased);
    EXPECT_EQ(g_pDocTemplate->GetCount(), 1);
    EXPECT_TRUE(view->GetDocument()->IsModified());
    EXPECT_TRUE(Frame().isVisible());
}

// Where the session manager allows no question, no project is closed without its questions:
// nothing is asked and nothing changes.
TEST_F(FrameTour, SessionEndWithoutLeaveToAskChangesNothing)
{
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    view->GetDocument()->SetModifiedFlag(true);
    ExpectNothingUnexpected();
    CTestSessionEnd session(false);
    EXPECT_TRUE(Frame().OnQueryEndSession(session));
    PumpUntil([] { return false; }, 200);
    ExpectNothingUnexpected();
    EXPECT_EQ(session.m_nAsked, 1);
    EXPECT_FALSE(session.m_bCancelled);
    EXPECT_EQ(g_pDocTemplate->GetCount(), 1);
}

// The session manager wants its answer at once and the window never waits on the controller: asked
// while a project's close waits for the stop's answer, the logout is cancelled and the user told
// what the close waits for; that close goes on and stops the controller, the other project stays.
TEST_F(FrameTour, SessionEndWhileACloseWaitsForTheStopIsCancelledAndSaid)
{
    CQuillPCView *modified = NewProject();
    ASSERT_TRUE(modified);
    modified->GetDocument()->SetModifiedFlag(true);
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    DrawProgram(*view);
    ASSERT_TRUE(ConnectView(*view));
    ASSERT_TRUE(RunOnline(*view));
    ExpectNothingUnexpected();
    view->GetDocument()->SetModifiedFlag(false);
    m_emu.InjectLateReply(std::chrono::milliseconds(600), 1, "ST");
    m_emu.ClearLog();
    m_answers->ExpectMessage(IDS_LEAVE_ONLINE, true);
    ASSERT_TRUE(CloseAs(CloseWay::ProjectWindow, *view));
    // The desktop asks while this project's close waits for the stop.
    ASSERT_TRUE(PumpUntil([&] { return Sent("ST") == 1; }));
    ASSERT_TRUE(app::IsCloseRunning());
    m_answers->Expect(QStringLiteral("CMessageBoxWindow"), [](QDialog &d) { d.accept(); },
                      view->GetDocument()->NamedQuestion(platform::LoadResString(IDS_CLOSE_UNDER_WAY)
                                                             .arg(platform::LoadResString(IDS_CLOSE_WAITS_STOP))));
    CTestSessionEnd session(true);
    EXPECT_FALSE(Frame().OnQueryEndSession(session));
    EXPECT_TRUE(session.m_bCancelled);
    EXPECT_TRUE(session.m_bReleased);
    ASSERT_TRUE(PumpUntil([&] { return g_pDocTemplate->GetCount() == 1; }, 10000))
        << m_answers->Messages().join(" | ").toStdString();
    ExpectNothingUnexpected();
    EXPECT_FALSE(m_emu.Running());
    EXPECT_FALSE(CProtocol::Port().IsOpen());
    EXPECT_TRUE(modified->GetDocument()->IsModified());
    EXPECT_TRUE(Frame().isVisible());
}

// The desktop asks while a dialog is open (here File > New's), from inside the dialog's own loop:
// no project closes under it; the logout is cancelled and the user told why.
TEST_F(FrameTour, SessionEndWhileADialogIsOpenIsCancelledAndSaid)
{
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    view->GetDocument()->SetModifiedFlag(true);
    ExpectNothingUnexpected();
    CTestSessionEnd session(true);
    std::optional<bool> ends;
    m_answers->Expect(QStringLiteral("CModelSelectDlg"), [&](QDialog &d) {
        // From the dialog's loop, as the desktop's request comes while it is open.
        QTimer::singleShot(0, &d, [&] {
            ends = Frame().OnQueryEndSession(session);
            d.reject();
        });
    });
    m_answers->ExpectMessage(IDS_SESSION_WINDOW_OPEN, true);
    ASSERT_TRUE(Click(ID_FILE_NEW_MODEL));
    ASSERT_TRUE(PumpUntil([&] { return ends.has_value(); }));
    ExpectNothingUnexpected();
    EXPECT_FALSE(*ends);
    EXPECT_TRUE(session.m_bCancelled);
    EXPECT_TRUE(session.m_bReleased);
    EXPECT_EQ(g_pDocTemplate->GetCount(), 1);
    EXPECT_TRUE(view->GetDocument()->IsModified());
}

// A close that would keep the session manager waiting longer than a controller's stop takes (a
// write the user chose to wait for) cancels the logout, says what it waits for, and goes on as
// the main window's close: the program ends once the write has.
TEST_F(FrameTour, SessionEndWaitingOnForAWriteCancelsTheLogout)
{
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    commtest::BuildTimerProgram(*view);
    ASSERT_TRUE(ConnectView(*view));
    m_emu.SetPacing(true);
    m_answers->ExpectMessage(IDS_CONFIRM_WRITE, true);
    ASSERT_TRUE(ClickWhenEnabled(ID_PROGRAM_WRITE));
    ASSERT_TRUE(PumpUntil([&] { return view->Controller().RunningWork() == CController::Work::Write; }));
    ExpectNothingUnexpected();
    view->GetDocument()->SetModifiedFlag(false);
    AnswerQuestion(view->GetDocument()->NamedQuestion(platform::LoadResString(IDS_CLOSE_ENDS_WRITE)), 1);
    m_answers->Expect(QStringLiteral("CMessageBoxWindow"), [](QDialog &d) { d.accept(); },
                      view->GetDocument()->NamedQuestion(platform::LoadResString(IDS_CLOSE_UNDER_WAY)
                                                             .arg(platform::LoadResString(IDS_CLOSE_WAITS_WRITE))));
    m_answers->ExpectMessage(IDS_PROGRAM_WRITTEN, true);
    CTestSessionEnd session(true);
    EXPECT_FALSE(Frame().OnQueryEndSession(session));
    EXPECT_TRUE(session.m_bCancelled);
    EXPECT_TRUE(session.m_bReleased);
    ASSERT_EQ(g_pDocTemplate->GetCount(), 1);
    EXPECT_EQ(view->Controller().RunningWork(), CController::Work::Write);
    ASSERT_TRUE(PumpUntil([&] { return g_pDocTemplate->GetCount() == 0; }, 30000))
        << m_answers->Messages().join(" | ").toStdString();
    m_emu.SetPacing(false);
    ExpectNothingUnexpected();
    EXPECT_TRUE(PumpUntil([&] { return !Frame().isVisible(); }, 2000));
}

// ---- the status bar tells the link as it is --------------------------------------------------------

namespace {

struct LinkEndCase
{
    const char *name;
    bool bSearch; // connected with "Search station IDs" (0 to 1)
    // Ends the link of a view online with the controller (or only connected, for Close port).
    std::function<void(FrameTour &, CQuillPCView &)> end;
};

} // namespace

class FrameLinkEnds : public FrameTour, public ::testing::WithParamInterface<LinkEndCase>
{
public:
    using FrameTour::AnswerPortDialogSearching;
    using FrameTour::Frame;
    using FrameTour::Idle;
    using FrameTour::m_answers;
    using FrameTour::m_emu;
    using FrameTour::Click;
    using FrameTour::ClickWhenEnabled;
    using FrameTour::HoldLineWithAPoll;
};

TEST_P(FrameLinkEnds, TheStatusBarNoLongerShowsTheLink)
{
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    DrawProgram(*view);
    if (GetParam().bSearch)
        AnswerPortDialogSearching(0, 1);
    else
        AnswerPortDialog();
    ASSERT_TRUE(ClickWhenEnabled(ID_CONNECT));
    ASSERT_TRUE(PumpUntil([&] { return view->m_bPortOpen != 0; }));
    ASSERT_TRUE(Idle(*view));
    m_answers->ExpectMessage(IDS_ONLINE_READ_FIRST, false);
    ASSERT_TRUE(ClickWhenEnabled(ID_RUN));
    ASSERT_TRUE(PumpUntil([&] { return view->m_bOnline != 0; }));
    ASSERT_TRUE(Idle(*view));
    const auto pane = [this](int n) { return Frame().PaneText(n).trimmed(); };
    ASSERT_EQ(pane(3), platform::LoadResString(IDS_CONNECTED).trimmed());
    ASSERT_TRUE(pane(2).endsWith(platform::LoadResString(IDS_MODE_RUNNING)));
    ASSERT_TRUE(pane(1).endsWith(QStringLiteral("2.5")));
    ExpectNothingUnexpected();

    GetParam().end(*this, *view);
    ASSERT_TRUE(PumpUntil([&] { return !view->m_bPortOpen && !CProtocol::Port().IsOpen(); }, 30000));
    ASSERT_TRUE(Idle(*view, 30000));
    EXPECT_EQ(pane(3), platform::LoadResString(IDS_NOT_CONNECTED).trimmed());
    // Without a link nothing tells the controller's mode (it may run on, or be started at its keys),
    // nor its firmware.
    EXPECT_TRUE(pane(2).endsWith(platform::LoadResString(IDS_MODE_UNKNOWN))) << pane(2).toStdString();
    EXPECT_TRUE(pane(1).endsWith(QStringLiteral("*.*"))) << pane(1).toStdString();
    EXPECT_EQ(view->Controller().Line().WatchedDescriptor(), -1) << "nothing watches the closed port";
    EXPECT_EQ(m_notifierWarnings.Take(), "");
    EXPECT_TRUE(m_answers->AllAnswered());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, FrameLinkEnds,
    ::testing::Values(
        LinkEndCase{"ClosePort", false,
                    [](FrameTour &t, CQuillPCView &view) {
                        auto &f = static_cast<FrameLinkEnds &>(t);
                        ASSERT_TRUE(f.ClickWhenEnabled(ID_ONLINE));
                        ASSERT_TRUE(PumpUntil([&] { return !view.m_bOnline; }));
                        ASSERT_TRUE(f.Idle(view));
                        f.m_answers->Expect(QStringLiteral("CCommPortDlg"), [](QDialog &d) {
                            d.findChild<QPushButton *>(QString::number(IDC_PORT_CLOSE))->click();
                        });
                        ASSERT_TRUE(f.ClickWhenEnabled(ID_CONNECT));
                    }},
        // The clock poll's request is out, its reply on its way, as the port closes.
        LinkEndCase{"ClosePortWithAPollOnTheLine", false,
                    [](FrameTour &t, CQuillPCView &view) {
                        auto &f = static_cast<FrameLinkEnds &>(t);
                        ASSERT_TRUE(f.ClickWhenEnabled(ID_ONLINE));
                        ASSERT_TRUE(PumpUntil([&] { return !view.m_bOnline; }));
                        ASSERT_TRUE(f.Idle(view));
                        ASSERT_TRUE(f.HoldLineWithAPoll(view));
                        f.m_answers->Expect(QStringLiteral("CCommPortDlg"), [](QDialog &d) {
                            d.findChild<QPushButton *>(QString::number(IDC_PORT_CLOSE))->click();
                        });
                        ASSERT_TRUE(f.Click(ID_CONNECT));
                    }},
        LinkEndCase{"LineLost", false,
                    [](FrameTour &t, CQuillPCView &) {
                        auto &f = static_cast<FrameLinkEnds &>(t);
                        f.m_emu.DropEveryNth(1);
                        f.m_answers->ExpectMessage(IDS_CONTROLLER_NOT_FOUND, true);
                    }},
        LinkEndCase{"SearchCancelled", true,
                    [](FrameTour &t, CQuillPCView &view) {
                        auto &f = static_cast<FrameLinkEnds &>(t);
                        f.m_emu.SetStationId(60);
                        ASSERT_TRUE(PumpUntil([&] { return view.Controller().SearchDialog() != nullptr; }, 20000));
                        f.m_answers->ExpectMessage(IDS_CONTROLLER_NOT_FOUND, true);
                        view.Controller().SearchDialog()->reject();
                    }}),
    [](const ::testing::TestParamInfo<LinkEndCase> &info) { return std::string(info.param.name); });

// The mode pane tells the controller's mode as its answers have told it: going online with a read
// first shows it stopped until the run request is answered, so leaving online during the read
// leaves it shown stopped, as it is; Stop shows it stopped once the controller has taken the stop.
TEST_F(FrameTour, TheModePaneShowsTheModeTheControllerIsIn)
{
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    commtest::BuildTimerProgram(*view);
    ASSERT_TRUE(ConnectView(*view));
    ASSERT_TRUE(Written(*view));
    const auto mode = [this] { return Frame().PaneText(2); };
    const QString stopped = platform::LoadResString(IDS_MODE_STOPPED);
    const QString running = platform::LoadResString(IDS_MODE_RUNNING);
    ASSERT_TRUE(mode().endsWith(stopped)) << mode().toStdString();

    m_emu.SetPacing(true);
    ASSERT_TRUE(OnlineReadingTheProgram(*view));
    EXPECT_TRUE(mode().endsWith(stopped)) << "the run request waits for the read: " << mode().toStdString();
    ASSERT_TRUE(Click(ID_ONLINE_LEAVE));
    ASSERT_TRUE(Idle(*view, 30000));
    m_emu.SetPacing(false);
    commtest::PumpUntil([] { return false; }, 600);
    EXPECT_FALSE(m_emu.Running());
    EXPECT_TRUE(mode().endsWith(stopped)) << mode().toStdString();
    ExpectNothingUnexpected();

    // Online without the read: running once the controller runs; Stop: stopped once it stopped.
    m_answers->ExpectMessage(IDS_ONLINE_READ_FIRST, false);
    ASSERT_TRUE(ClickWhenEnabled(ID_ONLINE));
    ASSERT_TRUE(PumpUntil([&] { return view->m_bOnline && m_emu.Running(); }));
    ASSERT_TRUE(Idle(*view));
    // The run request's answer reaches the pane from the event loop.
    EXPECT_TRUE(PumpUntil([&] { return mode().endsWith(running); }, 3000)) << mode().toStdString();
    ASSERT_TRUE(ClickWhenEnabled(ID_ONLINE_LEAVE));
    ASSERT_TRUE(Idle(*view));
    EXPECT_TRUE(mode().endsWith(running)) << "left running: " << mode().toStdString();
    m_emu.InjectLateReply(std::chrono::milliseconds(400), 1, "ST");
    ASSERT_TRUE(Click(ID_STOP));
    EXPECT_TRUE(mode().endsWith(running)) << "the stop is not answered yet: " << mode().toStdString();
    ASSERT_TRUE(PumpUntil([&] { return !m_emu.Running(); }));
    ASSERT_TRUE(Idle(*view));
    EXPECT_TRUE(PumpUntil([&] { return mode().endsWith(stopped); }, 3000)) << mode().toStdString();
    ExpectNothingUnexpected();
}

// A run or stop request the controller did not answer may have been taken all the same, its reply
// lost on the way: the mode pane says that the mode is unknown, while the link stays up.
namespace {

struct UnansweredRequestCase
{
    const char *name;
    const char *letters; // the request nothing answers
    bool bRunningBefore; // the controller runs, offline, before the request
    int nSaid;           // the message that says the request failed
};

class FrameUnansweredRunRequest : public FrameTour, public ::testing::WithParamInterface<UnansweredRequestCase>
{
};

} // namespace

TEST_P(FrameUnansweredRunRequest, LeavesTheModeUnknown)
{
    const UnansweredRequestCase &c = GetParam();
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    commtest::BuildTimerProgram(*view);
    ASSERT_TRUE(ConnectView(*view));
    const auto pane = [this](int n) { return Frame().PaneText(n).trimmed(); };
    const QString before = platform::LoadResString(c.bRunningBefore ? IDS_MODE_RUNNING : IDS_MODE_STOPPED);
    if (c.bRunningBefore) {
        m_answers->ExpectMessage(IDS_ONLINE_READ_FIRST, false);
        ASSERT_TRUE(ClickWhenEnabled(ID_ONLINE));
        ASSERT_TRUE(PumpUntil([&] { return view->m_bOnline && m_emu.Running(); }));
        ASSERT_TRUE(ClickWhenEnabled(ID_ONLINE_LEAVE));
        ASSERT_TRUE(Idle(*view));
    }
    ASSERT_TRUE(PumpUntil([&] { return pane(2).endsWith(before); }, 3000)) << pane(2).toStdString();
    ExpectNothingUnexpected();

    // Each attempt goes unanswered, and so does the one sent again once the controller was found.
    m_emu.InjectFault(emu::Fault::Silence, 4, '1', c.letters);
    if (c.bRunningBefore) {
        m_answers->ExpectMessage(c.nSaid, true);
        ASSERT_TRUE(ClickWhenEnabled(ID_STOP));
    } else {
        m_answers->ExpectMessage(IDS_ONLINE_READ_FIRST, false);
        m_answers->ExpectMessage(c.nSaid, true);
        ASSERT_TRUE(ClickWhenEnabled(ID_ONLINE));
    }
    ASSERT_TRUE(PumpUntil([&] { return m_answers->SaidString(c.nSaid); }, 20000))
        << m_answers->Messages().join(" | ").toStdString();
    ASSERT_TRUE(Idle(*view));
    ExpectNothingUnexpected();
    EXPECT_EQ(m_emu.PendingFaults(), 0);
    EXPECT_TRUE(pane(2).endsWith(platform::LoadResString(IDS_MODE_UNKNOWN))) << pane(2).toStdString();
    EXPECT_EQ(pane(3), platform::LoadResString(IDS_CONNECTED).trimmed());
}

INSTANTIATE_TEST_SUITE_P(Requests, FrameUnansweredRunRequest,
                         ::testing::Values(UnansweredRequestCase{"Run", "RU", false, IDS_COMM_SILENCE},
                                           UnansweredRequestCase{"Stop", "ST", true, IDS_COMM_SILENCE}),
                         [](const ::testing::TestParamInfo<UnansweredRequestCase> &info) {
                             return std::string(info.param.name);
                         });

// ---- the link's windows and messages ---------------------------------------------------------------

// The progress window and the station search's window are the project's: the window system keeps
// them in front of the main window (their transient parent), so a click there never hides a
// Cancel the user needs for minutes.
TEST_F(FrameTour, TheTransferAndSearchWindowsStayAboveTheMainWindow)
{
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    DrawProgram(*view);
    ASSERT_TRUE(ConnectView(*view));
    m_emu.SetPacing(true);
    m_answers->ExpectMessage(IDS_CONFIRM_WRITE, true);
    m_answers->ExpectMessage(IDS_PROGRAM_WRITTEN, true);
    ASSERT_TRUE(ClickWhenEnabled(ID_PROGRAM_WRITE));
    ASSERT_TRUE(PumpUntil([&] { return view->m_pProgressDlg && view->m_pProgressDlg->isVisible(); }));
    ASSERT_NE(view->m_pProgressDlg->windowHandle(), nullptr);
    EXPECT_EQ(view->m_pProgressDlg->windowHandle()->transientParent(), Frame().windowHandle());
    ASSERT_TRUE(PumpUntil([&] { return m_answers->SaidString(IDS_PROGRAM_WRITTEN); }, 30000));
    ASSERT_TRUE(Idle(*view));
    m_emu.SetPacing(false);
    view->Controller().Disconnect();

    m_emu.SetStationId(60); // nobody answers in 10..40
    AnswerPortDialogSearching(10, 40);
    ASSERT_TRUE(ClickWhenEnabled(ID_CONNECT));
    ASSERT_TRUE(PumpUntil([&] {
        return view->Controller().SearchDialog() && view->Controller().SearchDialog()->isVisible();
    }, 20000));
    CStationSearchDlg &search = *view->Controller().SearchDialog();
    ASSERT_NE(search.windowHandle(), nullptr);
    EXPECT_EQ(search.windowHandle()->transientParent(), Frame().windowHandle());
    search.reject();
    ASSERT_TRUE(Idle(*view));
    EXPECT_FALSE(CProtocol::Port().IsOpen());
    ExpectNothingUnexpected();
}

// Connect while connected: OK with the project's own port chosen (the dialog's choice) leaves the
// link as it is; another port, or a search, is said to need Close port first, naming the port the
// link is open on. The link stays with its controller.
TEST_F(FrameTour, ConnectWhileConnectedSaysWhereTheLinkIsOpen)
{
    emu::CControllerEmulator other;
    CQuillPCView *view = ConnectedOnAnotherPort(other, 2);
    ASSERT_TRUE(view);
    ExpectNothingUnexpected();
    const QString path = QString::fromStdString(m_emu.SlavePath());
    const QString otherPath = QString::fromStdString(other.SlavePath());
    const QString linked = QStringLiteral("COM2 (%1)").arg(otherPath);
    const QString said = platform::LoadResString(IDS_LINK_OPEN_ON_PORT).arg(linked);

    struct Case
    {
        const char *what;
        std::function<void(QDialog &)> choose; // after the dialog has come up as it does
        bool bSaid;
    };
    const Case cases[] = {
        {"quick OK", [](QDialog &) {}, false},
        {"another port", [path](QDialog &d) {
             d.findChild<QRadioButton *>(QStringLiteral("1011_0"))->click();
             d.findChild<QLineEdit *>(QStringLiteral("devicePath"))->setText(path);
             d.findChild<QPushButton *>(QStringLiteral("mapPort"))->click();
         }, true},
        {"a search", [](QDialog &d) { d.findChild<QRadioButton *>(QStringLiteral("1333"))->click(); }, true},
    };
    // Said once the dialog has closed: the command that brings Close port back is named.
    EXPECT_TRUE(said.contains(MenuPath(ID_CONNECT))) << said.toStdString();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        bool bOwnPortChosen = false;
        m_answers->Expect(QStringLiteral("CCommPortDlg"), [&](QDialog &d) {
            bOwnPortChosen = d.findChild<QRadioButton *>(QStringLiteral("1011_1"))->isChecked();
            c.choose(d);
            ClickOk(d);
        });
        if (c.bSaid)
            m_answers->Expect(QStringLiteral("CMessageBoxWindow"), [](QDialog &d) { d.accept(); }, said);
        ASSERT_TRUE(ClickWhenEnabled(ID_CONNECT));
        ASSERT_TRUE(PumpUntil([&] { return m_answers->AllAnswered(); }));
        ASSERT_TRUE(Idle(*view));
        commtest::PumpUntil([] { return false; }, 200);
        EXPECT_TRUE(bOwnPortChosen) << "the dialog chooses the port the project's link is on";
        ExpectNothingUnexpected();
        EXPECT_EQ(m_answers->Messages().size(), c.bSaid ? 1 : 0);
        m_answers->ClearMessages();
        EXPECT_TRUE(view->m_bPortOpen);
        EXPECT_EQ(CProtocol::Port().m_strPort, QStringLiteral("COM2"));
    }
}

// The program has one port: a second project's connect is told which port is open, and for which
// project, whichever port it chose; its Close port, which leaves that project's link alone, is
// told the same and where to close it.
TEST_F(FrameTour, APortHeldByAnotherProjectIsNamedWithThatProject)
{
    emu::CControllerEmulator other;
    CQuillPCView *holder = ConnectedOnAnotherPort(other, 3);
    ASSERT_TRUE(holder);
    const QString otherPath = QString::fromStdString(other.SlavePath());
    const QString closePort = app::DialogControlText(IDD_COMM_PORT, IDC_PORT_CLOSE).remove(QLatin1Char('&'));

    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    struct Case
    {
        const char *what;
        bool bClosePort; // else OK on COM1, which is free
        int nStringId;
    };
    for (const Case &c : {Case{"OK", false, IDS_PORT_ALREADY_OPEN}, Case{"Close port", true, IDS_CLOSE_PORT_HELD}}) {
        SCOPED_TRACE(c.what);
        if (c.bClosePort)
            m_answers->Expect(QStringLiteral("CCommPortDlg"), [](QDialog &d) {
                d.findChild<QPushButton *>(QString::number(IDC_PORT_CLOSE))->click();
            });
        else
            AnswerPortDialog();
        const QString said = platform::LoadResString(c.nStringId)
                                 .arg(QStringLiteral("COM3 (%1)").arg(otherPath), holder->GetDocument()->GetTitle());
        m_answers->Expect(QStringLiteral("CMessageBoxWindow"), [](QDialog &d) { d.accept(); }, said);
        ASSERT_TRUE(ClickWhenEnabled(ID_CONNECT));
        ASSERT_TRUE(PumpUntil([&] { return m_answers->AllAnswered(); }));
        ASSERT_TRUE(Idle(*view));
        ExpectNothingUnexpected();
        EXPECT_EQ(m_answers->Messages(), QStringList{said});
        m_answers->ClearMessages();
        EXPECT_TRUE(said.contains(closePort)) << said.toStdString();
        EXPECT_FALSE(view->m_bPortOpen);
        EXPECT_TRUE(holder->m_bPortOpen);
        EXPECT_TRUE(CProtocol::Port().IsOpen());
    }
    EXPECT_TRUE(platform::LoadResString(IDS_CLOSE_PORT_HELD).contains(MenuPath(ID_CONNECT)));
}

// A write the controller cannot take while it runs says how to go on: the Stop command, by the
// name the menu gives it.
TEST_F(FrameTour, AWriteRefusedWhileTheControllerRunsSaysToStopIt)
{
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    DrawProgram(*view);
    ASSERT_TRUE(ConnectView(*view));
    m_emu.SetRunning(true);
    QString text;
    m_answers->Expect(QStringLiteral("CMessageBoxWindow"), [&text](QDialog &d) {
        text = static_cast<CMessageBoxWindow &>(d).Text();
        d.accept();
    }, platform::LoadResString(IDS_WRITE_REFUSED_RUNNING));
    ASSERT_TRUE(ClickWhenEnabled(ID_PROGRAM_WRITE));
    ASSERT_TRUE(PumpUntil([&] { return m_answers->AllAnswered(); }));
    ASSERT_TRUE(Idle(*view));
    ExpectNothingUnexpected();
    const QString stop = Frame().Commands().Action(ID_STOP).text().remove(QLatin1Char('&'));
    EXPECT_TRUE(text.contains(stop)) << text.toStdString();
    EXPECT_TRUE(m_emu.Running());
    EXPECT_TRUE(m_emu.Blocks().empty()) << "nothing was written";
}

// ---- a new ID number written while the user leaves -----------------------------------------------

namespace {

// Whether the "IW" was already on the line when the user left (else it still waited for a poll).
class FrameIdWrittenWhileLeaving : public FrameTour, public ::testing::WithParamInterface<bool>
{
protected:
    // After the polls have run a while: what the controller, the project and the program use.
    void ExpectStation(CQuillPCView &view, int nId)
    {
        commtest::PumpUntil([] { return false; }, 1500);
        ASSERT_TRUE(Idle(view));
        EXPECT_EQ(m_emu.StationId(), nId);
        EXPECT_EQ(view.GetDocument()->m_nStationNo, nId);
        EXPECT_EQ(g_nStationId, nId);
        EXPECT_TRUE(view.m_bPortOpen) << "the polls go on with the ID in force";
        ExpectNothingUnexpected(); // no question about a controller with another ID
    }
};

} // namespace

// Controller Setup cancelled while its "IW" is on the line (taken: everyone uses the new ID) or
// still waits for a poll (not sent: everyone keeps the old one).
TEST_P(FrameIdWrittenWhileLeaving, ControllerSetupCancelled)
{
    const bool bOnLine = GetParam();
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    ASSERT_TRUE(ConnectView(*view));
    m_emu.ClearLog();
    bool bWasOnLine = false;
    m_answers->Expect(QStringLiteral("CDeviceSetupDlg"), [&](QDialog &d) {
        static_cast<CDeviceSetupDlg &>(d).IdEdit()->setText(QStringLiteral("7"));
        if (bOnLine ? !FreeLine(*view) : !HoldLineWithAPoll(*view))
            return d.reject();
        ClickOk(d);
        // The line was free a moment ago: whatever holds it now is the "IW".
        bWasOnLine = view->Controller().Line().IsBusy();
        d.reject();
    });
    ASSERT_TRUE(ClickWhenEnabled(ID_DEVICE_SETUP));
    ASSERT_TRUE(PumpUntil([&] { return m_answers->AllAnswered() && !QApplication::activeModalWidget(); }));
    if (bOnLine) {
        ASSERT_TRUE(bWasOnLine);
        ExpectStation(*view, 7);
    } else {
        ExpectStation(*view, 0);
        EXPECT_EQ(Sent("IW"), 0);
    }
}

// OK on the front panel's station page, then back while the "IW" is on the line or still waits.
TEST_P(FrameIdWrittenWhileLeaving, StationPageLeftWithBack)
{
    const bool bOnLine = GetParam();
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    ASSERT_TRUE(ConnectView(*view));
    ASSERT_TRUE(Click(ID_VIEW_PANEL));
    CFrontPanel &p = view->m_panel;
    constexpr int kSelect = 1, kBack = 2, kOk = 3, kPlus = 4;
    // The main menu's station line, as the keys reach it; the page reads the controller first.
    p.m_nLcdScreen = 2;
    p.m_nLcdMenuPage = 0;
    p.m_nPanelEditState = 0;
    p.m_nLcdCursor = 6 * lcd::kColumns;
    p.RunKey(kOk, 0, {});
    ASSERT_TRUE(PumpUntil([&] { return !p.m_bPageWaiting; }));
    ASSERT_EQ(p.m_nLcdMenuPage, 7);
    ASSERT_EQ(p.m_nLcdCursor, 11);
    p.RunKey(kSelect, 0, {});
    p.RunKey(kPlus, 0, {}); // ID 0 becomes 1
    ASSERT_TRUE(bOnLine ? FreeLine(*view) : HoldLineWithAPoll(*view));
    m_emu.ClearLog();
    p.RunKey(kOk, 0, {});
    // Free a moment ago, the line holds the "IW" now; or the poll still holds it.
    ASSERT_TRUE(view->Controller().Line().IsBusy());
    p.RunKey(kBack, 0, {});
    ASSERT_FALSE(p.m_bPageWaiting);
    if (bOnLine) {
        ExpectStation(*view, 1);
        EXPECT_EQ(p.CellCode(11), 295 + 1) << "the page shows the number in force";
    } else {
        ExpectStation(*view, 0);
        EXPECT_EQ(Sent("IW"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Write, FrameIdWrittenWhileLeaving, ::testing::Values(true, false),
                         commtest::NamedCases("Waiting", "OnTheLine"));

// ---- the station ID and the model ---------------------------------------------------------------

// A new project (station ID 0) meets a controller that answers as 1: the question names both. OK
// gives the project the controller's number, a change to the project, which is marked; Cancel
// leaves it as it was, unconnected.
TEST_F(FrameTour, TheStationQuestionNamesTheIdThatAnswered)
{
    for (const bool bAccept : {true, false}) {
        SCOPED_TRACE(bAccept ? "OK" : "Cancel");
        CQuillPCView *view = NewProject();
        ASSERT_TRUE(view);
        ASSERT_EQ(view->GetDocument()->m_nStationNo, 0);
        ASSERT_FALSE(view->GetDocument()->IsModified());
        m_emu.SetStationId(1);
        AnswerPortDialog();
        m_answers->Expect(QStringLiteral("CMessageBoxWindow"), [bAccept](QDialog &d) { bAccept ? d.accept() : d.reject(); },
                          platform::LoadResString(IDS_ADOPT_STATION).arg(1).arg(0));
        ASSERT_TRUE(ClickWhenEnabled(ID_CONNECT));
        ASSERT_TRUE(PumpUntil([&] { return m_answers->AllAnswered(); }));
        ASSERT_TRUE(PumpUntil([&] { return (view->m_bPortOpen != 0) == bAccept; }));
        ASSERT_TRUE(Idle(*view));
        ExpectNothingUnexpected();
        EXPECT_EQ(view->GetDocument()->m_nStationNo, bAccept ? 1 : 0);
        EXPECT_EQ(view->GetDocument()->IsModified(), bAccept) << "the ID number is stored with the project";
        EXPECT_EQ(CProtocol::Port().IsOpen(), bAccept);
        if (bAccept)
            view->Controller().Disconnect();
    }
}

// A project that cannot hold the controller's program is left exactly as it was, its ID number
// included, whether a station check or a search found the controller under another number: the
// new project for the controller's model takes that number, and nothing is asked of the old one.
TEST_F(FrameTour, AProjectOfAnotherModelKeepsItsStationId)
{
    for (const bool bSearch : {false, true}) {
        SCOPED_TRACE(bSearch ? "search" : "station check");
        CQuillPCView *view = NewProject(); // a TKR12-A, ID 0
        ASSERT_TRUE(view);
        DrawProgram(*view);
        view->GetDocument()->SetModifiedFlag(false);
        m_emu.SetModelCode(8); // a TKR12-H
        m_emu.SetStationId(1);
        if (bSearch)
            AnswerPortDialogSearching(1, 1);
        else
            AnswerPortDialog();
        m_answers->Expect(QStringLiteral("CMessageBoxWindow"), [](QDialog &d) { d.accept(); },
                          platform::LoadResString(IDS_MODEL_NEW_PROJECT)
                              .arg(QStringLiteral("TKR12-H"), QStringLiteral("TKR12-A"),
                                   view->GetDocument()->GetTitle()));
        const int nBefore = g_pDocTemplate->GetCount();
        ASSERT_TRUE(ClickWhenEnabled(ID_CONNECT));
        ASSERT_TRUE(PumpUntil([&] { return g_pDocTemplate->GetCount() == nBefore + 1; }));
        CQuillPCView *added = g_pDocTemplate->GetDocuments().back()->GetFirstView();
        ASSERT_TRUE(PumpUntil([&] { return added->m_bPortOpen != 0; }));
        ASSERT_TRUE(Idle(*added));
        ExpectNothingUnexpected();
        EXPECT_EQ(view->GetDocument()->m_nStationNo, 0);
        EXPECT_FALSE(view->GetDocument()->IsModified());
        EXPECT_EQ(added->GetDocument()->m_nStationNo, 1);
        added->Controller().Disconnect();
        m_emu.SetModelCode(0);
    }
}

// A controller of another model gets a project of its own, and the user is told, with both
// models named; the new project connects once the message is closed, as it says. The empty
// project's write asks whether to erase the controller's program.
TEST_F(FrameTour, AControllerOfAnotherModelGetsANewProjectAndSaysSo)
{
    CQuillPCView *view = NewProject(); // a TKR12-A
    ASSERT_TRUE(view);
    DrawProgram(*view);
    m_emu.SetModelCode(8); // a TKR12-H
    AnswerPortDialog();
    bool bConnectedWhileSaid = true;
    m_answers->Expect(QStringLiteral("CMessageBoxWindow"), [&bConnectedWhileSaid](QDialog &d) {
        // Given the time a connect takes while the message stays up.
        bConnectedWhileSaid = commtest::PumpUntil([] {
            return std::ranges::any_of(g_pDocTemplate->GetDocuments(), [](CQuillPCDoc *pDoc) {
                return pDoc->GetFirstView() && pDoc->GetFirstView()->m_bPortOpen;
            });
        }, 1000);
        d.accept();
    },
                      platform::LoadResString(IDS_MODEL_NEW_PROJECT)
                          .arg(QStringLiteral("TKR12-H"), QStringLiteral("TKR12-A"),
                               view->GetDocument()->GetTitle()));
    ASSERT_TRUE(ClickWhenEnabled(ID_CONNECT));
    ASSERT_TRUE(PumpUntil([&] { return g_pDocTemplate->GetCount() == 2; }));
    CQuillPCView *added = g_pDocTemplate->GetDocuments().back()->GetFirstView();
    ASSERT_TRUE(PumpUntil([&] { return added->m_bPortOpen != 0; }));
    ASSERT_TRUE(Idle(*added));
    ExpectNothingUnexpected();
    EXPECT_FALSE(bConnectedWhileSaid);
    EXPECT_FALSE(view->m_bPortOpen);
    EXPECT_EQ(view->m_items.GetCount(), 6) << "the user's project is left as it was";
    EXPECT_EQ(added->GetDocument()->m_nModel, 0);
    ASSERT_EQ(CQuillPCView::ActiveDiagramView(), added);

    m_emu.ClearLog();
    m_answers->ExpectMessage(IDS_CONFIRM_WRITE_ERASE, false);
    ASSERT_TRUE(ClickWhenEnabled(ID_PROGRAM_WRITE));
    ASSERT_TRUE(PumpUntil([&] { return m_answers->AllAnswered(); }));
    ASSERT_TRUE(Idle(*added));
    EXPECT_EQ(Sent("CL"), 0) << "declined: the controller's program stays";
    ExpectNothingUnexpected();
}

// ---- one thing ends while another is still queued on the line -------------------------------------

namespace {

// Whether a request is one of the monitoring polls' (clock reads excepted: the connection poll
// reads the clock while connected).
bool IsPollRead(const std::string &request)
{
    return request.compare(0, 2, "MR") == 0 || request.compare(0, 2, "CR") == 0 ||
           request.compare(0, 3, "DRB") == 0 || request.compare(0, 3, "BRT") == 0 ||
           request.compare(0, 3, "BRC") == 0 || request.compare(0, 3, "BRG") == 0 ||
           request.compare(0, 3, "BRP") == 0;
}

} // namespace

// A read that fails while going online leaves online mode before it says so: while its message is
// up and the poll timers fall due, nothing of the controller reaches the project, which stays as
// it was, unmarked.
TEST_F(FrameTour, ReadFailingWhileGoingOnlineChangesNothingWhileItsMessageIsUp)
{
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    CTimer &timer = commtest::BuildTimerProgram(*view);
    ASSERT_TRUE(ConnectView(*view));
    ASSERT_TRUE(Written(*view));
    ExpectNothingUnexpected();
    struct Case
    {
        const char *what;
        bool bCancel;
    };
    for (const Case &c : {Case{"refused", false}, Case{"cancelled", true}}) {
        SCOPED_TRACE(c.what);
        // The controller's timer runs 3.5 s, the project's 7 s, saved so.
        timer.m_fPreset1 = 7.0f;
        view->GetDocument()->SetModifiedFlag(false);
        m_emu.ClearLog();
        bool bOnlineWhileSaid = true;
        std::size_t nSaidAt = 0;
        m_answers->ExpectMessage(IDS_ONLINE_READ_FIRST, true);
        m_answers->Expect(QStringLiteral("CMessageBoxWindow"), [&](QDialog &d) {
            bOnlineWhileSaid = view->m_bOnline != 0;
            nSaidAt = m_emu.Log().size();
            // The polls fall due while the user reads the message.
            for (const int id : {viewtimers::kGoOnline, viewtimers::kConnection, viewtimers::kBlockPoll,
                                 viewtimers::kStatusPoll}) {
                view->OnTimer(id);
                PumpUntil([] { return false; }, 300);
            }
            PumpUntil([&] { return !view->Controller().IsBusy(); }, 3000);
            d.accept();
        }, platform::LoadResString(IDS_READ_FAILED));
        if (c.bCancel)
            m_emu.SetPacing(true);
        else
            m_emu.InjectFault(emu::Fault::Refuse, 3, '5', "DR");
        ASSERT_TRUE(ClickWhenEnabled(ID_ONLINE));
        if (c.bCancel) {
            // Cancelled well into the read: the run request that going online queued waits by then.
            ASSERT_TRUE(PumpUntil([&] {
                const std::vector<std::string> sent = Requests();
                return std::count_if(sent.begin(), sent.end(), [](const std::string &r) { return Is(r, "DRB"); }) > 30;
            }));
            ASSERT_FALSE(view->IsTimerSet(viewtimers::kRunRequest));
            ASSERT_TRUE(view->m_pProgressDlg);
            auto *cancel = view->m_pProgressDlg->findChild<QPushButton *>();
            ASSERT_NE(cancel, nullptr);
            cancel->click();
        }
        ASSERT_TRUE(PumpUntil([&] { return m_answers->AllAnswered(); }, 20000));
        ASSERT_TRUE(Idle(*view));
        m_emu.SetPacing(false);
        EXPECT_FALSE(bOnlineWhileSaid);
        EXPECT_FALSE(view->m_bOnline);
        EXPECT_FLOAT_EQ(timer.m_fPreset1, 7.0f);
        EXPECT_FALSE(view->GetDocument()->IsModified());
        const std::vector<std::string> after = Requests(nSaidAt);
        EXPECT_TRUE(std::none_of(after.begin(), after.end(), IsPollRead)) << Letters(after);
        EXPECT_FALSE(m_emu.Running()) << "a read that failed does not start the controller";
        EXPECT_TRUE(Frame().PaneText(2).endsWith(platform::LoadResString(IDS_MODE_STOPPED).trimmed()))
            << Frame().PaneText(2).toStdString();
        ExpectNothingUnexpected();
    }
}

// Online off ends every poll where it stands: the one on the line finishes, nothing more of it goes
// out and what it read goes nowhere; the next program write has the line to itself.
TEST_F(FrameTour, LeavingOnlineEndsThePollsAndTheNextWriteHasTheLineToItself)
{
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    commtest::BuildTimerProgram(*view);
    std::vector<CTimer *> timers{&dynamic_cast<CTimer &>(*view->m_items[view->m_items.FindByName("B02")])};
    for (int n = 3; n <= 6; ++n) {
        const std::string name = "B0" + std::to_string(n);
        auto &t = dynamic_cast<CTimer &>(commtest::AddViewBlock(*view, std::make_unique<CTimer>(), name, {"0", "1"}, 1));
        t.m_nNumber = n;
        t.m_nTimeBase1 = 1;
        t.m_fPreset1 = 3.5f;
        const std::string out = "Q0" + std::to_string(n);
        commtest::AddViewBlock(*view, std::make_unique<COutput>(), out, {"0"}, 1);
        commtest::WireViewBlocks(*view, "I01", name, 1);
        commtest::WireViewBlocks(*view, name, out, 1);
        timers.push_back(&t);
    }
    view->RebuildOperandUsage();
    ASSERT_TRUE(ConnectView(*view));
    ASSERT_TRUE(Written(*view));
    // The project's timers run 7 s now; the controller's 3.5 s.
    for (CTimer *t : timers)
        t->m_fPreset1 = 7.0f;
    m_emu.SetPacing(true);
    m_answers->ExpectMessage(IDS_ONLINE_READ_FIRST, false);
    ASSERT_TRUE(ClickWhenEnabled(ID_ONLINE));
    ASSERT_TRUE(PumpUntil([&] { return view->IsTimerSet(viewtimers::kStatusPoll); }));
    // The status poll falls due and is reading the parameters when the user leaves.
    m_emu.ClearLog();
    view->OnTimer(viewtimers::kStatusPoll);
    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<std::string> sent = Requests();
        return std::any_of(sent.begin(), sent.end(), [](const std::string &r) { return Is(r, "DRB02"); });
    }));
    ASSERT_TRUE(Click(ID_ONLINE));
    ASSERT_FALSE(view->m_bOnline);
    std::vector<float> presets;
    for (CTimer *t : timers)
        presets.push_back(t->m_fPreset1);
    ASSERT_TRUE(PumpUntil([&] { return !m_emu.Running(); }));
    ASSERT_TRUE(Idle(*view));
    PumpUntil([] { return false; }, 1000);
    ASSERT_TRUE(Written(*view));
    ExpectNothingUnexpected();

    for (std::size_t k = 0; k < timers.size(); ++k)
        EXPECT_FLOAT_EQ(timers[k]->m_fPreset1, presets[k]) << timers[k]->m_strName;
    const std::vector<std::string> sent = Requests();
    const auto stop = std::find_if(sent.begin(), sent.end(), [](const std::string &r) { return Is(r, "ST"); });
    ASSERT_NE(stop, sent.end());
    EXPECT_TRUE(std::none_of(stop, sent.end(), [](const std::string &r) {
        return IsPollRead(r) && r.compare(0, 2, "MR") != 0;
    })) << Letters(sent);
    // From the clear to the password, the last record, only the write's own requests.
    const auto clear = std::find_if(stop, sent.end(), [](const std::string &r) { return Is(r, "CL"); });
    const auto last = std::find_if(clear, sent.end(), [](const std::string &r) { return Is(r, "PA"); });
    ASSERT_NE(last, sent.end());
    for (auto it = clear; it != last; ++it) {
        const std::string l = it->substr(0, 2);
        EXPECT_TRUE(l == "CL" || l == "SW" || l == "XW" || l == "DW" || l == "OW" || l == "UW" || l == "IW" ||
                    l == "AW")
            << l << " in " << Letters({clear, last + 1});
    }
}

// From a transfer's first request to its last the line is the transfer's: a setting confirmed on
// the front panel meanwhile waits for it, and going online sends its run request once the program
// it reads first has been read.
TEST_F(FrameTour, FrontPanelWritesAndTheRunRequestWaitForTheTransfer)
{
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    DrawProgram(*view);
    ASSERT_TRUE(ConnectView(*view));
    ASSERT_TRUE(Click(ID_VIEW_PANEL));
    ASSERT_TRUE(view->m_bPanelMode);
    m_emu.SetPacing(true);
    const auto isAny = [](const std::string &r, std::initializer_list<const char *> letters) {
        return std::any_of(letters.begin(), letters.end(), [&r](const char *l) { return Is(r, l); });
    };

    // The page is open with its edit when the write starts, and confirmed while it runs.
    struct PageCase
    {
        const char *what;
        int nLine;                    // of the main menu of a stopped controller
        std::initializer_list<int> edit; // keys that open and change the edit
        std::vector<std::string> confirmed; // what confirming it sends
    };
    const PageCase pages[] = {
        {"analog channels", 8, {7, 7, 1, 4}, {"AW", "AW", "AW", "AW"}},
        {"station settings", 6, {5, 5, 5, 1, 4}, {"SR", "SW"}},
    };
    for (const PageCase &c : pages) {
        SCOPED_TRACE(c.what);
        PanelMenuEntry(*view, c.nLine);
        ASSERT_TRUE(PumpUntil([&] { return !view->m_panel.m_bPageWaiting; }));
        PanelKeys(*view, c.edit);
        ASSERT_EQ(view->m_panel.m_nPanelEditState, 10);
        m_emu.ClearLog();
        m_answers->ExpectMessage(IDS_CONFIRM_WRITE, true);
        m_answers->ExpectMessage(IDS_PROGRAM_WRITTEN, true);
        ASSERT_TRUE(ClickWhenEnabled(ID_PROGRAM_WRITE));
        ASSERT_TRUE(PumpUntil([&] {
            const std::vector<std::string> sent = Requests();
            return std::any_of(sent.begin(), sent.end(), [](const std::string &r) { return Is(r, "DW"); });
        }));
        PanelKeys(*view, {3});
        ASSERT_TRUE(PumpUntil([&] { return m_answers->SaidString(IDS_PROGRAM_WRITTEN); }, 20000));
        ASSERT_TRUE(Idle(*view));
        ASSERT_TRUE(PumpUntil([&] { return view->m_panel.m_nPanelEditState == 0; }));
        const std::vector<std::string> sent = Requests();
        const auto clear = std::find_if(sent.begin(), sent.end(), [](const std::string &r) { return Is(r, "CL"); });
        const auto last = std::find_if(clear, sent.end(), [](const std::string &r) { return Is(r, "PA"); });
        ASSERT_NE(last, sent.end()) << Letters(sent);
        for (auto it = clear; it != last; ++it)
            EXPECT_TRUE(isAny(*it, {"CL", "SW", "XW", "DW", "OW", "UW", "IW", "AW"})) << Letters({clear, last + 1});
        // The write's own settings and channels are the first after the clear and the last before
        // the password: the page's come after the password.
        std::vector<std::string> after;
        for (auto it = last + 1; it != sent.end(); ++it) {
            if (!Is(*it, "BRR"))
                after.push_back(it->substr(0, 2));
        }
        EXPECT_EQ(after, c.confirmed);
        ExpectNothingUnexpected();
    }

    // Online, reading the program first: the run request, and a clock set on the panel meanwhile,
    // go out after the read's last request.
    ASSERT_TRUE(OnlineReadingTheProgram(*view));
    PanelMenuEntry(*view, 4); // the clock, while the controller runs
    PanelKeys(*view, {1, 4});
    ASSERT_EQ(view->m_panel.m_nPanelEditState, 10);
    PanelKeys(*view, {3});
    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<std::string> sent = Requests();
        return m_emu.Running() && !view->m_bUploadPending &&
               std::any_of(sent.begin(), sent.end(), [](const std::string &r) { return Is(r, "BW"); });
    }, 30000));
    const std::vector<std::string> sent = Requests();
    const auto first = std::find_if(sent.begin(), sent.end(), [](const std::string &r) { return Is(r, "DRB01"); });
    const auto last = std::find_if(first, sent.end(), [](const std::string &r) { return Is(r, "XR"); });
    ASSERT_NE(last, sent.end()) << Letters(sent);
    for (auto it = first; it != last; ++it)
        EXPECT_TRUE(isAny(*it, {"DRB", "OR", "AR", "UR", "SR"})) << Letters({first, last + 1});
    EXPECT_NE(std::find_if(last, sent.end(), [](const std::string &r) { return Is(r, "RU"); }), sent.end());
    EXPECT_NE(std::find_if(last, sent.end(), [](const std::string &r) { return Is(r, "BW"); }), sent.end());
    ExpectNothingUnexpected();
}

// A controller that answers to another ID number is found by the search the port dialog chose, and
// the request that found it gone is answered: nothing is said.
TEST_F(FrameTour, ControllerFoundAgainBySearchIsNotSaidToHaveFailed)
{
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    const int nProject = view->GetDocument()->m_nStationNo;
    const int nMoved = nProject == 5 ? 6 : 5;
    const QString path = QString::fromStdString(m_emu.SlavePath());
    m_answers->Expect(QStringLiteral("CCommPortDlg"), [path, nMoved](QDialog &d) {
        d.findChild<QRadioButton *>(QStringLiteral("1011_0"))->click();
        d.findChild<QLineEdit *>(QStringLiteral("devicePath"))->setText(path);
        d.findChild<QPushButton *>(QStringLiteral("mapPort"))->click();
        d.findChild<QRadioButton *>(QStringLiteral("1333"))->click();
        d.findChild<QLineEdit *>(QStringLiteral("1003"))->setText(QString::number(nMoved - 1));
        d.findChild<QLineEdit *>(QStringLiteral("1007"))->setText(QString::number(nMoved + 1));
        ClickOk(d);
    });
    ASSERT_TRUE(ClickWhenEnabled(ID_CONNECT));
    ASSERT_TRUE(PumpUntil([&] { return view->m_bPortOpen != 0; }));
    ASSERT_TRUE(Idle(*view));
    ExpectNothingUnexpected();

    // The controller now answers to another number: the clock poll finds it gone, the search finds
    // it again, and the clock is read from it.
    m_emu.SetStationId(nMoved);
    m_emu.ClearLog();
    ASSERT_TRUE(PumpUntil([&] { return view->GetDocument()->m_nStationNo == nMoved; }, 30000));
    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<emu::LogEntry> log = m_emu.Log();
        return std::count_if(log.begin(), log.end(), [nMoved](const emu::LogEntry &e) {
                   return !e.bFromHost && e.bytes.compare(5, 2, "BR") == 0 &&
                          e.bytes[3] == static_cast<char>('0' + nMoved);
               }) >= 2;
    }));
    EXPECT_TRUE(view->m_bPortOpen);
    EXPECT_EQ(g_nStationId, nMoved);
    ExpectNothingUnexpected();
}
