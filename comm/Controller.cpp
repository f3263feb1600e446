// The exchange policy of the connection: exchanges with their recovery, the station check and
// search, sequences of exchanges, and the messages that tell the user what failed.
#include "comm/Controller.h"

#include "app/AppGlobals.h"
#include "app/DocTemplate.h"
#include "app/MessageDlg.h"
#include "app/QuillPCDoc.h"
#include "comm/CommDialogs.h"
#include "comm/Protocol.h"
#include "comm/SerialPort.h"
#include "comm/UploadDiagram.h"
#include "platform/CodePage.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"
#include "view/QuillPCView.h"

#include <QTimer>

#include <algorithm>

namespace {

// A new project window for the controller's model, through the document template as File New
// does, without asking for the model.
CQuillPCView *OpenProjectForModel(int nModel, int nStationNo)
{
    if (!g_pDocTemplate)
        return nullptr;
    g_bSkipModelDialog = 1;
    g_pNewDocView = nullptr;
    CQuillPCDoc *pDoc = g_pDocTemplate->OpenDocumentFile(QString());
    g_bSkipModelDialog = 0;
    CQuillPCView *pView = g_pNewDocView;
    if (!pDoc || !pView)
        return nullptr;
    pDoc->SetModel(nModel, nStationNo);
    pDoc->m_nModelFlags = CQuillPCView::GetModelFlags(nModel);
    return pView;
}

} // namespace

std::function<CQuillPCView *(int, int)> CController::s_openProjectForModel = OpenProjectForModel;

namespace comm {

CRequest Req(int nIndex, std::function<std::string()> build, int nAttempts)
{
    CRequest r;
    r.nIndex = nIndex;
    r.build = std::move(build);
    r.nAttempts = nAttempts;
    return r;
}

std::optional<int> ModelIndexOfCode(int nCode)
{
    static constexpr std::array<std::pair<int, int>, 18> kTable{{{0, 1},
                                                                 {2, 5},
                                                                 {4, 3},
                                                                 {6, 6},
                                                                 {8, 0},
                                                                 {10, 4},
                                                                 {16, 8},
                                                                 {18, 12},
                                                                 {20, 10},
                                                                 {22, 13},
                                                                 {24, 7},
                                                                 {26, 11},
                                                                 {48, 14},
                                                                 {52, 15},
                                                                 {64, 2},
                                                                 {66, 16},
                                                                 {80, 9},
                                                                 {82, 17}}};
    for (const auto &[code, index] : kTable) {
        if (code == nCode)
            return index;
    }
    return std::nullopt;
}

bool ModelCodeFits(int nCode, int nFlags)
{
    if ((nCode & 0x01) && !(nFlags & 0x01))
        return false;
    if ((nFlags & 0x04) && !(nCode & 0x04))
        return false;
    if ((nCode & 0x08) && !(nFlags & 0x08))
        return false;
    if ((nFlags & 0x10) && !(nCode & 0x10))
        return false;
    if ((nFlags & 0x20) && !(nCode & 0x20))
        return false;
    return true;
}

int ClampSearchId(int nTyped, int nBefore, int nLowValue)
{
    if (nTyped > 99)
        return nBefore;
    if (nTyped < 0)
        return nLowValue;
    return nTyped;
}

} // namespace comm

