// The workflows a user runs against a controller: connect, online mode, run and stop, program
// write and read, and the polls while connected. Each runs as a chain of exchanges from the event
// loop; a mode changes only once the exchanges it depends on have succeeded, and every failure
// puts the view back in a consistent offline or connected state.
#include "comm/Controller.h"

#include "app/AppGlobals.h"
#include "app/AppResources.h"
#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "app/QuillPCDoc.h"
#include "comm/CommDialogs.h"
#include "comm/DeviceDialogs.h"
#include "comm/ProgramImage.h"
#include "comm/Protocol.h"
#include "comm/SerialPort.h"
#include "comm/UploadDiagram.h"
#include "model/Blocks.h"
#include "panel/LcdCodes.h"
#include "platform/DialogRunner.h"
#include "platform/NestedLoops.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"
#include "sim/SimPanels.h"
#include "sim/ViewTimers.h"
#include "view/ModelChange.h"
#include "view/QuillPCView.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

// A block in the live look of online mode shows the controller's values, kept apart from its own
// as a run keeps its values; until the polls bring them it shows its own, as a run starts from them.
void ShowLiveValues(CItemBase &item)
{
    item.m_bStateAlt = 0;
    item.m_bShowCurrent = 1;
    if (auto *pAnalog = dynamic_cast<CAinput *>(&item)) {
        pAnalog->m_fRunValue = pAnalog->m_fValue;
    } else if (auto *pTimer = dynamic_cast<CTimer *>(&item)) {
        pTimer->m_fLiveCurrent1 = pTimer->m_fCurrent1;
        pTimer->m_fLiveCurrent2 = pTimer->m_fCurrent2;
    } else if (auto *pCounter = dynamic_cast<CCounter *>(&item)) {
        pCounter->m_nLiveCurrent = pCounter->m_nCurrent;
    } else if (auto *pCompare = dynamic_cast<CAnalogCompare *>(&item)) {
        pCompare->m_fRunValue1 = pCompare->m_fValue1;
        pCompare->m_fRunValue2 = pCompare->m_fValue2;
    }
}

bool IsFunctionBlockType(int nType)
{
    return nType == 16 || nType == 17 || (nType >= 20 && nType <= 31);
}

// The number a function block carries in its record, -1 for kinds without one.
int RecordNumberOf(const CItemBase &item)
{
    switch (item.m_nType) {
    case 20: return static_cast<const CTimer &>(item).m_nNumber;
    case 21: return static_cast<const CCounter &>(item).m_nNumber;
    case 22: return static_cast<const CRTC &>(item).m_nNumber;
    case 23: return static_cast<const CAnalogCompare &>(item).m_nNumber;
    default: return -1;
    }
}

// A record of the program itself, a block's or an operand's; the glyphs, the ID number, the
// channels and the password are the controller's settings.
bool IsBlockRecord(int nIndex)
{
    return (nIndex >= comm::CMD_DW_LOGIC && nIndex <= comm::CMD_OW_PWM) || nIndex == comm::CMD_OW_SHIFT;
}

// The kind of a download record for the progress window: its command, and for the coil records
// the letter of the operand they write (Q, Y, M and N share one command).
int PassKeyOf(const comm::CRecord &rec)
{
    if (rec.nIndex == comm::CMD_OW_COIL && rec.frame.size() > 7)
        return rec.nIndex * 256 + static_cast<unsigned char>(rec.frame[7]);
    return rec.nIndex * 256;
}

QString PassTextOf(int nIndex, bool bUpload, char letter = 'Q')
{
    int id = 0;
    if (bUpload) {
        id = nIndex == comm::CMD_UR ? IDS_UPLOAD_GLYPHS : IDS_DOWNLOAD_BLOCKS;
    } else {
        switch (nIndex) {
        case comm::CMD_OW_COIL:
            id = letter == 'Y' ? IDS_DOWNLOAD_Y : letter == 'M' ? IDS_DOWNLOAD_M : letter == 'N' ? IDS_DOWNLOAD_N
                                                                                                : IDS_DOWNLOAD_Q;
            break;
        case comm::CMD_OW_LINK: id = IDS_DOWNLOAD_L; break;
        case comm::CMD_OW_HMI: id = IDS_DOWNLOAD_H; break;
        case comm::CMD_OW_PWM: id = IDS_DOWNLOAD_P; break;
        case comm::CMD_OW_SHIFT: id = IDS_DOWNLOAD_S; break;
        case comm::CMD_UW: id = IDS_DOWNLOAD_GLYPHS; break;
        default: id = IDS_DOWNLOAD_BLOCKS; break;
        }
    }
    QString text = platform::LoadResString(id);
    return text.isEmpty() ? QStringLiteral("Transferring") : text;
}

} // namespace

// ---- the view's handlers -----------------------------------------------------------------------

CController &CQuillPCView::Controller()
{
    if (!m_pController)
        m_pController = std::make_unique<CController>(*this);
    return *m_pController;
}

void CQuillPCView::OnConnect()
{
    Controller().Connect();
}

void CQuillPCView::OnLeaveOnline()
{
    if (m_bSimulate)
        OnSimulation();
    if (m_bOnline)
        Controller().SwitchOffline(false);
    InvalidateView();
}

void CQuillPCView::OnReadProgram()
{
    Controller().ReadProgram();
}

void CQuillPCView::OnWriteProgram()
{
    Controller().WriteProgram();
}

bool CQuillPCView::OnUpdateTransferCommand() const
{
    const bool idle = !m_pController || !m_pController->IsWorkflowBusy();
    return m_bPortOpen && !m_bOnline && !m_bUploadPending && !m_bDownloadPending && idle;
}

bool CQuillPCView::OnUpdateOnline() const
{
    const bool idle = !m_pController || !m_pController->IsWorkflowBusy();
    return m_bPortOpen && !m_bUploadPending && !m_bDownloadPending && idle;
}

bool CQuillPCView::OnUpdateConnect() const
{
    const bool idle = !m_pController || !m_pController->IsWorkflowBusy();
    return !m_bOnline && idle;
}

bool CQuillPCView::OnUpdateLeaveOnline() const
{
    // Offline or simulating there is nothing to leave; the command would do nothing.
    return m_bOnline && m_bPortOpen;
}

// ---- workflow ends -----------------------------------------------------------------------------

void CController::EndWorkflow(bool bOk, const QString &failure)
{
    m_bLastWorkflowOk = bOk;
    m_strLastFailure = failure;
    m_view.UpdateFrameCommands();
    m_view.InvalidateView();
    if (m_workflowEnded)
        m_workflowEnded(bOk);
}

void CController::CancelTransfer()
{
    if (m_pTransferCancelled)
        *m_pTransferCancelled = true;
}

// ---- connect -----------------------------------------------------------------------------------

