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
#include "comm/Controller.h"
#include "comm/LiveRequests.h"
#include "comm/ProgramImage.h"
#include "comm/Protocol.h"
#include "panel/PanelPainter.h"
#include "platform/Dc.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"
#include "sim/ViewTimers.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>

namespace {

// Longest wait for one exchange of the panel's pages, recovery attempts included.
constexpr int kPanelExchangeLimitMs = 20000;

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
    std::function<void()> clearProgram;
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
    void ShowMessage(int nId) override { showMessage(nId); }

    // ===== The controller link: one exchange each, through the view's connection =====
    std::function<bool()> portOpen;
    std::function<std::string()> version;
    // The reply of one exchange, nothing when it failed.
    std::function<std::optional<std::string>(int, std::function<std::string()>)> exchange;

    bool IsPortOpen() const override { return portOpen(); }
    std::string DeviceVersion() const override { return version(); }
    panel::ClockValues ControllerClock() const override
    {
        return {g_nClockYear, g_nClockMonth, g_nClockDay, g_nClockWeekday, g_nClockHour, g_nClockMinute};
    }
    bool WriteClock(const panel::ClockValues &c) override
    {
        if (!exchange(comm::CMD_BWR, [c] {
                return CProtocol::BuildBWR(c.nWeekday, c.nHour, c.nMinute, c.nYear, c.nMonth, c.nDay);
            }))
            return false;
        g_nClockYear = c.nYear;
        g_nClockMonth = c.nMonth;
        g_nClockDay = c.nDay;
        g_nClockWeekday = c.nWeekday;
        g_nClockHour = c.nHour;
        g_nClockMinute = c.nMinute;
        return true;
    }
    bool ReadStationNo(int &n) override
    {
        const std::optional<std::string> reply = exchange(comm::CMD_IR, &CProtocol::BuildIR);
        const long long id = reply ? comm::ReplyDigits(*reply, 7, 2) : -1;
        if (id < 0)
            return false;
        n = static_cast<int>(id);
        return true;
    }
    bool WriteStationNo(int n) override
    {
        if (!exchange(comm::CMD_IW, [n] { return CProtocol::BuildIW(n); }))
            return false;
        // The controller answers to its new number from now on.
        g_nStationId = n;
        return true;
    }
    bool ReadSettingDigits(std::array<int, 6> &d) override { return ReadDigits(comm::CMD_SR, &CProtocol::BuildSR, d); }
    bool WriteSettingDigits(const std::array<int, 6> &d) override
    {
        // Data character 1 is fixed in the request.
        return exchange(comm::CMD_SW, [d] { return CProtocol::BuildSW(d[0], d[2], d[3], d[4], d[5]); }).has_value();
    }
    bool ReadExtraDigits(std::array<int, 2> &d) override { return ReadDigits(comm::CMD_XR, &CProtocol::BuildXR, d); }
    bool WriteExtraDigits(const std::array<int, 2> &d) override
    {
        return exchange(comm::CMD_XW, [d] { return CProtocol::BuildXW(d[0], d[1]); }).has_value();
    }
    bool ReadAnalogChannel(int nChannel, int &gain, int &sign, int &magnitude) override
    {
        const std::optional<std::string> reply = exchange(comm::CMD_AR, [nChannel] { return CProtocol::BuildAR(nChannel); });
        const std::optional<comm::CAnalogChannel> c = reply ? comm::DecodeAnalogRead(*reply) : std::nullopt;
        if (!c)
            return false;
        gain = c->nGain;
        sign = c->nSign;
        magnitude = c->nOffset < 0 ? -c->nOffset : c->nOffset;
        return true;
    }
    bool WriteAnalogChannel(int nChannel, int gain, int sign, int magnitude) override
    {
        if (nChannel < 1 || nChannel > 4)
            return false;
        std::array<int, 12> settings{};
        const auto c = static_cast<std::size_t>(nChannel - 1);
        settings[c] = gain;
        settings[4 + c] = sign ? magnitude : -magnitude;
        settings[8 + c] = sign ? 1 : 0;
        const std::optional<std::string> frame = comm::BuildAnalogWrite(nChannel - 1, settings, nullptr);
        return frame && exchange(comm::CMD_AW, [f = *frame] { return f; }).has_value();
    }

private:
    template <std::size_t N>
    bool ReadDigits(int nIndex, std::string (*build)(), std::array<int, N> &d)
    {
        const std::optional<std::string> reply = exchange(nIndex, build);
        if (!reply || reply->size() < 7 + N)
            return false;
        std::array<int, N> digits{};
        for (std::size_t i = 0; i < N; ++i) {
            const char ch = (*reply)[7 + i];
            if (ch < '0' || ch > '9')
                return false; // a garbled reply is no basis for what goes back
            digits[i] = ch - '0';
        }
        d = digits;
        return true;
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
    host->clearProgram = [this] {
        OnEditSelectAll();
        OnEditDelete();
    };
    host->showMessage = [this](int nId) {
        CMessageDlg box(this);
        box.m_strText = platform::LoadResString(nId);
        box.DoModal();
    };
    host->portOpen = [this] { return m_bPortOpen != 0; };
    host->version = [this] { return m_strDeviceVersion; };
    // The panel's pages wait for their exchange as the controller's own menus do; the connection
    // runs it from the event loop meanwhile, and the user's input waits until it is done.
    host->exchange = [this](int nIndex, std::function<std::string()> build) -> std::optional<std::string> {
        if (!m_bPortOpen)
            return std::nullopt;
        struct Pending
        {
            bool bDone = false;
            std::optional<std::string> reply;
            QEventLoop loop;
        };
        auto pending = std::make_shared<Pending>();
        std::weak_ptr<Pending> weak = pending;
        Controller().Enqueue(comm::Req(nIndex, std::move(build)), [weak](const comm::CExchangeResult &r) {
            const std::shared_ptr<Pending> p = weak.lock();
            if (!p)
                return;
            if (r.Ok())
                p->reply = r.reply;
            p->bDone = true;
            p->loop.quit();
        });
        if (!pending->bDone) {
            QTimer::singleShot(kPanelExchangeLimitMs, &pending->loop, [weak] {
                if (const auto p = weak.lock())
                    p->loop.quit();
            });
            pending->loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        return pending->bDone ? pending->reply : std::nullopt;
    };
    host->modelCounts = [this] {
        return GetDocument() && GetDocument()->m_pModel ? *GetDocument()->m_pModel : panel::BiggestModel();
    };
    m_pPanelHost = std::move(host);
    m_panel.SetHost(m_pPanelHost.get());
}

bool CQuillPCView::OnPanelCommand(int nId)
{
    switch (nId) {
    case ID_VIEW_PANEL: OnPanelView(); return true;
    case ID_VIEW_DIAGRAM: OnDiagramView(); return true;
    default: return false;
    }
}

int CQuillPCView::PanelCommandChecked(int nId) const
{
    switch (nId) {
    case ID_VIEW_PANEL: return OnUpdatePanelView() ? 1 : 0;
    case ID_VIEW_DIAGRAM: return OnUpdateDiagramView() ? 1 : 0;
    default: return -1;
    }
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
    if (m_bOnline) {
        KillTimer(viewtimers::kConnection);
        StartViewTimer(viewtimers::kGoOnline);
    }
    if (const auto fault = FindDiagramFault()) {
        // Name the block and what it lacks: "check every input" sends the user looking at the
        // wrong place when an output drives nothing.
        QString text = app::LoadString(fault->nStringId).arg(QString::fromStdString(fault->block));
        if (!fault->pin.empty())
            text = text.arg(QString::fromStdString(fault->pin));
        ShowModelText(text);
        return;
    }
    m_bPanelMode = 1;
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
    RemoveUnusedSplitBlocks();
    MarkModified();

    m_panel.m_bPasswordPage = 0;
    KillTimer(viewtimers::kLcdBlink);
    if (m_panel.m_nPanelEditState == 1 || m_panel.m_nPanelEditState == 2)
        m_panel.OnPanelKeyBack();

    KillTimer(viewtimers::kConnection);
    ResolveWireEnds();
    if (m_panel.m_bPanelEdited) {
        // Blocks built from the keys have no place of their own yet: the diagram is laid out
        // with them, within the one undo step of the panel's edits below.
        AutoLayout();
        RouteInputWires();
    } else {
        CConfirmDlg confirm(this);
        confirm.m_strText = app::LoadString(IDS_PANEL_LAYOUT);
        if (confirm.DoModal() == 1)
            OnAutoLayout();
    }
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

    if (m_panel.m_bPanelEdited)
        PushUndoState();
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