namespace {

int TwoDigits(const std::string &reply, std::size_t at)
{
    if (at + 1 >= reply.size())
        return -1;
    const char a = reply[at];
    const char b = reply[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9')
        return -1;
    return (a - '0') * 10 + (b - '0');
}

QString CommandOf(const std::string &request)
{
    return request.size() > 6 ? QString::fromLatin1(request.substr(5, 2).c_str()) : QStringLiteral("?");
}

// The ID number an "IW" request gives the controller; -1 for any other request.
int StationSetBy(const comm::CRequest &request)
{
    if (request.nIndex != comm::CMD_IW || !request.build)
        return -1;
    return TwoDigits(request.build(), 7);
}

} // namespace

CController::CController(CQuillPCView &view) : QObject(nullptr), m_view(view), m_pLine(std::make_unique<comm::CLineExchange>())
{
    qRegisterMetaType<comm::CExchangeResult>();
    // A point clicked on the simulation panels while online goes to the controller. A hook
    // installed before (a test's) is kept.
    if (!view.m_writeBitToDevice) {
        QPointer<CQuillPCView> pView(&view);
        view.m_writeBitToDevice = [pView](const std::string &strName, int nValue) {
            if (pView)
                pView->WriteBitToDevice(strName, nValue);
        };
    }
}

CController::~CController()
{
    if (m_pSearch)
        delete m_pSearch.data();
}

void CController::ReleasePort()
{
    if (m_pLine->IsBusy())
        m_pLine->Cancel();
    // The port this view's connect opened is closed in every state: also while the connect or a
    // recovery searches the ID numbers, when the link is not marked open.
    const bool bOpenedHere = m_view.m_bPortOpen || g_pCommView == &m_view;
    if (bOpenedHere && CProtocol::Port().IsOpen())
        CProtocol::Port().Close();
    m_view.m_bPortOpen = 0;
}

CController::CBusyScope::CBusyScope(CController &c) : m_c(&c)
{
    ++c.m_nBusyScopes;
}

CController::CBusyScope::~CBusyScope()
{
    if (m_c)
        --m_c->m_nBusyScopes;
}

CStationSearchDlg *CController::SearchDialog() const
{
    return m_pSearch.data();
}

bool CController::IsBusy() const
{
    return m_pLine->IsBusy() || m_nBusyScopes > 0 || m_bRecovering || m_pSearch;
}

// ---- messages ------------------------------------------------------------------------------------

void CController::ShowText(const QString &text)
{
    // What ends because the user closes the project over it is not said: the user asked for it.
    if (!m_bEndingForClose)
        Show(text);
}

void CController::Show(const QString &text)
{
    if (m_showMessage)
        m_showMessage(text);
    else
        ::ShowMessageText(text);
}

void CController::ShowString(int nStringId)
{
    QString text = platform::LoadResString(nStringId);
    if (text.isEmpty())
        text = QStringLiteral("Message %1").arg(nStringId);
    Say(nStringId, text);
}

void CController::Say(int nStringId, const QString &text)
{
    if (!m_bEndingForClose)
        Tell(nStringId, text);
}

void CController::Tell(int nStringId, const QString &text)
{
    if (m_messageSaid)
        m_messageSaid(nStringId);
    Show(text);
}

bool CController::ConfirmString(int nStringId)
{
    return ConfirmText(platform::LoadResString(nStringId));
}

bool CController::ConfirmText(const QString &text)
{
    if (m_confirm)
        return m_confirm(text);
    CConfirmDlg box;
    box.m_strText = text;
    return box.DoModal() == 1;
}

int CController::RefusalId(char code)
{
    int id = IDS_CTRL_ERROR_7;
    switch (code) {
    case '1': id = IDS_CTRL_ERROR_1; break;
    case '2': id = IDS_CTRL_ERROR_2; break;
    case '3': id = IDS_CTRL_ERROR_3; break;
    case '4': id = IDS_CTRL_ERROR_4; break;
    case '5': id = IDS_CTRL_ERROR_5; break;
    case '6': id = IDS_CTRL_ERROR_6; break;
    case '8': id = IDS_CTRL_ERROR_8; break;
    case '9': id = IDS_CTRL_ERROR_9; break;
    case 'A': id = IDS_CTRL_ERROR_BRAND; break;
    default: break;
    }
    return id;
}

QString CController::RefusalText(char code)
{
    QString text = platform::LoadResString(RefusalId(code));
    if (text.isEmpty())
        text = platform::LoadResString(IDS_COMM_REFUSED);
    return QStringLiteral("%1 (code %2)").arg(text, QChar::fromLatin1(code ? code : '?'));
}

QString CController::FailureText(const comm::CExchangeResult &r)
{
    const QString what = CommandOf(r.request);
    switch (r.outcome) {
    case comm::Outcome::Refused:
        return QStringLiteral("\"%1\": %2").arg(what, RefusalText(r.cCode));
    case comm::Outcome::Silence:
        return platform::LoadResString(IDS_COMM_SILENCE).arg(what);
    case comm::Outcome::BadChecksum:
        return platform::LoadResString(IDS_COMM_BAD_CHECKSUM).arg(what);
    case comm::Outcome::Garbled:
        return platform::LoadResString(IDS_COMM_GARBLED).arg(what);
    case comm::Outcome::PortError: {
        // The port is named: several adapters may be plugged in.
        const QString port = CProtocol::Port().m_strPort;
        const QString text = platform::LoadResString(IDS_COMM_PORT_FAILED).arg(what);
        return port.isEmpty() ? text : QStringLiteral("%1: %2").arg(comm::PortLabel(port), text);
    }
    case comm::Outcome::Cancelled:
        return platform::LoadResString(IDS_COMM_CANCELLED).arg(what);
    default:
        return {};
    }
}

int CController::FailureId(const comm::CExchangeResult &r)
{
    switch (r.outcome) {
    case comm::Outcome::Refused: return RefusalId(r.cCode);
    case comm::Outcome::Silence: return IDS_COMM_SILENCE;
    case comm::Outcome::BadChecksum: return IDS_COMM_BAD_CHECKSUM;
    case comm::Outcome::Garbled: return IDS_COMM_GARBLED;
    case comm::Outcome::PortError: return IDS_COMM_PORT_FAILED;
    case comm::Outcome::Cancelled: return IDS_COMM_CANCELLED;
    default: return 0;
    }
}

void CController::SayFailure(const comm::CExchangeResult &r)
{
    Say(FailureId(r), FailureText(r));
}

void CController::SayUnsaidFailure(const comm::CExchangeResult &r)
{
    if (!r.Ok() && !r.bSaid && r.outcome != comm::Outcome::Cancelled)
        SayFailure(r);
}

// ---- view state --------------------------------------------------------------------------------

int CController::DocumentStation() const
{
    const CQuillPCDoc *pDoc = m_view.GetDocument();
    return pDoc ? pDoc->m_nStationNo : g_nStationId;
}

void CController::AdoptStation(int nId)
{
    g_nStationId = nId;
    CQuillPCDoc *pDoc = m_view.GetDocument();
    if (!pDoc || pDoc->m_nStationNo == nId)
        return;
    // The ID number is stored with the project: closing it unsaved must not lose the new one.
    pDoc->m_nStationNo = nId;
    pDoc->SetModifiedFlag(true);
    // The link blocks and a front-panel page that shows the number follow it.
    m_view.UpdateLinkAddresses();
    if (m_view.m_deviceSetupDone)
        m_view.m_deviceSetupDone();
}

void CController::SetStatus(int nCode, const QString &text)
{
    // The panes take the project's code page, as every status text does.
    if (m_view.m_statusText)
        m_view.m_statusText(nCode, platform::FromUnicode(text));
}

void CController::ShowLinkState()
{
    // The panes are the active project's: another project's link does not write over them.
    const CQuillPCView *pActive = CQuillPCView::ActiveDiagramView();
    if (pActive && pActive != &m_view)
        return;
    const CQuillPCView::LinkPanes panes = m_view.LinkStatusTexts();
    SetStatus(1, panes.firmware);
    SetStatus(2, panes.mode);
    SetStatus(3, panes.link);
}

void CController::NoteRunMode(RunMode mode)
{
    if (m_runMode == mode)
        return;
    m_runMode = mode;
    ShowLinkState();
}

void CController::TakeModeReply(const std::string &mr)
{
    m_strLastMR = mr;
    m_bPasswordSet = mr[12] == '1';
    NoteRunMode(mr[7] == '1' ? RunMode::Running : RunMode::Stopped);
}

void CController::NoteRunRequest(const comm::CExchangeResult &r, RunMode taken)
{
    if (r.Ok())
        NoteRunMode(taken);
    else if (!r.Refused() && r.outcome != comm::Outcome::Cancelled)
        NoteRunMode(RunMode::Unknown);
}

void CController::HideProgress()
{
    if (m_view.m_pProgressDlg)
        m_view.m_pProgressDlg->hide();
}

CProgressDlg *CController::ProgressDialog()
{
    if (!m_view.m_pProgressDlg) {
        // A window of the project's: it stays in front of the main window whatever is clicked
        // there, so its Cancel stays in reach.
        m_view.m_pProgressDlg = MakeOwned<CProgressDlg>(&m_view);
        m_view.m_pProgressDlg->m_onCancel = [this] { CancelTransfer(); };
    }
    return m_view.m_pProgressDlg.get();
}

void CController::StopPendingTransfers()
{
    // A running transfer ends by its own request's failure, with its own message; its cancel
    // flag is the user's alone.
    m_view.m_bDownloadPending = 0;
    m_view.m_bUploadPending = 0;
    m_view.KillTimer(TIMER_UPLOAD);
    m_view.KillTimer(TIMER_DOWNLOAD);
}

bool CController::TransferPending() const
{
    return m_view.m_bDownloadPending || m_view.m_bUploadPending || m_bTransferRunning;
}

void CController::LeaveOnlineQuietly()
{
    if (!m_view.m_bOnline)
        return;
    m_view.m_bSkipStopOnOffline = 1;
    SwitchOffline(false);
    m_view.m_bSkipStopOnOffline = 0;
}

bool CController::CloseLink(bool bMessage)
{
    // A running transfer says the failure in its own ending message.
    const bool bSay = bMessage && !TransferPending();
    NewPollSession();
    m_view.KillTimer(TIMER_CONNECTION);
    StopPendingTransfers();
    HideProgress();
    // Closed before online mode ends: leaving it would otherwise start the connection poll again.
    m_view.m_bPortOpen = 0;
    LeaveOnlineQuietly();
    m_view.KillTimer(TIMER_CONNECTION);
    m_strPollFailure.clear();
    // Without a link the clock switches go back to the PC's clock.
    m_view.m_sim.m_controllerClock.reset();
    if (CProtocol::Port().IsOpen())
        CProtocol::Port().Close();
    m_strLinkEnd = bMessage ? platform::LoadResString(IDS_CONTROLLER_NOT_FOUND) : QString();
    // The status bar no longer tells a link, a firmware or a mode that are gone.
    m_runMode = RunMode::Unknown;
    ShowLinkState();
    m_view.InvalidateView();
    m_view.UpdateFrameCommands();
    if (bSay)
        ShowString(IDS_CONTROLLER_NOT_FOUND);
    return bSay;
}

comm::CExchangeResult CController::PortLost(comm::CExchangeResult r)
{
    // The device is gone: nothing to look for, the link ends here. Said once (requests queued
    // behind this one meet a closed port), and by a running transfer's own ending message.
    const bool bWasOpen = m_view.m_bPortOpen || CProtocol::Port().IsOpen();
    const bool bTransfer = TransferPending();
    const QString linkEnd = m_strLinkEnd;
    CloseLink(false);
    // A request that met the link ended already keeps the reason it ended for.
    m_strLinkEnd = bWasOpen ? FailureText(r) : linkEnd;
    if (bWasOpen && !bTransfer) {
        SayFailure(r);
        r.bSaid = true;
    } else if (!bWasOpen) {
        r.bSaid = true;
    }
    return r;
}

void CController::Disconnect()
{
    CloseLink(false);
}

void CController::NotePollFailure(const comm::CExchangeResult &result)
{
    // A lost port, and a controller the recovery could not find again (the port is closed then),
    // were said where they happened.
    if (result.Ok() || result.bSaid || result.outcome == comm::Outcome::Cancelled || !CProtocol::Port().IsOpen())
        return;
    const QString text = FailureText(result);
    if (text == m_strPollFailure)
        return;
    m_strPollFailure = text;
    SayFailure(result);
}

// ---- exchanges with their recovery -------------------------------------------------------------

bool CController::Exchange(comm::CRequest request, Done done, Options options)
{
    // A recovery's question box runs the event loop between the station check and the request
    // sent again: nothing else goes out meanwhile.
    if (m_pLine->IsBusy() || m_bRecovering || m_pSearch)
        return false;
    // From a transfer's first request to its last nothing else goes out: a request between two
    // records would be answered in the middle of a program the controller is taking apart or
    // putting together.
    if (TransferPending() && !options.bTransfer)
        return false;
    QPointer<CController> self(this);
    // Once the controller has taken a new ID number, it answers to nothing else: the program and
    // the project follow it whoever asked, a dialog or page the user closed meanwhile included.
    if (const int nNewStation = StationSetBy(request); nNewStation >= 0) {
        done = [self, done, nNewStation](const comm::CExchangeResult &r) {
            if (self && r.Ok())
                self->AdoptStation(nNewStation);
            if (done)
                done(r);
        };
    }
    const comm::CRequest kept = request;
    return m_pLine->Start(std::move(request), [self, kept, done, options](const comm::CExchangeResult &r) {
        if (!self)
            return;
        if (r.Ok() || r.outcome == comm::Outcome::Cancelled) {
            if (done)
                done(r);
            return;
        }
        // A lost port ends the link whatever the request: a single-attempt one included.
        if (r.outcome == comm::Outcome::PortError) {
            const comm::CExchangeResult lost = self->PortLost(r);
            if (done)
                done(lost);
            return;
        }
        if (kept.nAttempts == 1) {
            if (done)
                done(r);
            return;
        }
        if (r.Refused()) {
            // The controller is there but will not do it: only this request's operation ends,
            // as its caller decides (a transfer skips what it may skip).
            comm::CExchangeResult refused = r;
            if (options.bReportRefusal) {
                self->SayFailure(r);
                refused.bSaid = true;
            }
            if (done)
                done(refused);
            return;
        }
        if (!options.bRecover) {
            if (done)
                done(r);
            return;
        }
        self->Recover(kept, r, done, options.bAskStation);
    });
}

void CController::Enqueue(comm::CRequest request, Done done, Options options)
{
    if (options.wanted && !options.wanted()) {
        // Its time has passed: nothing goes out, and the caller hears so from the event loop.
        comm::CExchangeResult dropped;
        dropped.outcome = comm::Outcome::Cancelled;
        if (request.build)
            dropped.request = request.build();
        QPointer<CController> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, done = std::move(done), dropped] {
                if (self && done)
                    done(dropped);
            },
            Qt::QueuedConnection);
        return;
    }
    if (Exchange(request, done, options))
        return;
    QPointer<CController> self(this);
    QTimer::singleShot(5, this, [self, request = std::move(request), done = std::move(done), options] {
        if (self)
            self->Enqueue(request, done, options);
    });
}

