// Program read into a separate diagram, the polls of a connected controller, and the view's
// connection timers.
#include "comm/Controller.h"

#include "app/AppResources.h"
#include "app/ProjectFile.h"
#include "app/QuillPCDoc.h"
#include "comm/CommDialogs.h"
#include "comm/LiveRequests.h"
#include "comm/ProgramImage.h"
#include "comm/Protocol.h"
#include "comm/SerialPort.h"
#include "comm/UploadDiagram.h"
#include "dialogs/PageCountDlg.h"
#include "model/Blocks.h"
#include "model/DiagramSupport.h"
#include "platform/NestedLoops.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"
#include "sim/SimPanels.h"
#include "sim/ViewTimers.h"
#include "view/ModelChange.h"
#include "view/QuillPCView.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

struct OperandPass
{
    int nType;
    int nIndex;
    char letter;
};

constexpr std::array<OperandPass, 8> kOperandPasses{{{5, comm::CMD_OR_Q, 'Q'},
                                                      {7, comm::CMD_OR_Y, 'Y'},
                                                      {8, comm::CMD_OR_M, 'M'},
                                                      {9, comm::CMD_OR_N, 'N'},
                                                      {10, comm::CMD_OR_H, 'H'},
                                                      {13, comm::CMD_OR_L, 'L'},
                                                      {11, comm::CMD_OR_P, 'P'},
                                                      {12, comm::CMD_OR_S, 'S'}}};

std::string OrRequest(int nIndex, char letter, int n)
{
    std::string f = CProtocol::NewRequest(nIndex, "OR");
    f[7] = letter;
    f[8] = '0';
    f[9] = CProtocol::HexDigit(n);
    CProtocol::AppendChecksum(f, g_anRequestLen[static_cast<std::size_t>(nIndex)]);
    return f;
}

QString PassText(int nStringId)
{
    const QString text = platform::LoadResString(nStringId);
    return text.isEmpty() ? QStringLiteral("Reading") : text;
}

std::string GlyphRead(int nGlyph)
{
    return comm::BuildGlyphRead(nGlyph);
}

// The catalogue index of the model an "MR" reply names (bytes 10 and 11, hexadecimal).
std::optional<int> ModelIndexOfReply(const std::string &mr)
{
    if (mr.size() < 12 || !std::isxdigit(static_cast<unsigned char>(mr[10])) ||
        !std::isxdigit(static_cast<unsigned char>(mr[11])))
        return std::nullopt;
    return comm::ModelIndexOfCode(std::stoi(mr.substr(10, 2), nullptr, 16));
}

} // namespace

// ---- program read ------------------------------------------------------------------------------

void CController::ReadProgram()
{
    if (m_view.m_bSimulate)
        m_view.OnSimulation();
    if (IsWorkflowBusy() || !m_view.m_bPortOpen)
        return;
    g_nStationId = DocumentStation();
    auto chain = CExchangeChain::Create(*this);
    AddOnlineChecks(*chain);
    QPointer<CController> self(this);
    chain->Run([self](bool ok) {
        if (!self)
            return;
        if (!ok) {
            self->RestoreConnectedState();
            self->EndWorkflow(false, QStringLiteral("read"));
            return;
        }
        const auto go = [self](bool bAccepted) {
            if (!self)
                return;
            CController &c = *self;
            if (!bAccepted) {
                c.RestoreConnectedState();
                c.EndWorkflow(false, QStringLiteral("password"));
                return;
            }
            if (c.m_strLastMR[7] == '1') {
                c.SwitchOnline();
                return;
            }
            c.m_view.KillTimer(TIMER_CONNECTION);
            CQuillPCDoc *pDoc = c.m_view.GetDocument();
            if (pDoc && pDoc->IsModified() && c.ConfirmString(IDS_SAVE_CHANGES) && self)
                pDoc->OnFileSaveAs();
            // The question's loop, and the file dialog's, may have closed the project.
            if (!self)
                return;
            c.m_view.m_nLcdLanguage = c.m_strLastSR[7] - '0';
            c.m_view.m_deviceSettings[2] = c.m_strLastSR[9] - '0';
            c.m_view.StartViewTimer(TIMER_CONNECTION);
            c.m_view.m_bUploadPending = 1;
            c.m_view.StartViewTimer(TIMER_UPLOAD);
        };
        if (self->m_bPasswordSet)
            self->PasswordStep(true, go);
        else
            go(true);
    });
}