void CController::Connect()
{
    if (m_view.m_bSimulate)
        m_view.OnSimulation();
    // An edit open on the front panel ends as its back key ends it: the connection may replace
    // what it edits.
    if (m_view.m_bPanelMode && (m_view.m_panel.m_nPanelEditState == 1 || m_view.m_panel.m_nPanelEditState == 2))
        m_view.m_panel.OnPanelKeyBack();
    if (IsWorkflowBusy())
        return;
    CCommPortDlg dlg;
    // The project's own port is chosen: OK alone then leaves its link as it is, or opens it again.
    if (const int nPort = comm::PortNumberOf(m_strPortName); nPort > 0)
        dlg.SelectPort(nPort - 1);
    bool bHeldElsewhere = false;
    dlg.m_closePort = [this, &bHeldElsewhere] {
        if (m_view.m_bPortOpen && CProtocol::Port().IsOpen()) {
            Disconnect();
            return true;
        }
        // The link is another project's: its port stays open there, and the user must know where
        // (said once the dialog has closed).
        bHeldElsewhere = CProtocol::Port().IsOpen() && g_pCommView && g_pCommView != &m_view;
        return false;
    };
    QPointer<CController> self(this);
    const bool bAccepted = platform::RunModal(dlg) == QDialog::Accepted;
    if (!self)
        return;
    if (!bAccepted) {
        if (bHeldElsewhere)
            SayPortHeld(IDS_CLOSE_PORT_HELD);
        // The message's loop may have closed the project.
        if (self)
            EndWorkflow(false);
        return;
    }
    const QString name = QStringLiteral("COM%1").arg(dlg.m_nPort + 1);
    if (m_view.m_bPortOpen) {
        // The link stays as it is: another port, or a search, needs it closed first.
        if (dlg.m_nSearchMode == 1 || comm::PortLabel(name) != m_strPortLabel)
            Say(IDS_LINK_OPEN_ON_PORT, platform::LoadResString(IDS_LINK_OPEN_ON_PORT).arg(m_strPortLabel));
        // The message's loop may have closed the project.
        if (self)
            EndWorkflow(false);
        return;
    }
    CSerialPort &port = CProtocol::Port();
    const std::uint32_t opened = port.Open(name.toLocal8Bit().constData(), 2048, 2048);
    if (opened == CSerialPort::kErrAlreadyOpen) {
        SayPortHeld(IDS_PORT_ALREADY_OPEN);
        if (self)
            EndWorkflow(false);
        return;
    }
    if (opened != CSerialPort::kOk) {
        // The port said why it cannot be opened, naming the port and its device.
        if (self)
            EndWorkflow(false, QStringLiteral("port"));
        return;
    }
    port.m_strPort = name;
    m_strPortName = name;
    m_strPortLabel = comm::PortLabel(name);
    // A port whose speed or lines cannot be set is not usable: say so instead of talking on it.
    std::uint32_t setup = port.Setup(19200, 8, 0, 0);
    if (setup == CSerialPort::kOk)
        setup = port.SetHandshaking(2);
    if (setup != CSerialPort::kOk) {
        port.Close();
        const comm::CPortFailure failure = comm::PortFailure(name, setup, true);
        Say(failure.nStringId, failure.text);
        if (self)
            EndWorkflow(false, QStringLiteral("setup"));
        return;
    }
    m_bSearchChosen = dlg.m_nSearchMode == 1;
    g_bAutoStationSearch = m_bSearchChosen ? 1 : 0;
    g_pCommView = &m_view;
    m_view.m_nSearchFromId = std::min(dlg.m_nSearchFrom, dlg.m_nSearchTo);
    m_view.m_nSearchToId = std::max(dlg.m_nSearchFrom, dlg.m_nSearchTo);
    g_nStationId = DocumentStation();
    m_nStationAnswered = -1;
    Enqueue(comm::Req(comm::CMD_MR, &CProtocol::BuildMR), [self](const comm::CExchangeResult &r) {
        if (self)
            self->ConnectAfterFirstMR(r);
    }, ConnectOptions());
}

void CController::SayPortHeld(int nStringId)
{
    // The program has one port, and only a connect opens it, naming its project there at once:
    // that project holds the link, connected or still connecting.
    CQuillPCView *pHolder = g_pCommView.data();
    const CQuillPCDoc *pHolderDoc = pHolder ? pHolder->GetDocument() : nullptr;
    const QString label = pHolder && !pHolder->Controller().m_strPortLabel.isEmpty()
                              ? pHolder->Controller().m_strPortLabel
                              : comm::PortLabel(CProtocol::Port().m_strPort);
    Say(nStringId,
        platform::LoadResString(nStringId).arg(label, pHolderDoc ? pHolderDoc->GetTitle() : QStringLiteral("?")));
}

CController::Options CController::ConnectOptions()
{
    // Until the model is known the project may not be the one that gets connected: it takes no
    // ID number from a station check.
    Options options;
    options.bAskStation = false;
    return options;
}

void CController::ConnectAfterFirstMR(const comm::CExchangeResult &mr)
{
    const auto closePort = [this] {
        if (!m_view.m_bPortOpen && CProtocol::Port().IsOpen())
            CProtocol::Port().Close();
    };
    if (mr.Ok()) {
        ConnectIdentify();
        return;
    }
    if (mr.Refused() || !m_bSearchChosen || mr.outcome == comm::Outcome::PortError) {
        SayUnsaidFailure(mr);
        closePort();
        EndWorkflow(false, FailureText(mr));
        return;
    }
    QPointer<CController> self(this);
    RunStationSearch(m_view.m_nSearchFromId, m_view.m_nSearchToId, false, [self, closePort](int nFound) {
        if (!self)
            return;
        if (nFound < 0) {
            closePort();
            self->EndWorkflow(false, QStringLiteral("not found"));
            return;
        }
        // The project takes the number found once the model check has shown it is the one
        // connected.
        g_nStationId = nFound;
        self->ConnectIdentify();
    });
}

void CController::ConnectIdentify()
{
    auto chain = CExchangeChain::Create(*this);
    chain->Then(comm::Req(comm::CMD_SR, &CProtocol::BuildSR), [this](const comm::CExchangeResult &r) {
        if (r.Ok())
            m_strLastSR = r.reply;
        return r.Ok();
    }, ConnectOptions());
    chain->Then(comm::Req(comm::CMD_MR, &CProtocol::BuildMR), [this](const comm::CExchangeResult &r) {
        if (r.Ok())
            m_strLastMR = r.reply;
        return r.Ok();
    }, ConnectOptions());
    QPointer<CController> self(this);
    chain->Run([self](bool ok) {
        if (!self)
            return;
        if (!ok) {
            if (!self->m_view.m_bPortOpen && CProtocol::Port().IsOpen())
                CProtocol::Port().Close();
            self->EndWorkflow(false, QStringLiteral("identify"));
            return;
        }
        // Taking the controller may give the project another model, whose operand table a
        // property dialog open now holds, or open a new project: it waits for such a dialog or
        // menu to close, and nothing else starts on the line meanwhile.
        auto busy = std::make_shared<std::unique_ptr<CBusyScope>>(std::make_unique<CBusyScope>(*self));
        platform::AfterNestedLoops(self.data(), [self, busy] {
            busy->reset();
            self->ConnectAdopt();
        });
    });
}