void CController::Recover(const comm::CRequest &request, const comm::CExchangeResult &failed, Done done,
                          bool bAskStation)
{
    if (m_bSearchChosen) {
        if (!m_view.m_bPortOpen) {
            done(failed);
            return;
        }
        // A transfer waits for the search: found again, the controller takes its next record as
        // if nothing had happened; not found, closing the link ends the transfer.
        m_view.KillTimer(TIMER_CONNECTION);
        m_view.m_bPortOpen = 0;
        m_bRecovering = true;
        QPointer<CController> self(this);
        RunStationSearch(m_view.m_nSearchFromId, m_view.m_nSearchToId, true, [self, request, failed, done](int nFound) {
            if (!self)
                return;
            if (nFound < 0) {
                self->m_bRecovering = false;
                comm::CExchangeResult lost = failed;
                lost.bSaid = self->CloseLink(true);
                done(lost);
                return;
            }
            self->AdoptStation(nFound);
            self->m_view.m_bPortOpen = 1;
            self->m_view.StartViewTimer(TIMER_CONNECTION);
            self->m_view.UpdateLinkAddresses();
            self->SendAgain(request, failed, done);
        });
        return;
    }

    m_bRecovering = true;
    QPointer<CController> self(this);
    StationCheck(0, [self, request, failed, done, bAskStation](int nAnswered, bool bRefusedStop) {
        if (!self)
            return;
        CController &c = *self;
        if (bRefusedStop) {
            c.m_bRecovering = false;
            comm::CExchangeResult refused = failed;
            refused.bSaid = true;
            done(refused);
            return;
        }
        if (nAnswered < 0) {
            c.m_bRecovering = false;
            comm::CExchangeResult lost = failed;
            lost.bSaid = c.CloseLink(true);
            done(lost);
            return;
        }
        if (nAnswered != c.DocumentStation() && !bAskStation && nAnswered <= 99) {
            // Addressed where it answers; whether the project takes that number is asked once
            // its caller knows the project will be connected.
            g_nStationId = nAnswered;
            c.m_nStationAnswered = nAnswered;
        } else if (nAnswered != c.DocumentStation()) {
            if (c.m_view.m_bPortOpen)
                c.m_view.KillTimer(TIMER_CONNECTION);
            // A new ID number whose reply was lost: the controller took it and answers to it, which
            // is what the user asked for, not another controller.
            const bool bTookNewId = nAnswered == StationSetBy(request);
            // The question names the ID that answered: the user decides on a number, not on a
            // controller he cannot tell apart.
            const auto useAnswered = [&c, nAnswered] {
                return c.ConfirmText(
                    platform::LoadResString(IDS_ADOPT_STATION).arg(nAnswered).arg(c.DocumentStation()));
            };
            const bool bUse = nAnswered <= 99 && (bTookNewId || useAnswered());
            // The question ran the event loop: the project may have closed meanwhile.
            if (!self)
                return;
            if (!bUse) {
                // The user chose to keep the project's ID (or the controller's cannot be
                // kept): the link ends as asked, with nothing more to say.
                c.m_bRecovering = false;
                c.CloseLink(false);
                comm::CExchangeResult kept = failed;
                kept.bSaid = true;
                done(kept);
                return;
            }
            c.AdoptStation(nAnswered);
            if (c.m_view.m_bPortOpen)
                c.m_view.StartViewTimer(TIMER_CONNECTION);
            c.m_view.UpdateLinkAddresses();
        }
        c.SendAgain(request, failed, done);
    });
}