void CController::StartUpload()
{
    CQuillPCDoc *pDoc = m_view.GetDocument();
    if (!pDoc || !pDoc->m_pOperandTable) {
        m_view.m_bUploadPending = 0;
        EndWorkflow(false, QStringLiteral("no project"));
        return;
    }
    // The program is read into a diagram of its own; the project's stays as it is until the
    // read is complete. It is read with the operands of the controller's model, which the
    // project takes with it.
    std::unique_ptr<COperandTable> pDeviceTable;
    if (const std::optional<int> index = ModelIndexOfReply(m_strLastMR); index && *index != pDoc->m_nModel) {
        if (const auto model = projectfile::CopyCatalogueEntry(pDoc->m_pModels, *index))
            pDeviceTable = projectfile::BuildOperandTable(*model);
    }
    const COperandTable &table = pDeviceTable ? *pDeviceTable : *pDoc->m_pOperandTable;
    m_pUpload = std::make_unique<CUploadedDiagram>(table);
    auto cancelled = std::make_shared<bool>(false);
    m_pTransferCancelled = cancelled;
    m_bTransferRunning = true;
    CProgressDlg *pProgress = ProgressDialog();
    const QSize client = m_view.viewport()->size();
    pProgress->move(m_view.mapToGlobal(QPoint(client.width() / 3, client.height() - client.height() / 5)));
    pProgress->show();

    struct Read
    {
        comm::CRequest request;
        QString pass;
        int nPos = 0;
        int nCount = 0;
        enum Kind
        {
            Skip,
            Block,
            Operand,
            Analog,
            Glyph,
            Settings,
            Extra,
        } kind = Skip;
        bool bFailureEnds = true;
        int nArg = 0;
    };
    auto reads = std::make_shared<std::vector<Read>>();
    reads->push_back({comm::Req(comm::CMD_MR, &CProtocol::BuildMR), PassText(IDS_UPLOAD_BLOCKS), 0, 1});
    for (int n = 1; n <= 99; ++n)
        reads->push_back({comm::Req(comm::CMD_DRB, [n] { return CProtocol::BuildDRB(n); }),
                          PassText(IDS_UPLOAD_BLOCKS), n - 1, 99, Read::Block});
    static constexpr std::array<int, 8> kTexts{IDS_UPLOAD_Q, IDS_UPLOAD_Y, IDS_UPLOAD_M, IDS_UPLOAD_N,
                                               IDS_UPLOAD_H, IDS_UPLOAD_L, IDS_UPLOAD_P, IDS_UPLOAD_S};
    for (std::size_t p = 0; p < kOperandPasses.size(); ++p) {
        const OperandPass pass = kOperandPasses[p];
        const COperandGroup *pGroup = table.GroupOfType(pass.nType);
        const int nCount = pGroup ? pGroup->GetCount() : 0;
        for (int k = 1; k <= nCount; ++k) {
            Read r{comm::Req(pass.nIndex, [pass, k] { return OrRequest(pass.nIndex, pass.letter, k); }),
                   PassText(kTexts[p]), k - 1, nCount, Read::Operand};
            r.nArg = pass.nIndex;
            reads->push_back(r);
        }
    }
    for (int c = 0; c < 4; ++c) {
        Read r{comm::Req(comm::CMD_AR, [c] { return CProtocol::BuildAR(c + 1); }), PassText(IDS_UPLOAD_BLOCKS),
               c, 4, Read::Analog};
        r.bFailureEnds = false;
        r.nArg = c;
        reads->push_back(r);
    }
    for (int g = 0; g < 40; ++g) {
        Read r{comm::Req(comm::CMD_UR, [g] { return GlyphRead(g); }), PassText(IDS_UPLOAD_GLYPHS), g, 40,
               Read::Glyph};
        r.nArg = g;
        reads->push_back(r);
    }
    Read sr{comm::Req(comm::CMD_SR, &CProtocol::BuildSR), PassText(IDS_UPLOAD_GLYPHS), 0, 1, Read::Settings};
    sr.bFailureEnds = false;
    reads->push_back(sr);
    Read xr{comm::Req(comm::CMD_XR, &CProtocol::BuildXR), PassText(IDS_UPLOAD_GLYPHS), 0, 1, Read::Extra};
    xr.bFailureEnds = false;
    reads->push_back(xr);

    struct Taken
    {
        std::array<comm::Glyph32, 40> glyphs{};
        std::array<int, 12> analog{};
        std::optional<std::string> sr, xr;
    };
    auto taken = std::make_shared<Taken>();
    taken->analog = m_view.m_analogSettings;
    auto busy = std::make_shared<std::unique_ptr<CBusyScope>>(std::make_unique<CBusyScope>(*this));
    auto step = std::make_shared<std::function<void(std::size_t)>>();
    std::weak_ptr<std::function<void(std::size_t)>> weakStep = step;
    QPointer<CController> self(this);
    *step = [self, reads, taken, cancelled, busy, weakStep, pProgress = QPointer<CProgressDlg>(pProgress)](
                std::size_t i) mutable {
        if (!self)
            return;
        CController &c = *self;
        if (*cancelled || !c.m_view.m_bUploadPending) {
            busy->reset();
            c.FinishUpload(false, *cancelled ? platform::LoadResString(IDS_READ_CANCELLED) : QString());
            return;
        }
        if (i == reads->size()) {
            // Every record is in. The diagram is laid out off the window's thread, and the read
            // goes on from here once it is back, unless it was cancelled or the link ended
            // meanwhile: then the project is left as it was.
            auto again = weakStep.lock();
            c.m_pUploadLayout = std::make_unique<CUploadLayout>(
                std::move(c.m_pUpload), c, [self, again, i](std::unique_ptr<CUploadedDiagram> pUpload) {
                    if (!self || !again)
                        return;
                    self->m_pUpload = std::move(pUpload);
                    (*again)(i + 1);
                });
            if (c.m_uploadLayoutStarted)
                c.m_uploadLayoutStarted();
            return;
        }
        if (i > reads->size()) {
            busy->reset();
            // The rest of the controller's program goes into the project with its diagram.
            c.FinishUpload(true, {}, [&view = c.m_view, taken] {
                view.m_analogSettings = taken->analog;
                for (std::size_t g = 0; g < 40; ++g)
                    std::copy(taken->glyphs[g].begin(), taken->glyphs[g].end(), view.m_userGlyphs[g].begin());
                if (taken->sr) {
                    const std::string &s = *taken->sr;
                    view.m_nLcdLanguage = s[7] - '0';
                    view.m_deviceSettings[2] = s[9] - '0';
                    view.m_deviceSettings[0] = s[10] - '0';
                    view.m_deviceSettings[1] = s[11] - '0';
                    view.m_deviceSettings[3] = s[12] - '0';
                }
                if (taken->xr) {
                    view.m_deviceSettings[5] = (*taken->xr)[7] - '0';
                    view.m_deviceSettings[4] = (*taken->xr)[8] - '0';
                }
            });
            return;
        }
        const Read &read = (*reads)[i];
        if (pProgress) {
            pProgress->SetPass(read.pass, read.nCount);
            pProgress->SetPosition(read.nPos);
        }
        auto again = weakStep.lock();
        // A read that may fail is skipped without a word; any other failure is said once, in
        // the read's ending message.
        const Options quiet = comm::QuietOptions(true);
        c.Enqueue(read.request, [self, reads, taken, again, i, busy](const comm::CExchangeResult &r) mutable {
            if (!self || !again)
                return;
            CController &c = *self;
            const Read &read = (*reads)[i];
            if (!r.Ok()) {
                if (!read.bFailureEnds && r.outcome != comm::Outcome::PortError &&
                    r.outcome != comm::Outcome::Cancelled && c.m_view.m_bUploadPending) {
                    (*again)(i + 1);
                    return;
                }
                busy->reset();
                c.FinishUpload(false, FailureText(r));
                return;
            }
            comm::CRecordError error;
            bool ok = true;
            switch (read.kind) {
            case Read::Block:
                if (r.outcome == comm::Outcome::Accepted)
                    ok = c.m_pUpload->AddBlockRecord(r.reply, &error);
                break;
            case Read::Operand:
                ok = c.m_pUpload->AddOperandRecord(r.reply, read.nArg, &error);
                break;
            case Read::Analog:
                if (const auto ch = comm::DecodeAnalogRead(r.reply)) {
                    taken->analog[static_cast<std::size_t>(read.nArg)] = ch->nGain;
                    taken->analog[static_cast<std::size_t>(4 + read.nArg)] = ch->nOffset;
                    taken->analog[static_cast<std::size_t>(8 + read.nArg)] = ch->nSign;
                }
                break;
            case Read::Glyph:
                taken->glyphs[static_cast<std::size_t>(read.nArg)] = comm::DecodeGlyphHex(r.reply.substr(9, 64));
                break;
            case Read::Settings:
                taken->sr = r.reply;
                break;
            case Read::Extra:
                taken->xr = r.reply;
                break;
            default:
                break;
            }
            if (!ok) {
                busy->reset();
                c.FinishUpload(false, platform::LoadResString(IDS_RECORD_NOT_TAKEN).arg(error.text));
                return;
            }
            (*again)(i + 1);
        }, quiet);
    };
    m_pTransferStep = step;
    (*step)(0);
}