void CController::ConnectAdopt()
{
    const std::string &mr = m_strLastMR;
    m_nModelCode = HexValue(mr[10]) * 16 + HexValue(mr[11]);
    m_nFirmwareMajor = mr[8] - '0';
    m_nFirmwareMinor = mr[9] - '0';
    m_bControllerRuns = mr[7] == '1';
    m_bPasswordSet = mr[12] == '1';
    const std::optional<int> index = comm::ModelIndexOfCode(m_nModelCode);
    if (!index) {
        // A model this program does not know: neither adopt a stale model nor guess one.
        CProtocol::Port().Close();
        ShowText(platform::LoadResString(IDS_MODEL_UNSUPPORTED).arg(m_nModelCode));
        EndWorkflow(false, QStringLiteral("unsupported"));
        return;
    }
    m_view.m_nDeviceModel = *index;
    CQuillPCDoc *pDoc = m_view.GetDocument();
    const int nFlags = pDoc ? CQuillPCView::GetModelFlags(pDoc->m_nModel) : 0;
    // A project holding blocks the controller's model does not have (a high-speed counter on a
    // model without high-speed inputs), now or in a step Undo can bring back, cannot take that
    // model either: written, its program would carry records the controller cannot run.
    const bool bBlocksDoNotFit =
        pDoc && pDoc->m_nModel != *index && !pDoc->m_pModels.empty() && !ModelHoldsProject(m_view, *index);
    if (!comm::ModelCodeFits(m_nModelCode, nFlags) || bBlocksDoNotFit) {
        // The project cannot hold this controller's program, or the controller's model cannot
        // hold the project's: a new project for its model, with the ID number the controller
        // answers to. The user's project keeps everything it had.
        CQuillPCView *pNew = s_openProjectForModel ? s_openProjectForModel(*index, g_nStationId) : nullptr;
        if (!pNew) {
            CProtocol::Port().Close();
            EndWorkflow(false, QStringLiteral("model"));
            return;
        }
        // Said at once: the user's project stays behind, not connected, and the next command
        // goes to the new one, whose window is in front; the user's is named by its title.
        const auto modelName = [](const CQuillPCDoc *pModelDoc) {
            return pModelDoc && pModelDoc->m_pModel ? app::ToDisplayText(pModelDoc->m_pModel->m_strName)
                                                    : QString();
        };
        const QPointer<CController> self(this);
        const QPointer<CQuillPCView> pNewView(pNew);
        {
            // Nothing else starts on the line while the message is up.
            const CBusyScope busy(*this);
            Say(IDS_MODEL_NEW_PROJECT, platform::LoadResString(IDS_MODEL_NEW_PROJECT)
                                           .arg(modelName(pNew->GetDocument()), modelName(pDoc),
                                                pDoc ? pDoc->GetTitle() : QString()));
            if (!self)
                return;
        }
        const QString portName = m_strPortName;
        const QString portLabel = m_strPortLabel;
        const bool bSearch = m_bSearchChosen;
        EndWorkflow(true);
        // The new project may have been closed while the message was up: the port it was to
        // take is closed then.
        if (!pNewView) {
            if (CProtocol::Port().IsOpen())
                CProtocol::Port().Close();
            return;
        }
        CController &next = pNewView->Controller();
        next.m_bSearchChosen = bSearch;
        next.m_strPortName = portName;
        next.m_strPortLabel = portLabel;
        next.Reconnect();
        return;
    }
    if (pDoc && m_nStationAnswered == g_nStationId && g_nStationId != pDoc->m_nStationNo) {
        // The controller answered under another ID number than the project's: the project that
        // will be connected is this one, and the user decides whether it takes that number.
        const QPointer<CController> self(this);
        bool bUse = false;
        {
            const CBusyScope busy(*this);
            bUse = ConfirmText(platform::LoadResString(IDS_ADOPT_STATION).arg(g_nStationId).arg(pDoc->m_nStationNo));
        }
        if (!self)
            return;
        pDoc = m_view.GetDocument();
        if (!bUse || !pDoc || !CProtocol::Port().IsOpen()) {
            // The link ends as asked, with nothing more to say.
            if (CProtocol::Port().IsOpen())
                CProtocol::Port().Close();
            EndWorkflow(false, QStringLiteral("station"));
            return;
        }
    }
    m_nStationAnswered = -1;
    if (pDoc && pDoc->m_nModel != *index) {
        // The project takes the controller's model: a change to what it stores. Every diagram its
        // undo steps hold fits that model too (checked above), so the history stays: connecting
        // takes none of the user's steps away.
        pDoc->SetModel(*index, pDoc->m_nStationNo);
        pDoc->SetModifiedFlag(true);
        m_view.RebuildOperandUsage();
        // The front panel is drawn for the model's terminals.
        m_view.ComputePanelLayout();
    }
    AdoptStation(g_nStationId);
    m_view.m_bPortOpen = 1;
    m_view.UpdateLinkAddresses();
    m_view.m_nLcdLanguage = m_strLastSR[7] - '0';
    m_view.m_strDeviceVersion = std::to_string(m_nFirmwareMajor) + "." + std::to_string(m_nFirmwareMinor);
    m_runMode = m_bControllerRuns ? RunMode::Running : RunMode::Stopped;
    ShowLinkState();
    if (m_bControllerRuns) {
        EndWorkflow(true);
        SwitchOnline();
        return;
    }
    m_view.KillTimer(TIMER_CONNECTION);
    m_view.StartViewTimer(TIMER_CONNECTION);
    EndWorkflow(true);
}