void CController::SendAgain(const comm::CRequest &request, const comm::CExchangeResult &failed, Done done)
{
    // The controller is there again: the request once more, built with the ID now in force, and
    // its real result. Nothing else gets on the line before it.
    comm::CRequest again = request;
    again.nAttempts = 1;
    m_bRecovering = false;
    QPointer<CController> self(this);
    if (!m_pLine->Start(again, [self, done](const comm::CExchangeResult &r) {
            if (self && r.outcome == comm::Outcome::PortError) {
                done(self->PortLost(r));
                return;
            }
            done(r);
        }))
        done(failed);
}

void CController::StationCheck(int nAttempt, std::function<void(int, bool)> done)
{
    if (nAttempt >= 3) {
        done(-1, false);
        return;
    }
    QPointer<CController> self(this);
    const bool started = m_pLine->Start(comm::Req(comm::CMD_IR, &CProtocol::BuildIR, 1),
                                        [self, nAttempt, done](const comm::CExchangeResult &r) {
        if (!self)
            return;
        CController &c = *self;
        if (r.outcome == comm::Outcome::Accepted) {
            done(TwoDigits(r.reply, 7), false);
            return;
        }
        if (r.outcome == comm::Outcome::PortError) {
            done(-1, false);
            return;
        }
        if (r.Refused()) {
            if (r.cCode == 'A') {
                c.Say(CController::RefusalId('A'), CController::RefusalText('A'));
                c.StationCheck(nAttempt + 1, done);
                return;
            }
            if (c.m_view.m_bDownloadPending) {
                c.m_view.KillTimer(TIMER_DOWNLOAD);
                c.m_view.m_bDownloadPending = 0;
            } else if (c.m_view.m_bUploadPending) {
                c.m_view.KillTimer(TIMER_UPLOAD);
                c.m_view.m_bUploadPending = 0;
            } else if (c.m_view.m_bOnline) {
                c.m_view.KillTimer(TIMER_CONNECTION);
            }
            c.HideProgress();
            c.Say(CController::RefusalId(r.cCode), CController::RefusalText(r.cCode));
            done(-1, true);
            return;
        }
        c.StationCheck(nAttempt + 1, done);
    });
    if (!started)
        done(-1, false);
}

