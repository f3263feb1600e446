// Panel mode of the view: switching between the diagram and the emulated front panel, the
// layout for the current model and mode, and the panel's mouse handlers and timers, which the view
// forwards to its CFrontPanel.
#include "view/QuillPCView.h"

#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "app/MessageDlg.h"
#include "app/AppResources.h"
#include "app/QuillPCDoc.h"
#include "app/ModelInfo.h"
#include "app/ProjectFile.h"
#include "comm/Controller.h"
#include "comm/LiveRequests.h"
#include "comm/ProgramImage.h"
#include "comm/Protocol.h"
#include "model/DiagramSupport.h"
#include "model/DrawHelpers.h"
#include "panel/PanelPainter.h"
#include "platform/Dc.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"
#include "sim/ViewTimers.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <set>
#include <vector>

namespace {

// The panel's way into the view, made of the view's own operations.
class CViewPanelHost final : public panel::CPanelHost
{
public:
    std::function<bool()> simulating, online, running;
    std::function<void(int, bool)> startTimer;
    std::function<void(int)> stopTimer, setCursor;
    std::function<void()> markModified, repaint;
    // Project settings and menu commands of the view; the controller link is not wired yet, so
    // the pages edit the project's own settings.
    std::function<int()> language, password, modelFlags, modelX, modelAnalog;
    std::function<void(int)> setLanguage, setPassword, showMessage;
    std::function<panel::ControllerSettings()> settings;
    std::function<void(const panel::ControllerSettings &)> setSettings;
    std::function<void(bool)> runProgram;
    std::function<void()> clearProgram, writeProgram, readProgram;
    std::function<CModelInfo()> modelCounts;

    bool IsSimulating() const override { return simulating(); }
    bool IsOnline() const override { return online(); }
    bool IsRunning() const override { return running(); }
    void StartTimer(int nId, bool bAlternate) override { startTimer(nId, bAlternate); }
    void StopTimer(int nId) override { stopTimer(nId); }
    void SetPanelCursor(int nCursorId) override { setCursor(nCursorId); }
    void MarkModified() override { markModified(); }
    void Repaint() override { repaint(); }
    int LcdLanguage() const override { return language(); }
    void SetLcdLanguage(int n) override { setLanguage(n); }
    int Password() const override { return password(); }
    void SetPassword(int n) override { setPassword(n); }
    panel::ControllerSettings Settings() const override { return settings(); }
    void SetSettings(const panel::ControllerSettings &s) override { setSettings(s); }
    int ModelFlags() const override { return modelFlags(); }
    int ModelXInputs() const override { return modelX(); }
    int ModelAnalogInputs() const override { return modelAnalog(); }
    void RunProgram(bool bRun) override { runProgram(bRun); }
    void ClearProgram() override { clearProgram(); }
    void WriteProgram() override { writeProgram(); }
    void ReadProgram() override { readProgram(); }
    void ShowMessage(int nId) override { showMessage(nId); }
    std::function<void(int)> showHint;
    void ShowHint(int nId) override { showHint(nId); }

    // ===== The controller link: one exchange each, through the view's connection =====
    std::function<bool()> portOpen;
    std::function<std::string()> version;
    // One exchange, queued on the view's connection; done gets the reply, or the failure in words.
    using ReplyDone = std::function<void(const panel::LinkResult &, const std::string &)>;
    std::function<void(int, std::function<std::string()>, ReplyDone)> exchange;
    std::function<void(int, const std::string &)> showFailure;