void CController::Reconnect()
{
    g_pCommView = &m_view;
    g_bAutoStationSearch = m_bSearchChosen ? 1 : 0;
    g_nStationId = DocumentStation();
    QPointer<CController> self(this);
    Enqueue(comm::Req(comm::CMD_MR, &CProtocol::BuildMR), [self](const comm::CExchangeResult &r) {
        if (!self)
            return;
        CController &c = *self;
        if (!r.Ok()) {
            c.SayUnsaidFailure(r);
            if (CProtocol::Port().IsOpen())
                CProtocol::Port().Close();
            c.EndWorkflow(false, FailureText(r));
            return;
        }
        c.m_nModelCode = HexValue(r.reply[10]) * 16 + HexValue(r.reply[11]);
        c.m_nFirmwareMajor = r.reply[8] - '0';
        c.m_nFirmwareMinor = r.reply[9] - '0';
        c.m_view.m_strDeviceVersion = std::to_string(c.m_nFirmwareMajor) + "." + std::to_string(c.m_nFirmwareMinor);
        c.m_view.UpdateLinkAddresses();
        c.m_view.m_bPortOpen = 1;
        c.TakeModeReply(r.reply);
        c.ShowLinkState();
        if (r.reply[7] == '1') {
            c.EndWorkflow(true);
            c.SwitchOnline();
            return;
        }
        c.Enqueue(comm::Req(comm::CMD_SR, &CProtocol::BuildSR), [self](const comm::CExchangeResult &sr) {
            if (!self)
                return;
            self->SayUnsaidFailure(sr);
            if (sr.Ok()) {
                self->m_strLastSR = sr.reply;
                self->m_view.m_nLcdLanguage = sr.reply[7] - '0';
                self->m_view.StartViewTimer(TIMER_CONNECTION);
            }
            self->EndWorkflow(sr.Ok());
        });
    });
}

// ---- password step -----------------------------------------------------------------------------

void CController::PasswordStep(bool bVerifyOnly, std::function<void(bool)> done)
{
    QPointer<CController> self(this);
    const int nPassword = m_view.m_nPassword;
    Enqueue(comm::Req(comm::CMD_PA, [nPassword] { return CProtocol::BuildPA(nPassword); }),
             [self, done, bVerifyOnly](const comm::CExchangeResult &r) {
                 if (!self)
                     return;
                 if (!r.Ok()) {
                     self->SayUnsaidFailure(r);
                     done(false);
                     return;
                 }
                 if (r.reply[7] == '1') {
                     // The project's password does not open this controller: the user types it.
                     CPasswordDlg dlg(&self->m_view, self->m_view.DeviceLink(), bVerifyOnly);
                     platform::RunModal(dlg);
                     if (!self)
                         return;
                     const bool bAccepted = bVerifyOnly ? dlg.m_bAccepted != 0 : dlg.m_bDone != 0;
                     if (!bAccepted) {
                         self->ShowString(IDS_PASSWORD_WRONG);
                         done(false);
                         return;
                     }
                     if (bVerifyOnly)
                         self->m_view.m_nPassword = dlg.m_nPassword;
                 }
                 done(true);
             });
}

// ---- online mode, run and stop ----------------------------------------------------------------

std::array<int, 2> comm::OnlineMenuPositions(int nMenus)
{
    // The project menu bar has six menus; with the window menu of a maximised child in front,
    // every place moves one on.
    if (nMenus == 6)
        return {4, 0};
    return {5, 1};
}

void CController::EnableOnlineMenus(bool bEnable)
{
    if (m_enableOnlineMenus) {
        m_enableOnlineMenus(bEnable);
        return;
    }
    CMainFrame *frame = AfxGetMainWnd();
    if (!frame)
        return;
    const QList<QAction *> menus = frame->menuBar()->actions();
    for (const int at : comm::OnlineMenuPositions(static_cast<int>(menus.size()))) {
        if (at < menus.size())
            menus[at]->setEnabled(bEnable);
    }
}

void CController::PanelBeforeOnline()
{
    CFrontPanel &panel = m_view.m_panel;
    // A menu page the live controller has no use for (or one left mid-edit) goes back to the main
    // menu; the run/stop and clock pages stay.
    if (panel.m_nLcdScreen == 2 &&
        ((panel.m_nLcdMenuPage != 1 && panel.m_nLcdMenuPage != 2) || panel.m_nPanelEditState == -1)) {
        panel.m_nLcdMenuPage = 0;
        panel.BuildMainMenu();
        panel.m_nLcdMenuTop = 0;
        panel.m_nLcdCursor = 0;
        panel.m_nCursorGlyph = lcd::kMenuMarker;
    }
}

void CController::PanelEnterOnline()
{
    CFrontPanel &panel = m_view.m_panel;
    if (panel.m_nLcdScreen == 2 && panel.m_nLcdMenuPage == 0) {
        panel.BuildMainMenu();
        panel.m_nLcdMenuTop = 0;
        panel.m_nLcdCursor = 0;
    }
    panel.m_bHmiKeyMode = 0;
    panel.m_bHmiFieldCursor = 0;
    panel.m_bHmiFieldEdit = 0;
    panel.m_nPanelEditState = 0;
    // The I/O panel shows the controller's points (in panel mode it waits hidden: the front
    // panel has terminals of its own).
    if (!m_view.m_pIOSimDlg)
        m_view.OnIOSimPanel();
    if (m_view.m_bPanelMode) {
        if (m_view.m_pIOSimDlg)
            m_view.m_pIOSimDlg->hide();
        panel.BuildMainMenu();
        panel.m_nLcdMenuPage = 0;
        panel.m_nLcdCursor = 0;
        panel.m_nCursorGlyph = lcd::kMenuMarker;
        m_view.StartViewTimer(viewtimers::kLcdBlink, true);
    }
}

void CController::PanelLeaveOnline()
{
    CFrontPanel &panel = m_view.m_panel;
    DropWindow(m_view.m_pValueDlg);
    DropWindow(m_view.m_pTogglePanelDlg);
    DropWindow(m_view.m_pIOSimDlg);
    m_view.m_nTool = 0;
    panel.m_nHmiCount = 0;
    panel.m_bHmiFieldCursor = 0;
    panel.m_bHmiKeyMode = 0;
    panel.m_bHmiFieldEdit = 0;
    if (panel.m_nLcdScreen == 1 && !panel.m_bPasswordPage) {
        panel.BuildRunScreen();
    } else if (panel.m_nLcdScreen == 2 && panel.m_nLcdMenuPage == 2 && panel.m_nPanelItem) {
        // The parameter page shown goes back to the project's values; the special blocks' own
        // screen is reached through the same call.
        panel.BuildParamScreen(panel.m_nPanelItem, -1, -1);
        if (m_view.m_bPortOpen)
            m_view.StartViewTimer(TIMER_CONNECTION);
    }
}

void CController::RestoreConnectedState()
{
    if (!m_view.m_bOnline) {
        EnableOnlineMenus(true);
        if (m_view.m_bPanelMode && !m_view.IsTimerSet(viewtimers::kLcdBlink))
            m_view.StartViewTimer(viewtimers::kLcdBlink);
    }
    if (m_view.m_bPortOpen && !m_view.IsTimerSet(TIMER_CONNECTION))
        m_view.StartViewTimer(TIMER_CONNECTION);
    m_view.UpdateFrameCommands();
}