void CController::RunStationSearch(int nFrom, int nTo, bool bForTransaction, std::function<void(int)> done)
{
    // In front of the project's window, as the progress window is: a search may take minutes.
    auto *dlg = new CStationSearchDlg(&m_view);
    dlg->setAttribute(Qt::WA_DeleteOnClose, false);
    dlg->m_bForTransaction = bForTransaction ? 1 : 0;
    dlg->m_nFromId = std::clamp(std::min(nFrom, nTo), 0, 99);
    dlg->m_nToId = std::clamp(std::max(nFrom, nTo), 0, 99);
    dlg->m_nCurrentId = dlg->m_nFromId;
    m_pSearch = dlg;
    dlg->SetPosition(dlg->m_nFromId);
    dlg->show();

    struct State
    {
        bool bEnded = false;
        bool bCancelled = false;
        bool bProjectTried = false;
    };
    auto state = std::make_shared<State>();
    QPointer<CController> self(this);
    QPointer<CStationSearchDlg> pDlg(dlg);
    auto finish = std::make_shared<std::function<void(int)>>();
    *finish = [self, pDlg, state, done](int nFound) {
        if (state->bEnded)
            return;
        state->bEnded = true;
        if (pDlg) {
            pDlg->m_bFound = nFound >= 0 ? 1 : 0;
            pDlg->m_nFoundId = nFound;
            pDlg->hide();
            // Not from inside the dialog's own handler that may have called this.
            QTimer::singleShot(0, [pDlg] { delete pDlg.data(); });
        }
        if (self)
            self->m_pSearch = nullptr;
        done(nFound);
    };
    dlg->m_onCancel = [self, state, finish] {
        state->bCancelled = true;
        if (self && self->m_pLine->IsBusy())
            self->m_pLine->Cancel();
        // Ended from the event loop, not inside the dialog's own Cancel: what follows may show a
        // message, whose loop would delete the dialog under its handler.
        QTimer::singleShot(0, self.data(), [finish] { (*finish)(-1); });
    };
    // One probe per turn, 40 ms apart, so the window is served between them.
    auto probe = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> weakProbe = probe;
    *probe = [self, pDlg, state, finish, weakProbe, bForTransaction] {
        if (!self || !pDlg || state->bEnded || state->bCancelled)
            return;
        CController &c = *self;
        const int nId = state->bProjectTried ? c.DocumentStation() : pDlg->m_nCurrentId;
        if (!state->bProjectTried)
            pDlg->SetPosition(nId);
        const auto build = [nId] {
            const int saved = g_nStationId;
            g_nStationId = nId;
            std::string frame = CProtocol::BuildMR();
            g_nStationId = saved;
            return frame;
        };
        auto again = weakProbe.lock();
        comm::CRequest request = comm::Req(comm::CMD_MR, build);
        request.bSearchProbe = true;
        const bool started = c.m_pLine->Start(std::move(request), [self, pDlg, state, finish, again, nId,
                                                                               bForTransaction](
                                                                                  const comm::CExchangeResult &r) {
            if (!self || state->bEnded)
                return;
            if (r.outcome == comm::Outcome::Accepted) {
                (*finish)(nId);
                return;
            }
            // A controller that refuses the probe is there but will not talk; a port that failed
            // has nothing more to find. The connect command says which (a search for a
            // transaction ends in the recovery's own message).
            if (r.Refused() || r.outcome == comm::Outcome::PortError || r.outcome == comm::Outcome::Cancelled) {
                if (!bForTransaction && r.outcome != comm::Outcome::Cancelled)
                    self->SayFailure(r);
                (*finish)(-1);
                return;
            }
            if (state->bProjectTried) {
                if (!bForTransaction)
                    self->ShowString(IDS_CONTROLLER_NOT_FOUND);
                (*finish)(-1);
                return;
            }
            if (pDlg && pDlg->m_nCurrentId < pDlg->m_nToId)
                ++pDlg->m_nCurrentId;
            else
                state->bProjectTried = true;
            if (again)
                QTimer::singleShot(40, self.data(), [again] { (*again)(); });
        });
        if (!started)
            QTimer::singleShot(40, self.data(), [again] {
                if (again)
                    (*again)();
            });
    };
    // The probe function lives as long as the dialog.
    connect(dlg, &QObject::destroyed, this, [probe] { (void)probe; });
    QTimer::singleShot(300, this, [probe] { (*probe)(); });
}