void CController::FinishUpload(bool bOk, const QString &failure, std::function<void()> takeSettings)
{
    m_pUploadLayout.reset();
    m_view.m_bUploadPending = 0;
    m_bTransferRunning = false;
    m_pTransferCancelled.reset();
    HideProgress();
    if (!bOk || !m_pUpload) {
        m_pUpload.reset();
        // Going online read the controller's program first: without it the live states would be
        // painted onto the blocks of another program, and the status poll would write the
        // controller's presets into them. Online mode ends before the failure is said, so that no
        // poll runs while the message is up. No stop is sent, and the run request going online
        // had queued is dropped: the controller stays as it is.
        if (m_view.m_bOnline)
            SwitchOffline(false);
        RestoreConnectedState();
        // The project's diagram, its undo history and its modified flag are as they were. The
        // message's loop may close the project: nothing goes on then.
        QPointer<CController> self(this);
        if (!failure.isEmpty())
            Say(IDS_READ_FAILED, platform::LoadResString(IDS_READ_FAILED).arg(failure));
        if (self)
            EndWorkflow(false, failure.isEmpty() ? QStringLiteral("read") : failure);
        return;
    }
    // The read's diagram replaces the blocks a property dialog or a menu open now may be working
    // on, and a new model the model and operand table they hold: it waits for them to close. The
    // connection stays busy until then, so that no other command starts and a close waits too.
    auto busy = std::make_shared<std::unique_ptr<CBusyScope>>(std::make_unique<CBusyScope>(*this));
    platform::AfterNestedLoops(this, [this, busy, take = std::move(takeSettings)] {
        busy->reset();
        if (take)
            take();
        PutUploadInPlace();
    });
}