void CController::AddOnlineChecks(CExchangeChain &chain)
{
    chain.Then(comm::Req(comm::CMD_SR, &CProtocol::BuildSR), [this](const comm::CExchangeResult &r) {
        if (!r.Ok())
            return false;
        m_strLastSR = r.reply;
        if (r.reply[8] != '1') {
            ShowString(IDS_ONLINE_REFUSED);
            return false;
        }
        return true;
    });
    chain.Then(comm::Req(comm::CMD_MR, &CProtocol::BuildMR), [this](const comm::CExchangeResult &r) {
        if (r.Ok())
            TakeModeReply(r.reply);
        return r.Ok();
    });
}

void CController::SwitchOnline()
{
    if (m_view.m_bSimulate)
        m_view.OnSimulation();
    if (m_view.m_bOnline || !m_view.m_bPortOpen || IsWorkflowBusy())
        return;
    PanelBeforeOnline();
    // Off before the first exchange; any failure on the way gives them back.
    EnableOnlineMenus(false);
    g_nStationId = DocumentStation();
    auto chain = CExchangeChain::Create(*this);
    AddOnlineChecks(*chain);
    QPointer<CController> self(this);
    chain->Run([self](bool ok) {
        if (!self)
            return;
        if (!ok) {
            self->RestoreConnectedState();
            self->EndWorkflow(false, QStringLiteral("online"));
            return;
        }
        self->m_view.KillTimer(TIMER_CONNECTION);
        if (self->m_view.m_bPanelMode)
            self->m_view.KillTimer(viewtimers::kLcdBlink);
        const bool bRead = self->ConfirmString(IDS_ONLINE_READ_FIRST);
        // The question's loop may have closed the project.
        if (!self)
            return;
        if (bRead && self->m_bPasswordSet) {
            self->PasswordStep(true, [self](bool bAccepted) {
                if (!self)
                    return;
                if (!bAccepted) {
                    self->RestoreConnectedState();
                    self->EndWorkflow(false, QStringLiteral("password"));
                    return;
                }
                self->OnlineAfterChecks(true);
            });
            return;
        }
        self->OnlineAfterChecks(bRead);
    });
}

void CController::OnlineAfterChecks(bool bReadFirst)
{
    m_view.m_deviceSettings[2] = m_strLastSR[9] - '0';
    m_view.m_nLcdLanguage = m_strLastSR[7] - '0';
    const auto enter = [this](bool bReading) {
        NewPollSession();
        m_paramMismatches.clear();
        m_view.m_bRunning = 1;
        PanelEnterOnline();
        m_view.m_bOnline = 1;
        m_view.ComputePanelLayout();
        for (int i = 0; i < m_view.m_items.GetCount(); ++i)
            ShowLiveValues(*m_view.m_items[i]);
        for (CWire &wire : m_view.m_wires)
            wire.m_bOnline = 1;
        m_view.StartViewTimer(viewtimers::kGoOnline);
        // The mode pane says "running" once the controller has taken the run request: a read
        // first leaves it in the mode it was found in until then.
        ShowLinkState();
        if (bReading) {
            m_view.m_bUploadPending = 1;
            m_view.StartViewTimer(TIMER_UPLOAD);
            m_view.StartViewTimer(viewtimers::kRunRequest);
        }
        EndWorkflow(true);
    };
    QPointer<CController> self(this);
    if (bReadFirst) {
        CQuillPCDoc *pDoc = m_view.GetDocument();
        if (pDoc && pDoc->IsModified() && ConfirmString(IDS_SAVE_CHANGES) && self)
            pDoc->OnFileSaveAs();
        // The question's loop, and the file dialog's, may have closed the project.
        if (self)
            enter(true);
        return;
    }
    if (m_bClosing) {
        // The user closed the project while going online was under way: a controller started
        // now would only be stopped again. The run request waits for the close, and goes out if
        // the close ends with the project still online.
        m_bRunRequestHeld = true;
        enter(false);
        return;
    }
    Enqueue(comm::Req(comm::CMD_RU, &CProtocol::BuildRU), [self, enter](const comm::CExchangeResult &r) {
        if (!self)
            return;
        self->NoteRunRequest(r, RunMode::Running);
        if (!r.Ok()) {
            self->SayUnsaidFailure(r);
            if (!self)
                return;
            self->RestoreConnectedState();
            self->EndWorkflow(false, FailureText(r));
            return;
        }
        enter(false);
    });
}

void CController::SwitchOffline(bool bStopController, std::function<void()> stopped)
{
    if (!m_view.m_bOnline) {
        if (stopped)
            stopped();
        return;
    }
    // The polls of online mode end here: one on the line ends once it is answered, and what it
    // read goes nowhere.
    NewPollSession();
    m_view.m_bOnline = 0;
    m_view.m_bRunning = 0;
    m_view.m_panel.m_nPanelEditState = 0;
    for (const int id : {viewtimers::kBlockPoll, viewtimers::kStatusPoll, viewtimers::kGoOnline,
                         viewtimers::kRunRequest})
        m_view.KillTimer(id);
    m_view.m_sim.m_ioI.fill(0);
    m_view.m_sim.m_ioX.fill(0);
    m_view.m_sim.m_ioY.fill(0);
    m_view.m_sim.m_ioQ.fill(0);
    m_view.m_sim.m_ioM.fill(0);
    m_view.m_sim.m_ioN.fill(0);
    // The controller's analog values go with online mode, as a run's go with the run.
    m_view.m_sim.m_fAnalogIn.fill(0.0f);
    EnableOnlineMenus(true);
    PanelLeaveOnline();
    const bool bSend = bStopController && !m_view.m_bSkipStopOnOffline && m_view.m_bPortOpen;
    const auto rest = [this] {
        for (int i = 0; i < m_view.m_items.GetCount(); ++i) {
            CItemBase *item = m_view.m_items[i];
            item->m_nState = 0;
            item->m_bStateAlt = 0;
            item->m_bShowCurrent = 0;
            // The controller's last values go with online mode; the blocks show their own again,
            // as they were before.
            if (auto *pCounter = dynamic_cast<CCounter *>(item))
                pCounter->m_fCurFixedTime = 0.0f;
        }
        for (CWire &wire : m_view.m_wires) {
            wire.m_bOnline = 0;
            wire.m_bSimulation = 0;
            wire.m_bHighlight = 0;
        }
        if (m_view.m_bPortOpen && !m_view.IsTimerSet(TIMER_CONNECTION))
            m_view.StartViewTimer(TIMER_CONNECTION);
        if (!m_view.m_bPanelMode) {
            if (CMainFrame *frame = AfxGetMainWnd()) {
                frame->m_bDiagramBarVisible = 1;
                if (frame->m_wndDiagramBar)
                    frame->m_wndDiagramBar->show();
            }
        }
        m_view.ComputePanelLayout();
        m_view.InvalidateView();
        m_view.UpdateFrameCommands();
    };
    if (!bSend) {
        rest();
        if (stopped)
            stopped();
        return;
    }
    QPointer<CController> self(this);
    const bool bClosing = m_bClosingStop;
    const auto sent = [self, rest, stopped, bClosing](const comm::CExchangeResult &r) {
        if (!self)
            return;
        // The view is offline either way; a controller that did not take the stop runs on, and
        // the user must know it, as a failed Stop says. A closing project's stop is said even
        // when the close silenced the rest: the project and its link are about to go, and
        // nothing else will tell that the controller may still be running.
        self->NoteRunRequest(r, RunMode::Stopped);
        if (!r.Ok() && bClosing && r.outcome != comm::Outcome::Cancelled) {
            // A poll that found the controller gone ended the link before the stop could go out:
            // the close says that, not that the port failed.
            const QString why = r.outcome == comm::Outcome::PortError && !self->m_strLinkEnd.isEmpty()
                                    ? self->m_strLinkEnd
                                    : FailureText(r);
            self->Tell(IDS_CLOSING_STOP_FAILED, platform::LoadResString(IDS_CLOSING_STOP_FAILED).arg(why));
        } else {
            self->SayUnsaidFailure(r);
        }
        if (!self)
            return;
        rest();
        if (stopped)
            stopped();
    };
    // A poll may be on the line: the stop goes right after it. A closing project's stop is not
    // followed by a search for the controller: its port closes next.
    Options options;
    options.bRecover = !m_bClosingStop;
    comm::CRequest stop = comm::Req(comm::CMD_ST, &CProtocol::BuildST);
    // Nothing else will tell a closing project's user whether the controller stopped: its last
    // attempt listens on for a late reply, which says the stop was taken.
    stop.bAwaitLate = m_bClosingStop;
    Enqueue(std::move(stop), sent, options);
}