    bool IsPortOpen() const override { return portOpen(); }
    std::string DeviceVersion() const override { return version(); }
    panel::ClockValues ControllerClock() const override
    {
        return {g_nClockYear, g_nClockMonth, g_nClockDay, g_nClockWeekday, g_nClockHour, g_nClockMinute};
    }
    void WriteClock(const panel::ClockValues &c, panel::LinkDone<> done) override
    {
        exchange(
            comm::CMD_BWR,
            [c] { return CProtocol::BuildBWR(c.nWeekday, c.nHour, c.nMinute, c.nYear, c.nMonth, c.nDay); },
            [c, done](const panel::LinkResult &r, const std::string &) {
                if (r) {
                    g_nClockYear = c.nYear;
                    g_nClockMonth = c.nMonth;
                    g_nClockDay = c.nDay;
                    g_nClockWeekday = c.nWeekday;
                    g_nClockHour = c.nHour;
                    g_nClockMinute = c.nMinute;
                }
                done(r, {});
            });
    }
    void ReadStationNo(panel::LinkDone<int> done) override
    {
        exchange(comm::CMD_IR, &CProtocol::BuildIR, [done](const panel::LinkResult &r, const std::string &reply) {
            const long long id = r ? comm::ReplyDigits(reply, 7, 2) : -1;
            if (r && id < 0)
                done(Garbled("IR"), 0);
            else
                done(r, static_cast<int>(std::max(id, 0LL)));
        });
    }
    void WriteStationNo(int n, panel::LinkDone<> done) override
    {
        // The connection makes the program and the project use the number once the controller
        // has taken it, whether or not the page still waits.
        exchange(comm::CMD_IW, [n] { return CProtocol::BuildIW(n); },
                 [done](const panel::LinkResult &r, const std::string &) { done(r, {}); });
    }
    void ReadSettingDigits(panel::LinkDone<std::array<int, 6>> done) override
    {
        ReadDigits(comm::CMD_SR, &CProtocol::BuildSR, "SR", std::move(done));
    }
    void WriteSettingDigits(const std::array<int, 6> &d, panel::LinkDone<> done) override
    {
        // Data character 1 is fixed in the request.
        exchange(comm::CMD_SW, [d] { return CProtocol::BuildSW(d[0], d[2], d[3], d[4], d[5]); },
                 [done](const panel::LinkResult &r, const std::string &) { done(r, {}); });
    }
    void ReadExtraDigits(panel::LinkDone<std::array<int, 2>> done) override
    {
        ReadDigits(comm::CMD_XR, &CProtocol::BuildXR, "XR", std::move(done));
    }
    void WriteExtraDigits(const std::array<int, 2> &d, panel::LinkDone<> done) override
    {
        exchange(comm::CMD_XW, [d] { return CProtocol::BuildXW(d[0], d[1]); },
                 [done](const panel::LinkResult &r, const std::string &) { done(r, {}); });
    }
    void ReadAnalogChannel(int nChannel, panel::LinkDone<panel::AnalogChannel> done) override
    {
        exchange(comm::CMD_AR, [nChannel] { return CProtocol::BuildAR(nChannel); },
                 [done](const panel::LinkResult &r, const std::string &reply) {
                     const std::optional<comm::CAnalogChannel> c = r ? comm::DecodeAnalogRead(reply) : std::nullopt;
                     if (r && !c) {
                         done(Garbled("AR"), {});
                         return;
                     }
                     panel::AnalogChannel channel;
                     if (c)
                         channel = {c->nGain, c->nSign, c->nOffset < 0 ? -c->nOffset : c->nOffset};
                     done(r, channel);
                 });
    }
    void WriteAnalogChannel(int nChannel, const panel::AnalogChannel &c, panel::LinkDone<> done) override
    {
        std::array<int, 12> settings{};
        std::optional<std::string> frame;
        if (nChannel >= 1 && nChannel <= 4) {
            const auto i = static_cast<std::size_t>(nChannel - 1);
            settings[i] = c.nGain;
            settings[4 + i] = c.nSign ? c.nMagnitude : -c.nMagnitude;
            settings[8 + i] = c.nSign ? 1 : 0;
            frame = comm::BuildAnalogWrite(nChannel - 1, settings, nullptr);
        }
        if (!frame) {
            done(Garbled("AW"), {});
            return;
        }
        exchange(comm::CMD_AW, [f = *frame] { return f; },
                 [done](const panel::LinkResult &r, const std::string &) { done(r, {}); });
    }
    void ShowFailure(int nStringId, const std::string &why) override { showFailure(nStringId, why); }

private:
    static panel::LinkResult Garbled(const char *letters)
    {
        return {false, platform::LoadResString(IDS_COMM_GARBLED).arg(QString::fromLatin1(letters)).toStdString()};
    }
    template <std::size_t N>
    void ReadDigits(int nIndex, std::string (*build)(), const char *letters, panel::LinkDone<std::array<int, N>> done)
    {
        exchange(nIndex, build, [letters, done](const panel::LinkResult &r, const std::string &reply) {
            if (!r) {
                done(r, {});
                return;
            }
            std::array<int, N> digits{};
            for (std::size_t i = 0; i < N; ++i) {
                const char ch = i + 7 < reply.size() ? reply[7 + i] : '?';
                // A garbled reply is no basis for what goes back.
                if (ch < '0' || ch > '9') {
                    done(Garbled(letters), {});
                    return;
                }
                digits[i] = ch - '0';
            }
            done(r, digits);
        });
    }
    CModelInfo ModelCounts() const override { return modelCounts(); }
};

} // namespace