void CController::PutUploadInPlace()
{
    // What the panel's keys built or changed while the read ran is a step of its own, which
    // the read's undo brings back, as it brings back the diagram before the read.
    m_view.SettlePanelEdits();
    // The project is the controller's model from now on. Undo must never bring back a diagram
    // that model cannot hold: the history stays where every diagram it holds fits the model, and
    // otherwise goes, said first, naming both models.
    bool bModelChanged = false;
    bool bHistoryFits = true;
    if (CQuillPCDoc *pDoc = m_view.GetDocument()) {
        if (const std::optional<int> index = ModelIndexOfReply(m_strLastMR); index && *index != pDoc->m_nModel &&
                                                                            !pDoc->m_pModels.empty()) {
            bHistoryFits = ModelHoldsProject(m_view, *index);
            if (!bHistoryFits) {
                const auto modelName = [pDoc](int nModel) {
                    const auto model = projectfile::CopyCatalogueEntry(pDoc->m_pModels, nModel);
                    return model ? app::ToDisplayText(model->m_strName) : QString();
                };
                const QPointer<CController> self(this);
                {
                    // Nothing else starts on the line while the message is up.
                    const CBusyScope busy(*this);
                    Say(IDS_READ_DROPS_UNDO, platform::LoadResString(IDS_READ_DROPS_UNDO)
                                                 .arg(modelName(*index), modelName(pDoc->m_nModel), pDoc->GetTitle()));
                }
                // The message's loop may have closed the project: nothing goes on then.
                if (!self)
                    return;
            }
            m_view.m_nDeviceModel = *index;
            pDoc->SetModel(*index, pDoc->m_nStationNo);
            bModelChanged = pDoc->m_nModel == *index;
        }
    }
    CDiagram &read = m_pUpload->Diagram();
    m_view.ClearSelection();
    m_view.m_items = std::move(read.m_items);
    m_view.m_pins = std::move(read.m_pins);
    m_view.m_wires = std::move(read.m_wires);
    m_view.m_texts = std::move(read.m_texts);
    m_view.m_nPages = std::max(read.m_nPages, 1);
    m_pUpload.reset();
    m_view.RebuildOperandUsage();
    m_view.UpdateLinkAddresses();
    // The blocks the front panel showed are gone, and an open page count counts the new pages.
    m_view.m_panel.DiagramReplaced();
    // None of the panel's edits is left in the diagram: nothing to lay out or to make a step of
    // on leaving, and the blocks now there are where the panel found them.
    m_view.m_panel.m_bPanelEdited = 0;
    m_view.m_panel.m_bParamEdited = 0;
    if (m_view.m_bPanelMode)
        m_view.NotePanelEntryPlaces();
    if (CPageCountDlg *pPages = m_view.PageCountDialog())
        pPages->FollowView();
    // One step: undo brings the previous diagram back.
    if (bModelChanged && !bHistoryFits)
        m_view.ResetUndoHistory();
    else
        m_view.PushUndoState();
    // The front panel is drawn for the model's terminals.
    if (bModelChanged)
        m_view.ComputePanelLayout();
    if (CQuillPCDoc *pDoc = m_view.GetDocument())
        pDoc->SetModifiedFlag(true);
    if (m_view.m_bOnline) {
        for (int i = 0; i < m_view.m_items.GetCount(); ++i)
            m_view.m_items[i]->m_bShowCurrent = 1;
        for (CWire &wire : m_view.m_wires)
            wire.m_bOnline = 1;
    }
    m_view.UpdateScrollSizes();
    RestoreConnectedState();
    EndWorkflow(true);
}

// ---- polls -------------------------------------------------------------------------------------

void CController::ApplyArea(char area, const std::string &reply)
{
    auto &sim = m_view.m_sim;
    const auto fill = [&reply, area](auto &points) {
        for (std::size_t n = 1; n <= points.size(); ++n)
            points[n - 1] = comm::AreaPointState(reply, area, static_cast<int>(n)) == 1 ? 1 : 0;
    };
    switch (area) {
    case 'I': fill(sim.m_ioI); break;
    case 'X': fill(sim.m_ioX); break;
    case 'Y': fill(sim.m_ioY); break;
    case 'Q': fill(sim.m_ioQ); break;
    case 'M': fill(sim.m_ioM); break;
    case 'N': fill(sim.m_ioN); break;
    default: break;
    }
    // Point blocks show their point's state.
    for (int i = 0; i < m_view.m_items.GetCount(); ++i) {
        CItemBase &item = *m_view.m_items[i];
        const std::string &name = item.m_strName;
        if (name.size() != 3 || name[0] != area || name[1] != '0')
            continue;
        const int state = comm::AreaPointState(reply, area, comm::RecordNumberChar(name[2]));
        if (state >= 0)
            item.m_nState = state == 1 ? 1 : 0;
    }
}

void CController::ApplyBlockStates(const std::string &reply)
{
    const std::array<int, 101> states = comm::DecodeBlockStates(reply);
    for (int i = 0; i < m_view.m_items.GetCount(); ++i) {
        CItemBase &item = *m_view.m_items[i];
        const std::string &name = item.m_strName;
        if (name.size() == 3 && name[0] == 'B' && std::isdigit(static_cast<unsigned char>(name[1])) &&
            std::isdigit(static_cast<unsigned char>(name[2])))
            item.m_nState = states[static_cast<std::size_t>((name[1] - '0') * 10 + (name[2] - '0'))];
    }
}

namespace {

// The controller clock as last read ("BRR01"), in the simulator's terms.
CLocalTime ControllerClock()
{
    CLocalTime t;
    t.nYear = g_nClockYear;
    t.nMonth = g_nClockMonth;
    t.nDay = g_nClockDay;
    t.nWeekday = g_nClockWeekday;
    t.nHour = g_nClockHour;
    t.nMinute = g_nClockMinute;
    return t;
}

} // namespace

// ---- poll turns -------------------------------------------------------------------------------

bool CController::IsWorkflowBusy() const
{
    if (m_bRecovering || m_pSearch)
        return true;
    // Each running poll holds one busy scope and, while it runs, the line.
    if (m_nPollChains > 0)
        return m_nBusyScopes > m_nPollChains;
    return m_nBusyScopes > 0 || m_pLine->IsBusy();
}

void CController::PollDue(Poll poll)
{
    if (std::find(m_duePolls.begin(), m_duePolls.end(), poll) == m_duePolls.end())
        m_duePolls.push_back(poll);
    RunDuePolls(poll);
}