bool CController::StopForClosing(std::function<void()> stopped)
{
    if (!m_view.m_bOnline)
        return true;
    // A program read still on its records ends first (the stop must not go out between them);
    // the view goes away with it.
    EndWorkForClosing();
    // The wait cursor stays while the stop waits for its answer. It goes with the stop's
    // callback, also when a closing view drops that callback unrun.
    struct Waiting
    {
        Waiting() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
        ~Waiting() { QGuiApplication::restoreOverrideCursor(); }
        Waiting(const Waiting &) = delete;
        Waiting &operator=(const Waiting &) = delete;
    };
    auto bStoppedAtOnce = std::make_shared<bool>(false);
    auto waiting = std::make_shared<std::unique_ptr<Waiting>>();
    QPointer<CController> self(this);
    m_bClosingStop = true;
    SwitchOffline(true, [self, bStoppedAtOnce, waiting, stopped = std::move(stopped)] {
        if (!*waiting) {
            *bStoppedAtOnce = true;
            return;
        }
        waiting->reset();
        // The close goes on once the stop's own callbacks are done with this controller.
        if (self && stopped)
            QMetaObject::invokeMethod(self.data(), stopped, Qt::QueuedConnection);
    });
    m_bClosingStop = false;
    if (*bStoppedAtOnce)
        return true;
    *waiting = std::make_unique<Waiting>();
    return false;
}

CController::Work CController::RunningWork() const
{
    if (m_view.m_bDownloadPending)
        return Work::Write;
    if (m_view.m_bUploadPending || m_pUploadLayout)
        return Work::Read;
    // A recovery's search while a transfer waits for it counts as that transfer's (above).
    if (m_pSearch)
        return Work::Search;
    return Work::None;
}

bool CController::IsIdleForClosing() const
{
    return !IsWorkflowBusy() && !TransferPending() && !m_pUploadLayout;
}

void CController::SetClosing(bool bClosing)
{
    m_bClosing = bClosing;
    // Whichever way: what a close ended has ended by the time it asks again (or lets go), and
    // what ends from now on was not asked for, such as a link lost under the save question.
    m_bEndingForClose = false;
    if (bClosing)
        return;
    if (std::exchange(m_bRunRequestHeld, false) && m_view.m_bOnline)
        m_view.StartViewTimer(viewtimers::kRunRequest);
}

void CController::EndWorkForClosing()
{
    m_bClosing = true;
    m_bEndingForClose = true;
    CancelTransfer();
    // A transfer that has not sent its first record yet does not start.
    StopPendingTransfers();
    if (m_pSearch)
        m_pSearch->reject();
}

void CController::Run()
{
    if (m_view.m_bPortOpen && !m_view.m_bOnline)
        SwitchOnline();
}

void CController::Stop()
{
    if (!m_view.m_bPortOpen || m_view.m_bOnline)
        return;
    QPointer<CController> self(this);
    Enqueue(comm::Req(comm::CMD_ST, &CProtocol::BuildST), [self](const comm::CExchangeResult &r) {
        if (!self)
            return;
        self->NoteRunRequest(r, RunMode::Stopped);
        self->SayUnsaidFailure(r);
    });
}

// ---- program write -----------------------------------------------------------------------------