// ---- sequences ---------------------------------------------------------------------------------

std::shared_ptr<CExchangeChain> CExchangeChain::Create(CController &controller)
{
    return std::shared_ptr<CExchangeChain>(new CExchangeChain(controller));
}

CExchangeChain &CExchangeChain::Then(comm::CRequest request, Check check, CController::Options options)
{
    Step s;
    s.request = std::move(request);
    s.check = std::move(check);
    s.options = options;
    m_steps.push_back(std::move(s));
    return *this;
}

CExchangeChain &CExchangeChain::Do(std::function<bool()> step)
{
    Step s;
    s.action = std::move(step);
    m_steps.push_back(std::move(s));
    return *this;
}

CExchangeChain &CExchangeChain::While(std::function<bool()> alive)
{
    m_alive = std::move(alive);
    return *this;
}

void CExchangeChain::Run(std::function<void(bool)> finished)
{
    m_finished = std::move(finished);
    if (m_controller)
        m_busy = std::make_unique<CController::CBusyScope>(*m_controller);
    auto self = shared_from_this();
    QMetaObject::invokeMethod(m_controller.data(), [self] { self->Next(); }, Qt::QueuedConnection);
}

void CExchangeChain::End(bool ok)
{
    m_busy.reset();
    auto finished = std::move(m_finished);
    m_finished = nullptr;
    if (finished)
        finished(ok);
}