void CQuillPCView::InitPanel()
{
    auto host = std::make_unique<CViewPanelHost>();
    host->simulating = [this] { return m_bSimulate != 0; };
    host->online = [this] { return m_bOnline != 0; };
    host->running = [this] { return m_bRunning != 0; };
    host->startTimer = [this](int nId, bool bAlternate) { StartViewTimer(nId, bAlternate); };
    host->stopTimer = [this](int nId) { KillTimer(nId); };
    host->setCursor = [this](int nCursorId) { SetViewCursor(nCursorId); };
    host->markModified = [this] { MarkModified(); };
    host->repaint = [this] { InvalidateView(); };
    host->language = [this] { return m_nLcdLanguage; };
    host->setLanguage = [this](int n) { m_nLcdLanguage = n; };
    host->password = [this] { return m_nPassword; };
    host->setPassword = [this](int n) { m_nPassword = n; };
    host->settings = [this] {
        panel::ControllerSettings s;
        s.nStationNo = GetDocument() ? GetDocument()->m_nStationNo : 0;
        s.device = m_deviceSettings;
        s.analog = m_analogSettings;
        return s;
    };
    host->setSettings = [this](const panel::ControllerSettings &s) {
        if (GetDocument())
            GetDocument()->m_nStationNo = s.nStationNo;
        m_deviceSettings = s.device;
        m_analogSettings = s.analog;
    };
    host->modelFlags = [this] { return GetDocument() ? GetDocument()->m_nModelFlags : 0; };
    host->modelX = [this] { return GetDocument() && GetDocument()->m_pModel ? GetDocument()->m_pModel->m_nX : 0; };
    host->modelAnalog = [this] {
        return GetDocument() && GetDocument()->m_pModel ? GetDocument()->m_pModel->m_nAnalogInputs : 0;
    };
    host->runProgram = [this](bool bRun) { bRun ? OnRun() : OnStop(); };
    // Clearing and reading replace the diagram as steps of their own: the panel's edits before
    // them are a step first, which their undo brings back.
    host->clearProgram = [this] {
        SettlePanelEdits();
        OnEditSelectAll();
        OnEditDelete();
    };
    // The menu's transfers are the controller commands themselves, confirmations included (they
    // wait for a poll that holds the line).
    host->writeProgram = [this] { OnWriteProgram(); };
    host->readProgram = [this] {
        SettlePanelEdits();
        OnReadProgram();
    };
    host->showMessage = [this](int nId) {
        CMessageDlg box(this);
        box.m_strText = platform::LoadResString(nId);
        box.DoModal();
    };
    host->showHint = [](int nId) {
        if (CMainFrame *frame = AfxGetMainWnd(); frame && frame->m_wndStatusBar)
            frame->m_wndStatusBar->showMessage(platform::LoadResString(nId), 5000);
    };
    host->portOpen = [this] { return m_bPortOpen != 0; };
    host->version = [this] { return m_strDeviceVersion; };
    // The panel's pages run their exchanges like every other one, queued on the connection and
    // answered from the event loop; the window takes input meanwhile.
    host->exchange = [this](int nIndex, std::function<std::string()> build, CViewPanelHost::ReplyDone done) {
        if (!m_bPortOpen) {
            done(panel::NoLink(), {});
            return;
        }
        // A page the user has left sends nothing it had not sent yet.
        CController::Options options;
        options.wanted = m_panel.PageWaitHolds();
        Controller().Enqueue(
            comm::Req(nIndex, std::move(build)),
            [done = std::move(done)](const comm::CExchangeResult &r) {
                if (r.Ok())
                    done({true, {}}, r.reply);
                else
                    done({false, CController::FailureText(r).toStdString()}, {});
            },
            options);
    };
    host->showFailure = [this](int nStringId, const std::string &why) {
        Controller().ShowText(platform::LoadResString(nStringId).arg(QString::fromStdString(why)));
    };
    host->modelCounts = [this] {
        return GetDocument() && GetDocument()->m_pModel ? *GetDocument()->m_pModel : panel::BiggestModel();
    };
    m_pPanelHost = std::move(host);
    m_panel.SetHost(m_pPanelHost.get());
}