void CController::WriteProgram()
{
    if (m_view.m_bSimulate)
        m_view.OnSimulation();
    if (IsWorkflowBusy())
        return;
    // A refusal's message runs the event loop, which may close the project.
    QPointer<CController> self(this);
    if (m_view.m_bOnline) {
        ShowString(IDS_WRITE_REFUSED_RUNNING);
        if (self)
            EndWorkflow(false);
        return;
    }
    // The refusal names the block at fault, as entering the front panel does.
    if (const auto fault = m_view.DiagramFaultMessage()) {
        Say(fault->first, fault->second);
        if (self)
            EndWorkflow(false);
        return;
    }
    // A function block whose number the controller cannot hold would be written and never read
    // back: refuse the write before anything is sent, naming the block.
    for (int i = 0; i < m_view.m_items.GetCount(); ++i) {
        const CItemBase &item = *m_view.m_items[i];
        const int n = RecordNumberOf(item);
        if (IsFunctionBlockType(item.m_nType) && n != -1 && (n < 1 || n > 15)) {
            ShowText(platform::LoadResString(IDS_BLOCK_NUMBER_RANGE)
                         .arg(QString::fromStdString(item.m_strName))
                         .arg(n));
            if (self)
                EndWorkflow(false, QStringLiteral("number"));
            return;
        }
    }
    // Every record is built once before anything is sent: one the controller could not carry, or
    // could not give back, must not be found after the program was cleared.
    comm::CRecordError imageError;
    const std::optional<std::vector<comm::CRecord>> image = ProgramImage(&imageError);
    if (!image) {
        ShowText(imageError.text.isEmpty() ? platform::LoadResString(IDS_PROGRAM_CANNOT_WRITE) : imageError.text);
        if (self)
            EndWorkflow(false, QStringLiteral("image"));
        return;
    }
    const std::size_t nRecords = image->size();
    const bool bErases = std::none_of(image->begin(), image->end(),
                                      [](const comm::CRecord &rec) { return IsBlockRecord(rec.nIndex); });
    g_nStationId = DocumentStation();
    auto chain = CExchangeChain::Create(*this);
    chain->Then(comm::Req(comm::CMD_MR, &CProtocol::BuildMR), [this](const comm::CExchangeResult &r) {
        if (!r.Ok())
            return false;
        TakeModeReply(r.reply);
        const int code = HexValue(r.reply[10]) * 16 + HexValue(r.reply[11]);
        const CQuillPCDoc *pDoc = m_view.GetDocument();
        if (!comm::ModelCodeFits(code, pDoc ? CQuillPCView::GetModelFlags(pDoc->m_nModel) : 0)) {
            ShowString(IDS_WRITE_REFUSED_MODEL);
            return false;
        }
        if (r.reply[7] == '1') {
            ShowString(IDS_WRITE_REFUSED_RUNNING);
            return false;
        }
        return true;
    });
    chain->Then(comm::Req(comm::CMD_SR, &CProtocol::BuildSR), [this](const comm::CExchangeResult &r) {
        if (r.Ok())
            m_strLastSR = r.reply;
        return r.Ok();
    });
    chain->Run([self, nRecords, bErases](bool ok) {
        if (!self)
            return;
        CController &c = *self;
        if (!ok) {
            c.RestoreConnectedState();
            c.EndWorkflow(false, QStringLiteral("write"));
            return;
        }
        const auto settingsArgs = [&c] {
            const auto &s = c.m_view.m_deviceSettings;
            return CProtocol::BuildSW(c.m_view.m_nLcdLanguage, s[2], s[0], s[1], s[3]);
        };
        const auto afterPassword = [self, settingsArgs, nRecords, bErases](bool bAccepted) {
            if (!self)
                return;
            CController &c = *self;
            if (!bAccepted) {
                c.RestoreConnectedState();
                c.EndWorkflow(false, QStringLiteral("password"));
                return;
            }
            c.m_view.KillTimer(TIMER_CONNECTION);
            // A diagram without blocks writes no program: the controller's is cleared, and the
            // question says so.
            const bool bConfirmed = c.ConfirmString(bErases ? IDS_CONFIRM_WRITE_ERASE : IDS_CONFIRM_WRITE);
            if (!self)
                return;
            if (!bConfirmed) {
                c.RestoreConnectedState();
                c.EndWorkflow(false, QStringLiteral("declined"));
                return;
            }
            c.m_view.m_bDownloadPending = 1;
            auto prep = CExchangeChain::Create(c);
            // What went wrong is said once, in the write's own ending message.
            const Options quiet = comm::QuietOptions(true);
            auto pFailure = std::make_shared<std::optional<comm::CExchangeResult>>();
            prep->Then(comm::Req(comm::CMD_CL, &CProtocol::BuildCL), [pFailure](const comm::CExchangeResult &r) {
                if (!r.Ok())
                    *pFailure = r;
                return r.Ok();
            }, quiet);
            auto pNotes = std::make_shared<QString>();
            prep->Then(comm::Req(comm::CMD_SW, settingsArgs), [pNotes, pFailure](const comm::CExchangeResult &r) {
                if (!r.Ok()) {
                    *pNotes += CController::FailureText(r) + QLatin1Char('\n');
                    if (!*pFailure)
                        *pFailure = r;
                }
                return true;
            }, quiet);
            prep->Then(
                comm::Req(comm::CMD_XW,
                          [self] {
                              const auto &s = self->m_view.m_deviceSettings;
                              return CProtocol::BuildXW(s[5], s[4]);
                          }),
                [pNotes, pFailure](const comm::CExchangeResult &r) {
                    if (!r.Ok()) {
                        *pNotes += CController::FailureText(r) + QLatin1Char('\n');
                        if (!*pFailure)
                            *pFailure = r;
                    }
                    return true;
                }, quiet);
            prep->Run([self, pNotes, pFailure, nRecords](bool bPrepared) {
                if (!self)
                    return;
                CController &c = *self;
                // A clear the controller refused left its program as it was; any other failure
                // from here on may have left it without one (a link that ended meanwhile
                // included).
                const bool bRefusedClear = !bPrepared && *pFailure && (*pFailure)->Refused();
                if (!bPrepared || !c.m_view.m_bDownloadPending || !c.m_view.m_bPortOpen) {
                    c.m_view.m_bDownloadPending = 0;
                    c.m_view.KillTimer(TIMER_DOWNLOAD);
                    const QString why = *pFailure ? FailureText(**pFailure) : FailureText(comm::CExchangeResult{});
                    if (bRefusedClear)
                        c.SayFailure(**pFailure);
                    else
                        c.Say(IDS_PROGRAM_WRITE_ENDED,
                              platform::LoadResString(IDS_PROGRAM_WRITE_ENDED).arg(0).arg(nRecords).arg(why));
                    if (!self)
                        return;
                    c.RestoreConnectedState();
                    c.EndWorkflow(false, bRefusedClear ? QStringLiteral("clear") : why);
                    return;
                }
                if (!pNotes->isEmpty())
                    self->Say(IDS_SETTINGS_NOT_WRITTEN, platform::LoadResString(IDS_SETTINGS_NOT_WRITTEN).arg(*pNotes));
                if (!self)
                    return;
                self->m_view.StartViewTimer(TIMER_DOWNLOAD);
                self->m_view.StartViewTimer(TIMER_CONNECTION);
            });
        };
        const auto passwordThen = [self, afterPassword](std::function<void(bool)> next) {
            if (self && self->m_bPasswordSet)
                self->PasswordStep(false, next);
            else
                next(true);
        };
        if (c.m_strLastSR[8] != '1') {
            const bool bConfirmed = c.ConfirmString(IDS_WRITE_SETTINGS_FIRST);
            if (!self)
                return;
            if (!bConfirmed) {
                c.RestoreConnectedState();
                c.EndWorkflow(false, QStringLiteral("declined"));
                return;
            }
            passwordThen([self, settingsArgs, passwordThen, afterPassword](bool bAccepted) {
                if (!self)
                    return;
                if (!bAccepted) {
                    afterPassword(false);
                    return;
                }
                self->Enqueue(comm::Req(comm::CMD_SW, settingsArgs),
                               [self, passwordThen, afterPassword](const comm::CExchangeResult &r) {
                                   if (!self)
                                       return;
                                   if (!r.Ok()) {
                                       self->SayUnsaidFailure(r);
                                       if (!self)
                                           return;
                                       self->RestoreConnectedState();
                                       self->EndWorkflow(false, FailureText(r));
                                       return;
                                   }
                                   passwordThen(afterPassword);
                               });
            });
            return;
        }
        passwordThen(afterPassword);
    });
}