void CController::RunDuePolls(std::optional<Poll> fresh)
{
    while (!m_duePolls.empty() && !IsBusy()) {
        const Poll poll = m_duePolls.front();
        m_duePolls.erase(m_duePolls.begin());
        // A poll whose timer was stopped while it waited (a command took the connection over,
        // online mode ended) has lost its turn; the one falling due now has not.
        const int nTimer = poll == Poll::Connection    ? viewtimers::kConnection
                           : poll == Poll::BlockValues ? viewtimers::kBlockPoll
                                                       : viewtimers::kStatusPoll;
        if ((poll == fresh || m_view.IsTimerSet(nTimer)) && StartPoll(poll))
            return;
    }
}

bool CController::StartPoll(Poll poll)
{
    switch (poll) {
    case Poll::Connection: return ConnectionTick();
    case Poll::BlockValues: return BlockPollTick();
    case Poll::Status: return StatusPollTick();
    }
    return false;
}

std::function<bool()> CController::PollSessionHolds()
{
    QPointer<CController> self(this);
    return [self, nSession = m_nPollSession] { return self && self->m_nPollSession == nSession; };
}

void CController::RunPollChain(const std::shared_ptr<CExchangeChain> &chain, std::function<void(bool)> finished)
{
    chain->While(PollSessionHolds());
    ++m_nPollChains;
    QPointer<CController> self(this);
    chain->Run([self, finished = std::move(finished)](bool ok) {
        if (!self)
            return;
        --self->m_nPollChains;
        if (finished)
            finished(ok);
        // The next poll waits a moment: a request queued behind this poll takes the line first.
        if (!self->m_bDuePollsQueued) {
            self->m_bDuePollsQueued = true;
            QTimer::singleShot(15, self.data(), [self] {
                if (!self)
                    return;
                self->m_bDuePollsQueued = false;
                self->RunDuePolls();
            });
        }
    });
}

// ---- the polls ---------------------------------------------------------------------------------

bool CController::ConnectionTick()
{
    if (IsBusy() || TransferPending() || !m_view.m_bPortOpen)
        return false;
    auto chain = CExchangeChain::Create(*this);
    const bool bOnline = m_view.m_bOnline != 0;
    chain->Then(comm::Req(comm::CMD_BRR, &CProtocol::BuildBRR, bOnline ? 1 : 3), [this, bOnline](const comm::CExchangeResult &r) {
        if (r.outcome != comm::Outcome::Accepted) {
            // Online the clock read is tried once and a lost reply is passed over without a word:
            // the I/O reads follow, and a controller that is gone is found so by their recovery.
            if (bOnline && r.outcome != comm::Outcome::PortError)
                return true;
            NotePollFailure(r);
            return false;
        }
        comm::TakeClockReply(r.reply);
        // While the link is open, the clock switches of a simulation follow the controller's clock.
        m_view.m_sim.m_controllerClock = ControllerClock();
        return true;
    }, PollOptions());
    if (bOnline && !m_view.m_bUploadPending) {
        chain->Then(comm::Req(comm::CMD_MR, &CProtocol::BuildMR), [this](const comm::CExchangeResult &r) {
            if (!r.Ok()) {
                NotePollFailure(r);
                return false;
            }
            TakeModeReply(r.reply);
            if (r.reply[7] == '0') {
                // The controller stopped: online mode ends, with "ST" as leaving it always sends.
                // Not while a close asks about the project or waits for it: the user's answer
                // decides how online mode ends, and a run request held for the close keeps the
                // controller stopped meanwhile.
                if (!m_bClosing)
                    QTimer::singleShot(0, this, [this] { SwitchOffline(true); });
                return false;
            }
            return true;
        }, PollOptions());
        // The tick's replies: the block states and the I/O image change only once every area has
        // been read, so that the screen never shows one area of this tick beside another of the
        // last.
        struct Tick
        {
            std::vector<std::pair<char, std::string>> areas;
            int nPwmStep = 0;
        };
        auto tick = std::make_shared<Tick>();
        std::string areas = "BIQMNHXY";
        const CQuillPCDoc *pDoc = m_view.GetDocument();
        const int nFlags = pDoc ? CQuillPCView::GetModelFlags(pDoc->m_nModel) : 0;
        if (nFlags & 32)
            areas += 'L';
        if (pDoc && pDoc->m_pOperandTable && pDoc->m_pOperandTable->GroupOfType(12) &&
            pDoc->m_pOperandTable->GroupOfType(12)->GetCount() > 0)
            areas += 'S';
        if (nFlags & 4)
            areas += 'P';
        for (const char area : areas) {
            chain->Then(comm::Req(comm::AreaReadIndex(area), [area] { return comm::BuildAreaRead(area); }),
                        [this, area, tick](const comm::CExchangeResult &r) {
                            if (!r.Ok()) {
                                NotePollFailure(r);
                                return false;
                            }
                            tick->areas.emplace_back(area, r.reply);
                            return true;
                        },
                        PollOptions());
        }
        if (nFlags & 4) {
            // The running PWM step: "0" none (-1), "1".. steps from 0. A failed read gives step 0.
            chain->Then(comm::Req(comm::CMD_BRP, &comm::BuildPwmStepRead, 1),
                        [tick](const comm::CExchangeResult &r) {
                            if (r.outcome == comm::Outcome::Accepted && r.reply.size() > 7 && r.reply[7] >= '0' &&
                                r.reply[7] <= '8')
                                tick->nPwmStep = r.reply[7] == '0' ? -1 : r.reply[7] - '1';
                            return r.outcome != comm::Outcome::PortError;
                        });
        }
        chain->Do([this, tick] {
            // Left meanwhile: the image stays at rest.
            if (!m_view.m_bOnline)
                return false;
            for (const auto &[area, reply] : tick->areas) {
                if (area == 'B')
                    ApplyBlockStates(reply);
                else
                    ApplyArea(area, reply);
            }
            for (int i = 0; i < m_view.m_items.GetCount(); ++i) {
                if (auto *pPwm = dynamic_cast<CPWM *>(m_view.m_items[i]))
                    pPwm->m_nMode = tick->nPwmStep;
            }
            return true;
        });
    }
    QPointer<CController> self(this);
    RunPollChain(chain, [self, bOnline](bool ok) {
        if (!self)
            return;
        if (ok)
            self->NotePollThrough();
        if (ok && bOnline && self->m_view.m_bOnline)
            self->FollowControllerStates();
        self->m_view.InvalidateView();
    });
    return true;
}