void CQuillPCView::ComputePanelLayout()
{
    int screenWidth = m_nScreenWidth;
    if (screenWidth <= 0) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        screenWidth = screen ? screen->size().width() : 0;
    }
    const int flags = m_pDocument ? m_pDocument->m_nModelFlags : 0;
    m_panel.ComputePanelLayout(flags, m_bSimulate || m_bOnline, screenWidth, m_deviceSettings[5]);
}

void CQuillPCView::EnsurePanelLayout()
{
    // Simulation, online mode, the model and the expansion setting all change the picture; a
    // layout made for other inputs is made again before it is drawn or hit.
    const int flags = m_pDocument ? m_pDocument->m_nModelFlags : 0;
    const int units = m_deviceSettings[5] >= 1 && m_deviceSettings[5] <= 3 ? m_deviceSettings[5] : 0;
    if (m_panel.m_rcLcdCells.empty() || m_panel.m_nModelFlags != flags ||
        m_panel.m_bLive != (m_bSimulate || m_bOnline) || m_panel.m_nExpansionUnits != units)
        ComputePanelLayout();
}

void CQuillPCView::OnPanelView()
{
    if (m_bPanelMode)
        return;
    m_panel.m_bPanelEdited = 0;
    m_panel.m_bParamEdited = 0;
    if (m_bOnline) {
        KillTimer(viewtimers::kConnection);
        StartViewTimer(viewtimers::kGoOnline);
    }
    if (const auto fault = DiagramFaultMessage()) {
        ShowModelText(fault->second, fault->first);
        return;
    }
    m_bPanelMode = 1;
    NotePanelEntryPlaces();
    if (m_panelModeChanged)
        m_panelModeChanged(true);
    UpdateScrollSizes();

    if (CMainFrame *frame = AfxGetMainWnd()) {
        frame->m_bDiagramBarVisible = 0;
        frame->m_bIoPaletteVisible = 0;
        frame->m_bLogicPaletteVisible = 0;
        frame->m_bFunctionPaletteVisible = 0;
        for (QToolBar *bar : {frame->m_wndDiagramBar, frame->m_wndIoPalette, frame->m_wndLogicPalette,
                              frame->m_wndFunctionPalette})
            if (bar)
                bar->hide();
    }

    ComputePanelLayout();
    m_panel.BuildRunScreen();
    StartViewTimer(viewtimers::kLcdBlink);
    InvalidateView();
    UpdateFrameCommands();
}

void CQuillPCView::OnDiagramView()
{
    if (!m_bPanelMode)
        return;
    // Leaving marks the project only for what the leaving itself changes.
    const QByteArray stored = projectfile::StoredContent(*this);
    RemoveUnusedSplitBlocks();

    m_panel.m_bPasswordPage = 0;
    m_panel.CancelPageWait();
    KillTimer(viewtimers::kLcdBlink);
    // A new function block the page shows wired in place stays as shown; any other open change
    // is dropped as the back key drops it.
    m_panel.KeepShownBlock();
    if (m_panel.m_nPanelEditState == 1 || m_panel.m_nPanelEditState == 2)
        m_panel.OnPanelKeyBack();

    KillTimer(viewtimers::kConnection);
    ResolveWireEnds();
    if (m_panel.m_bPanelEdited) {
        // Blocks built from the keys have no place of their own yet; laying the diagram out
        // moves every block, so it is the user's choice, within the one undo step below.
        CConfirmDlg confirm(this);
        confirm.m_strText = app::LoadString(IDS_PANEL_LAYOUT);
        confirm.m_nStringId = IDS_PANEL_LAYOUT;
        if (confirm.DoModal() == 1) {
            AutoLayout();
            RouteLaidOutWires();
        } else {
            PlacePanelBuiltBlocks();
        }
    }
    m_panelEntryPlaces.clear();
    StartViewTimer(viewtimers::kConnection);

    if (CMainFrame *frame = AfxGetMainWnd()) {
        frame->m_bDiagramBarVisible = 1;
        if (frame->m_wndDiagramBar)
            frame->m_wndDiagramBar->show();
    }
    m_bPanelMode = 0;

    m_panel.m_bHmiFieldEdit = 0;
    m_panel.m_bHmiFieldCursor = 0;
    m_panel.m_bHmiKeyMode = 0;
    m_panel.m_nRunView = 0;
    m_panel.m_nHmiCount = 0;
    m_panel.m_nLcdScreen = 1;
    // The simulation panels come back (the analog panel with the values set on the panel).
    if (m_panelModeChanged)
        m_panelModeChanged(false);

    // The panel's edits since the last step, and what leaving did to them, are one step; edits
    // that came to nothing (a value confirmed as it was, or already in a step of their own) push
    // none.
    const bool bLeaveChanged = projectfile::StoredContent(*this) != stored;
    if (m_panel.m_bPanelEdited || m_panel.m_bParamEdited || bLeaveChanged)
        PushUndoStateIfChanged();
    if (bLeaveChanged)
        MarkModified();
    ClearNewestWireHighlights();
    if (m_bSimulate || m_bOnline) {
        for (const auto &pItem : m_items) {
            pItem->m_bStateAlt = m_bSimulate ? 1 : 0;
            pItem->m_bShowCurrent = m_bSimulate ? 0 : 1;
        }
        for (CWire &wire : m_wires) {
            wire.m_bSimulation = m_bSimulate ? 1 : 0;
            wire.m_bOnline = m_bSimulate ? 0 : 1;
        }
    }
    UpdateScrollSizes();
    InvalidateView();
    UpdateFrameCommands();
}