void CExchangeChain::Next()
{
    if (!m_controller || !Alive()) {
        End(false);
        return;
    }
    while (m_nNext < m_steps.size() && m_steps[m_nNext].action) {
        const bool ok = m_steps[m_nNext++].action();
        if (!ok || !Alive()) {
            End(false);
            return;
        }
    }
    if (m_nNext >= m_steps.size()) {
        End(true);
        return;
    }
    Step &step = m_steps[m_nNext++];
    auto self = shared_from_this();
    const Check check = step.check;
    const bool bSayFailure = step.options.bSayFailure;
    CController::Options options = step.options;
    // A step whose chain has ended by the time its turn on the line comes is not sent.
    std::weak_ptr<CExchangeChain> weak = self;
    options.wanted = [weak, own = step.options.wanted] {
        const auto chain = weak.lock();
        return chain && chain->Alive() && (!own || own());
    };
    m_controller->Enqueue(*step.request, [self, check, bSayFailure](const comm::CExchangeResult &r) {
        // What comes back after the chain's time has ended is not looked at.
        if (!self->m_controller || !self->Alive()) {
            self->End(false);
            return;
        }
        const bool ok = check ? check(r) : r.Ok();
        // A command that ends on a failed exchange says what failed, once.
        if (!ok && bSayFailure && self->m_controller && self->Alive())
            self->m_controller->SayUnsaidFailure(r);
        if (!ok || !self->Alive()) {
            self->End(false);
            return;
        }
        self->Next();
    }, options);
}