void CController::FollowControllerStates()
{
    CSimulator &sim = m_view.m_sim;
    sim.m_bOnline = 1;
    // The controller has evaluated every block: its states are this step's values, and the
    // constants are what they always are.
    for (int i = 0; i < m_view.m_items.GetCount(); ++i) {
        CItemBase &item = *m_view.m_items[i];
        if (item.m_nType == ITEM_HIGH || item.m_nType == ITEM_LOW)
            item.m_nState = item.m_nType == ITEM_HIGH ? 1 : 0;
        item.m_bEvaluated = 1;
    }
    sim.PropagateSplitValues();
    sim.UpdateWireValues();
    sim.UpdateLinkBlocks();
    for (int i = 0; i < m_view.m_items.GetCount(); ++i)
        m_view.m_items[i]->m_bEvaluated = 0;
    // The home screen shows the HMI messages the controller has switched on now.
    m_view.m_panel.RefreshHMIScreen();
    if (m_view.m_pTogglePanelDlg)
        m_view.m_pTogglePanelDlg->Refresh();
    if (m_view.m_pIOSimDlg)
        m_view.m_pIOSimDlg->UpdateStates(m_view);
}

bool CController::BlockPollTick()
{
    if (IsBusy() || TransferPending() || !m_view.m_bOnline || m_view.m_bUploadPending)
        return false;
    // Blocks are found again by name when their reply arrives: the diagram may change meanwhile,
    // and online mode may have ended, which leaves every value at rest.
    const auto findBlock = [this](const std::string &name, int nType) -> CItemBase * {
        if (!m_view.m_bOnline)
            return nullptr;
        const int k = m_view.m_items.FindByName(name);
        CItemBase *pItem = k >= 0 ? m_view.m_items[k] : nullptr;
        return pItem && pItem->m_nType == nType ? pItem : nullptr;
    };
    auto chain = CExchangeChain::Create(*this);
    // The analog values are read as any poll is: a controller that stops answering is looked for.
    chain->Then(comm::Req(comm::CMD_BRG, &comm::BuildAnalogValuesRead), [this](const comm::CExchangeResult &r) {
        if (r.outcome != comm::Outcome::Accepted) {
            NotePollFailure(r);
            return false;
        }
        if (!m_view.m_bOnline)
            return false;
        // The controller's values are the channels' and what the analog input blocks show while
        // online; the blocks' own values, which the project stores, stay as they are.
        for (int c = 0; c < 8; ++c) {
            const long long v = comm::ReplyDigits(r.reply, 7 + 4 * static_cast<std::size_t>(c), 4);
            if (v >= 0)
                m_view.m_sim.SetAnalogIn(c, static_cast<float>(v) / 100.0f);
        }
        return true;
    }, PollOptions());
    // A failed live read skips its block; only a lost port ends the poll.
    const auto live = [](int nIndex, std::function<std::string()> build) {
        comm::CRequest request = comm::Req(nIndex, std::move(build), 1);
        request.bLive = true;
        return request;
    };
    for (int i = 0; i < m_view.m_items.GetCount(); ++i) {
        CItemBase *pItem = m_view.m_items[i];
        const std::string name = pItem->m_strName;
        if (pItem->m_nType == 20) {
            const auto *t = static_cast<CTimer *>(pItem);
            const int nCount = t->m_nMode == 6 ? 2 : 1;
            for (int second = 0; second < nCount; ++second) {
                const int n = second ? t->m_nNumber2 : t->m_nNumber;
                chain->Then(live(second ? comm::CMD_BRT2 : comm::CMD_BRT,
                                 [n, second] { return comm::BuildTimerValueRead(n, second != 0); }),
                            [name, second, findBlock](const comm::CExchangeResult &r) {
                                auto *pTimer = static_cast<CTimer *>(findBlock(name, 20));
                                if (r.outcome == comm::Outcome::Accepted && pTimer) {
                                    const auto v = comm::TimerValueOf(r.reply, second ? pTimer->m_nTimeBase2
                                                                                      : pTimer->m_nTimeBase1);
                                    if (v)
                                        (second ? pTimer->m_fLiveCurrent2 : pTimer->m_fLiveCurrent1) = *v;
                                }
                                return r.outcome != comm::Outcome::PortError;
                            });
            }
        } else if (pItem->m_nType == 21) {
            const auto *cnt = static_cast<CCounter *>(pItem);
            const int n = cnt->m_nNumber;
            const bool bLong = cnt->m_nMode == 7;
            chain->Then(live(bLong ? comm::CMD_BRC_LONG : comm::CMD_BRC,
                             [n, bLong] { return comm::BuildCounterValueRead(n, bLong); }),
                        [name, findBlock](const comm::CExchangeResult &r) {
                            auto *pCounter = static_cast<CCounter *>(findBlock(name, 21));
                            if (r.outcome == comm::Outcome::Accepted && pCounter)
                                comm::ApplyCounterValue(*pCounter, r.reply);
                            return r.outcome != comm::Outcome::PortError;
                        });
        }
    }
    QPointer<CController> self(this);
    RunPollChain(chain, [self](bool) {
        if (!self)
            return;
        // Comparators show the values their inputs carry now, as the run's: their own stay.
        CQuillPCView &view = self->m_view;
        if (!view.m_bOnline)
            return;
        for (int i = 0; i < view.m_items.GetCount(); ++i) {
            if (view.m_items[i]->m_nType != 23)
                continue;
            auto &g = static_cast<CAnalogCompare &>(*view.m_items[i]);
            if (const int v1 = view.m_sim.FindPin(g.m_strName, 2, 4); v1 != -1)
                g.m_fRunValue1 = static_cast<float>(v1) * 0.01f;
            if (g.m_nMode <= 2) {
                if (const int v2 = view.m_sim.FindPin(g.m_strName, 3, 4); v2 != -1)
                    g.m_fRunValue2 = static_cast<float>(v2) * 0.01f;
            }
        }
        view.InvalidateView();
    });
    return true;
}