void CQuillPCView::NotePanelEntryPlaces()
{
    m_panelEntryPlaces.clear();
    for (const auto &pItem : m_items)
        m_panelEntryPlaces[pItem->m_strName] = {pItem->m_nX, pItem->m_nY};
}

void CQuillPCView::SettlePanelEdits()
{
    if (!m_bPanelMode || !(m_panel.m_bPanelEdited || m_panel.m_bParamEdited))
        return;
    // The step holds the panel's edits as leaving would: wires for the connections made from the
    // keys, and each block built from them in a place of its own, which it then keeps.
    ResolveWireEnds();
    if (m_panel.m_bPanelEdited) {
        PlacePanelBuiltBlocks();
        NotePanelEntryPlaces();
    }
    PushUndoStateIfChanged();
    m_panel.m_bParamEdited = 0;
}

CPoint CQuillPCView::ClientToPanel(CPoint client) const
{
    return {client.x + horizontalScrollBar()->value(), client.y + verticalScrollBar()->value()};
}

void CQuillPCView::OnPanelLButtonDown(unsigned int nFlags, CPoint point)
{
    EnsurePanelLayout();
    m_panel.OnPanelLButtonDown(nFlags, ClientToPanel(point));
}

void CQuillPCView::OnPanelLButtonUp(unsigned int nFlags, CPoint point)
{
    EnsurePanelLayout();
    m_panel.OnPanelLButtonUp(nFlags, ClientToPanel(point));
}

void CQuillPCView::OnPanelMouseMove(unsigned int nFlags, CPoint point)
{
    EnsurePanelLayout();
    m_panel.OnPanelMouseMove(nFlags, ClientToPanel(point));
}

void CQuillPCView::OnPanelRButtonDown(unsigned int nFlags, CPoint point)
{
    m_panel.OnPanelRButtonDown(nFlags, ClientToPanel(point));
}

void CQuillPCView::OnHmiKeyTick()
{
    m_panel.OnHmiKeyTick();
}

void CQuillPCView::OnLongPressTick()
{
    m_panel.OnLongPressTick();
}

void CQuillPCView::OnLcdBlinkTick()
{
    m_panel.OnLcdBlinkTick();
}

void CQuillPCView::DrawPanel(CDC *pDC)
{
    UpdateScrollSizes();
    EnsurePanelLayout();
    QPainter &painter = pDC->Painter();
    painter.fillRect(QRect(0, 0, viewport()->width() + 1, viewport()->height() + 1), Qt::white);
    panel::CPaintIo io{m_sim.m_ioI, m_sim.m_ioX, m_sim.m_ioQ, m_sim.m_ioY, m_sim.m_fAnalogIn};
    panel::CPaintSources sources;
    sources.bitmap = [](int nId) { return platform::CurrentLibrary().LoadBitmap(nId); };
    sources.pFixedGlyphs = g_pFontFile != nullptr ? &g_hzGlyphs : nullptr;
    sources.pUserGlyphs = &m_userGlyphs;
    painter.save();
    painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    panel::PaintPanel(painter, m_panel, io, sources);
    painter.restore();
    // The diagram's buffer no longer shows what is on the window.
    m_bBufferStale = true;
    m_rgnAsked = QRegion();
}