std::optional<std::vector<comm::CRecord>> CController::ProgramImage(comm::CRecordError *pError) const
{
    const CQuillPCDoc *pDoc = m_view.GetDocument();
    if (pDoc && pDoc->m_pOperandTable) {
        if (std::optional<comm::CRecordError> error = comm::CheckNumbersFitModel(
                m_view.m_items, comm::CRecordLimits::FromTable(*pDoc->m_pOperandTable))) {
            if (pError)
                *pError = std::move(*error);
            return std::nullopt;
        }
    }
    std::array<comm::Glyph32, 40> glyphs{};
    for (std::size_t i = 0; i < 40; ++i)
        std::copy(m_view.m_userGlyphs[i].begin(), m_view.m_userGlyphs[i].end(), glyphs[i].begin());
    return comm::BuildProgramImage(m_view.m_items, m_view.m_pins, glyphs, m_view.m_analogSettings, DocumentStation(),
                                   m_view.m_nPassword, pError);
}

void CController::StartDownload()
{
    comm::CRecordError error;
    const std::optional<std::vector<comm::CRecord>> image = ProgramImage(&error);
    if (!image) {
        m_view.m_bDownloadPending = 0;
        QPointer<CController> self(this);
        ShowText(error.text.isEmpty() ? platform::LoadResString(IDS_PROGRAM_CANNOT_WRITE) : error.text);
        if (!self)
            return;
        RestoreConnectedState();
        EndWorkflow(false, QStringLiteral("image"));
        return;
    }
    auto records = std::make_shared<std::vector<comm::CRecord>>(*image);
    CProgressDlg *pProgress = ProgressDialog();
    const QSize client = m_view.viewport()->size();
    pProgress->move(m_view.mapToGlobal(QPoint(client.width() / 3, client.height() - client.height() / 5)));
    if (m_view.m_items.GetCount() > 0)
        pProgress->show();
    auto cancelled = std::make_shared<bool>(false);
    m_pTransferCancelled = cancelled;
    m_bTransferRunning = true;
    auto notes = std::make_shared<QString>();
    auto busy = std::make_shared<std::unique_ptr<CBusyScope>>(std::make_unique<CBusyScope>(*this));
    auto step = std::make_shared<std::function<void(std::size_t)>>();
    std::weak_ptr<std::function<void(std::size_t)>> weakStep = step;
    QPointer<CController> self(this);
    const auto finish = [self, records, notes, busy](bool ok, std::size_t nSent, const QString &failure) {
        busy->reset();
        if (!self)
            return;
        CController &c = *self;
        c.m_view.m_bDownloadPending = 0;
        c.m_bTransferRunning = false;
        c.m_pTransferCancelled.reset();
        c.HideProgress();
        c.RestoreConnectedState();
        if (ok) {
            c.Say(IDS_PROGRAM_WRITTEN, platform::LoadResString(IDS_PROGRAM_WRITTEN)
                                           .arg(records->size())
                                           .arg(notes->isEmpty() ? QString() : QStringLiteral("\n") + *notes));
        } else {
            c.Say(IDS_PROGRAM_WRITE_ENDED, platform::LoadResString(IDS_PROGRAM_WRITE_ENDED)
                                               .arg(nSent)
                                               .arg(records->size())
                                               .arg(failure));
        }
        // The message's loop may have closed the project.
        if (self)
            c.EndWorkflow(ok, failure);
    };
    *step = [self, records, cancelled, notes, weakStep, finish, pProgress = QPointer<CProgressDlg>(pProgress)](
                std::size_t i) mutable {
        if (!self)
            return;
        if (*cancelled) {
            finish(false, i, platform::LoadResString(IDS_WRITE_CANCELLED));
            return;
        }
        if (i >= records->size()) {
            finish(true, i, {});
            return;
        }
        const comm::CRecord &rec = (*records)[i];
        // The pass: records of one kind in a row.
        const int nKey = PassKeyOf(rec);
        std::size_t first = i;
        while (first > 0 && PassKeyOf((*records)[first - 1]) == nKey)
            --first;
        std::size_t last = i;
        while (last + 1 < records->size() && PassKeyOf((*records)[last + 1]) == nKey)
            ++last;
        if (pProgress) {
            pProgress->SetPass(PassTextOf(rec.nIndex, false, rec.frame.size() > 7 ? rec.frame[7] : 'Q'),
                               static_cast<int>(last - first + 1));
            pProgress->SetPosition(static_cast<int>(i - first));
        }
        auto again = weakStep.lock();
        const std::string frame = rec.frame;
        const int nIndex = rec.nIndex;
        // The ID number and the channels go out with the number in force when they are sent.
        std::function<std::string()> build;
        if (nIndex == comm::CMD_IW) {
            const int nId = self->DocumentStation();
            build = [nId] { return CProtocol::BuildIW(nId); };
        } else {
            build = [frame, nIndex] {
                std::string f = frame;
                if (f.size() > 4) {
                    f[2] = CProtocol::HexDigit(g_nStationId / 10);
                    f[3] = CProtocol::HexDigit(g_nStationId % 10);
                    CProtocol::AppendChecksum(f, g_anRequestLen.at(static_cast<std::size_t>(nIndex)));
                }
                return f;
            };
        }
        // Each failure is said once, in the write's ending message or its notes.
        const Options quiet = comm::QuietOptions(true);
        self->Enqueue(comm::Req(nIndex, build), [self, again, i, nIndex, records, notes, finish](
                                                     const comm::CExchangeResult &r) mutable {
            if (!self || !again)
                return;
            if (r.Ok() || r.outcome == comm::Outcome::Cancelled) {
                if (r.outcome == comm::Outcome::Cancelled) {
                    finish(false, i, platform::LoadResString(IDS_WRITE_CANCELLED));
                    return;
                }
                (*again)(i + 1);
                return;
            }
            if (nIndex == comm::CMD_IW) {
                *notes += platform::LoadResString(IDS_ID_NOT_WRITTEN).arg(FailureText(r)) + QLatin1Char('\n');
                (*again)(i + 1);
                return;
            }
            if (nIndex == comm::CMD_AW) {
                *notes += platform::LoadResString(IDS_ANALOG_NOT_WRITTEN).arg(FailureText(r)) + QLatin1Char('\n');
                std::size_t next = i + 1;
                while (next < records->size() && (*records)[next].nIndex == comm::CMD_AW)
                    ++next;
                (*again)(next);
                return;
            }
            finish(false, i, FailureText(r));
        }, quiet);
    };
    // The step function lives until the write ends.
    m_pTransferStep = step;
    (*step)(0);
}