bool CController::StatusPollTick()
{
    if (IsBusy() || TransferPending() || !m_view.m_bOnline || m_view.m_bUploadPending)
        return false;
    QPointer<CController> self(this);
    auto first = CExchangeChain::Create(*this);
    first->Then(comm::Req(comm::CMD_MR, &CProtocol::BuildMR), [self](const comm::CExchangeResult &r) {
        if (!self)
            return false;
        if (!r.Ok()) {
            self->NotePollFailure(r);
            return false;
        }
        self->TakeModeReply(r.reply);
        return true;
    }, PollOptions());
    RunPollChain(first, [self](bool ok) {
        if (!self)
            return;
        if (ok && self->m_view.m_bOnline)
            self->ReadBlockParameters(self->m_bPasswordSet);
        else
            self->m_view.InvalidateView();
    });
    return true;
}

namespace {

int ModeOfBlock(const CItemBase &block)
{
    if (const auto *p = dynamic_cast<const CTimer *>(&block))
        return p->m_nMode;
    if (const auto *p = dynamic_cast<const CCounter *>(&block))
        return p->m_nMode;
    if (const auto *p = dynamic_cast<const CRTC *>(&block))
        return p->m_nMode;
    if (const auto *p = dynamic_cast<const CAnalogCompare *>(&block))
        return p->m_nMode;
    return -1;
}

// The controller's record holds the project's block: same kind and mode, and for a timer the
// same time bases, which its values are counted in.
bool SameBlockKind(const CItemBase &project, const CItemBase &record)
{
    if (project.m_nType != record.m_nType || ModeOfBlock(project) != ModeOfBlock(record))
        return false;
    if (const auto *t = dynamic_cast<const CTimer *>(&project)) {
        const auto &rt = static_cast<const CTimer &>(record);
        return t->m_nTimeBase1 == rt.m_nTimeBase1 && (t->m_nMode != 6 || t->m_nTimeBase2 == rt.m_nTimeBase2);
    }
    return true;
}

void TakeClockSwitchSettings(CRTC &to, const CRTC &from)
{
    diagram::CopyClockTimes(to, from, to.m_nMode);
}

} // namespace

std::unique_ptr<CItemBase> CController::TakeStatusRecord(const CItemBase &block, const std::string &reply)
{
    const CQuillPCDoc *pDoc = m_view.GetDocument();
    const comm::CRecordLimits limits =
        pDoc && pDoc->m_pOperandTable ? comm::CRecordLimits::FromTable(*pDoc->m_pOperandTable) : comm::CRecordLimits{};
    comm::CRecordError error;
    std::unique_ptr<CItemBase> record = comm::DecodeBlockRecord(reply, limits, &error);
    int nStringId = 0;
    QString text;
    if (!record) {
        nStringId = IDS_RECORD_NOT_TAKEN;
        text = platform::LoadResString(nStringId).arg(error.text);
    } else if (!SameBlockKind(block, *record)) {
        nStringId = IDS_STATUS_BLOCK_DIFFERS;
        text = platform::LoadResString(nStringId).arg(QString::fromStdString(block.m_strName));
    }
    if (nStringId == 0)
        return record;
    // Said once for each block while online, not on every poll.
    if (std::find(m_paramMismatches.begin(), m_paramMismatches.end(), block.m_strName) == m_paramMismatches.end()) {
        m_paramMismatches.push_back(block.m_strName);
        Say(nStringId, text);
    }
    return nullptr;
}

void CController::ReadBlockParameters(bool bLocked)
{
    // Blocks are found again by name when their reply arrives: the diagram may change meanwhile.
    const auto findBlock = [this](const std::string &name, int nType) -> CItemBase * {
        const int k = m_view.m_items.FindByName(name);
        CItemBase *pItem = k >= 0 ? m_view.m_items[k] : nullptr;
        return pItem && pItem->m_nType == nType ? pItem : nullptr;
    };
    auto chain = CExchangeChain::Create(*this);
    const auto pTaken = std::make_shared<bool>(false);
    for (int i = 0; i < m_view.m_items.GetCount(); ++i) {
        CItemBase &item = *m_view.m_items[i];
        const int nType = item.m_nType;
        if (nType != 20 && nType != 21 && nType != 22 && nType != 23)
            continue;
        const int nBlock = comm::BlockNumberOfName(item.m_strName);
        if (nBlock < 0)
            continue;
        // A value a connected block feeds is that block's live value, shown there; the block
        // keeps its own parameter. The controller is asked only for the others, and only when
        // no password keeps its records closed.
        std::vector<std::size_t> missing;
        if (nType != 22) {
            const std::vector<comm::CStatusValue> values = comm::StatusValuesOf(item);
            for (std::size_t k = 0; k < values.size(); ++k) {
                if (m_view.m_sim.FindPin(item.m_strName, values[k].nPin, values[k].nWidth) < 0)
                    missing.push_back(k);
            }
            if (missing.empty())
                continue;
        }
        if (bLocked)
            continue;
        const std::string name = item.m_strName;
        chain->Then(comm::Req(comm::CMD_DRB, [nBlock] { return CProtocol::BuildDRB(nBlock); }),
                    [this, name, nType, missing, findBlock, pTaken](const comm::CExchangeResult &r) {
                        if (!r.Ok()) {
                            NotePollFailure(r);
                            return false;
                        }
                        CItemBase *pBlock = findBlock(name, nType);
                        if (pBlock == nullptr || r.outcome == comm::Outcome::EmptyBlock)
                            return true;
                        // The record is read as the program read takes it; one it would refuse,
                        // or one of another block than the project's, leaves the block as it is.
                        const std::unique_ptr<CItemBase> record = TakeStatusRecord(*pBlock, r.reply);
                        if (!record)
                            return true;
                        const auto take = [&](CItemBase &block) {
                            if (nType == 22) {
                                TakeClockSwitchSettings(static_cast<CRTC &>(block), static_cast<const CRTC &>(*record));
                                return;
                            }
                            const std::vector<comm::CStatusValue> values = comm::StatusValuesOf(block);
                            for (const std::size_t k : missing) {
                                if (k >= values.size())
                                    continue;
                                const long long v = comm::ReplyDigits(r.reply, values[k].at, values[k].len);
                                if (v >= 0)
                                    comm::StoreStatusValue(block, k, v);
                            }
                        };
                        const std::unique_ptr<CItemBase> taken = pBlock->Clone();
                        take(*taken);
                        if (projectfile::StoredContent(*taken) == projectfile::StoredContent(*pBlock))
                            return true;
                        if (!*pTaken) {
                            // Edits made on the front panel meanwhile are a step of their own
                            // before the controller's.
                            m_view.SettlePanelEdits();
                            *pTaken = true;
                            pBlock = findBlock(name, nType);
                            if (pBlock == nullptr)
                                return true;
                        }
                        take(*pBlock);
                        return true;
                    },
                    PollOptions());
    }
    QPointer<CController> self(this);
    RunPollChain(chain, [self, pTaken](bool) {
        if (!self)
            return;
        // Parameters the controller holds otherwise than the project are a change to it like any
        // other: one undo step for the poll that took them, and the modified mark.
        if (*pTaken && self->m_view.PushUndoStateIfChanged()) {
            if (CQuillPCDoc *pDoc = self->m_view.GetDocument())
                pDoc->SetModifiedFlag(true);
            CQuillPCView::UpdateFrameCommands();
        }
        self->m_view.InvalidateView();
    });
}

bool CController::OnTimer(int nId)
{
    switch (nId) {
    case viewtimers::kConnection:
        PollDue(Poll::Connection);
        return true;
    case viewtimers::kUpload:
        m_view.KillTimer(nId);
        if (m_view.m_bUploadPending)
            StartUpload();
        return true;
    case viewtimers::kDownload:
        m_view.KillTimer(nId);
        if (m_view.m_bDownloadPending)
            StartDownload();
        return true;
    case viewtimers::kRunRequest: {
        m_view.KillTimer(nId);
        QPointer<CController> self(this);
        // The run request waits for the program read that going online started, and goes out
        // only if online mode is still on then: a read that failed left it, and the controller
        // stays as it was. Said once: the refusal's text goes into the message.
        // Nor while a close asks about the project or waits for it: a controller started now
        // would only be stopped again; it goes out if the close ends with the project online.
        Options options = comm::QuietOptions();
        options.wanted = [self, holds = PollSessionHolds()] {
            if (!self || !holds() || !self->m_view.m_bOnline)
                return false;
            if (self->m_bClosing) {
                self->m_bRunRequestHeld = true;
                return false;
            }
            return true;
        };
        Enqueue(comm::Req(comm::CMD_RU, &CProtocol::BuildRU), [self](const comm::CExchangeResult &r) {
            if (self)
                self->NoteRunRequest(r, RunMode::Running);
            if (self && !r.Ok() && !r.bSaid && r.outcome != comm::Outcome::Cancelled)
                self->Say(IDS_NOT_STARTED, platform::LoadResString(IDS_NOT_STARTED).arg(FailureText(r)));
        }, options);
        return true;
    }
    case viewtimers::kGoOnline:
        m_view.KillTimer(nId);
        if (m_view.m_bOnline) {
            m_view.StartViewTimer(viewtimers::kConnection);
            m_view.StartViewTimer(viewtimers::kBlockPoll);
            m_view.StartViewTimer(viewtimers::kStatusPoll);
        }
        return true;
    case viewtimers::kBlockPoll:
        PollDue(Poll::BlockValues);
        return true;
    case viewtimers::kStatusPoll:
        PollDue(Poll::Status);
        return true;
    default:
        return false;
    }
}
