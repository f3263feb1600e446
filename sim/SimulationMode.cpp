// Simulation mode of the view: entering and leaving it, the run, stop and clock commands, and the
// ticks of the simulation's timers.
#include "view/QuillPCView.h"

#include "app/AppResources.h"
#include "platform/CodePage.h"
#include "app/QuillPCDoc.h"
#include "dialogs/NamedFunctionDlgs.h"
#include "res/resource.h"
#include "sim/SimPanels.h"
#include "sim/ViewTimers.h"

namespace {

constexpr int kCursorGlyphAtMenuStart = 309;

} // namespace

void CQuillPCView::OnSimulation()
{
    m_bSimulate = m_bSimulate ? 0 : 1;
    m_bRunning = m_bSimulate;
    // The emulated main menu differs between run and stop; its pages 1 and 2 stay while in use.
    m_panel.CheckHeldBlocks();
    if (m_panel.m_nLcdScreen == 2 && ((m_panel.m_nLcdMenuPage != 1 && m_panel.m_nLcdMenuPage != 2) || m_panel.m_nPanelEditState == -1)) {
        m_panel.CancelPageWait();
        m_panel.m_nLcdMenuPage = 0;
        m_panel.m_nPanelEditState = 0;
        m_panel.BuildMainMenu();
        m_panel.m_nLcdMenuTop = 0;
        m_panel.m_nLcdCursor = 0;
        m_panel.m_nCursorGlyph = kCursorGlyphAtMenuStart;
    }
    m_sim.m_bOnline = m_bOnline;
    m_sim.m_bKeepCounts = m_deviceSettings[3] == 1 ? 1 : 0;

    if (m_bSimulate) {
        m_sim.Enter();
        m_bRunning = 1;
        // An open high-speed inputs window shows and sets the run's values from now on.
        if (m_pHSInputSetDlg)
            m_pHSInputSetDlg->LoadValues();
        if (m_bPanelMode) {
            // An edit open on the panel ends: nothing confirmed later applies to the running program.
            if (m_panel.m_nPanelEditState == 1 || m_panel.m_nPanelEditState == 2)
                m_panel.OnPanelKeyBack();
            ResolveWireEnds();
            if (m_panel.m_nLcdCursor >= 0 && m_panel.m_nLcdCursor < static_cast<int>(m_panel.m_lcd.size()))
                m_panel.m_lcd[static_cast<std::size_t>(m_panel.m_nLcdCursor)] = m_panel.m_nCursorGlyph;
        }
        ShowStatusText(2, platform::FromUnicode(app::LoadString(IDS_MODE_RUNNING)));
        DisarmTools();
        StartViewTimer(viewtimers::kSimulationStep);
        StartViewTimer(viewtimers::kTiming);
        // The panels that set the inputs open with the run.
        if (!m_valueDialog)
            m_valueDialog = [this](int nItem, CPoint client) { ShowValueDialog(nItem, client); };
        OnIOSimPanel();
        if (m_bPanelMode) {
            if (m_pIOSimDlg)
                m_pIOSimDlg->hide();
            OnHSInputSetPanel();
        }
        const int nFlags = m_pDocument ? m_pDocument->m_nModelFlags : 0;
        if (!m_bPanelMode && !(nFlags & 8))
            OnAnalogValueDialog();
        OnAnalogSimPanel();
    } else {
        KillTimer(viewtimers::kFixedTime);
        KillTimer(viewtimers::kSimulationStep);
        KillTimer(viewtimers::kTiming);
        DestroySimulationPanels();
        m_sim.Leave();
        // Back to the pointer with nothing armed, whatever tool the run left chosen.
        m_nTool = 0;
        m_bToolArmed = 0;
        m_bWireStarted = 0;
        m_bWireIdle = 1;
        m_nHoverPinId = 0;
        // The pane tells the mode as the view's activation would: the editor stopped, or a
        // connected controller's mode as far as it is known.
        ShowStatusText(2, platform::FromUnicode(LinkStatusTexts().mode));
        m_bRunning = 0;
        // The run's messages go, and the page shown is built again with the stopped values.
        m_panel.m_nHmiCount = 0;
        m_panel.m_bHmiFieldCursor = 0;
        m_panel.m_bHmiKeyMode = 0;
        m_panel.m_bHmiFieldEdit = 0;
        if (m_panel.m_nLcdScreen == 1 && !m_panel.m_bPasswordPage) {
            m_panel.BuildRunScreen();
        } else if (m_panel.m_nLcdScreen == 2 && m_panel.m_nLcdMenuPage == 2 && m_panel.m_nPanelItem) {
            m_panel.BuildParamScreen(m_panel.m_nPanelItem, -1, -1);
            StartViewTimer(viewtimers::kConnection);
        }
        if (m_panel.m_nLcdCursor >= 0 && m_panel.m_nLcdCursor < static_cast<int>(m_panel.m_lcd.size()) &&
            m_panel.m_lcd[static_cast<std::size_t>(m_panel.m_nLcdCursor)] != 506)
            m_panel.m_nCursorGlyph = m_panel.m_lcd[static_cast<std::size_t>(m_panel.m_nLcdCursor)];
    }
    m_panel.NoteHeldBlocks();
    InvalidateView();
    UpdateFrameCommands();
}

void CQuillPCView::OnRun()
{
    if (!m_bSimulate && !m_bPortOpen)
        OnSimulation();
    else if (m_bPortOpen && !m_bOnline)
        OnOnline();
    InvalidateView();
}

void CQuillPCView::OnStop()
{
    if (m_bSimulate) {
        OnSimulation();
    } else if (m_bPortOpen) {
        if (m_bOnline)
            OnOnline();
        else
            Controller().Stop();
    }
    // Stopped once it is: a controller's mode changes when it answers the stop.
    ShowStatusText(2, platform::FromUnicode(LinkStatusTexts().mode));
    InvalidateView();
}

void CQuillPCView::OnSetClock()
{
    if (m_bSimulate)
        OnSimulation();
    // The controller clock dialog is part of the connection's dialogs; it opens from here.
}

bool CQuillPCView::OnUpdateSimulation() const
{
    return !m_bOnline && !m_bUploadPending && !m_bDownloadPending;
}

bool CQuillPCView::OnUpdateRunCommand() const
{
    return !m_bOnline && !m_bUploadPending && !m_bDownloadPending;
}

bool CQuillPCView::OnUpdateSetClock() const
{
    return m_bPortOpen != 0;
}

void CQuillPCView::DisarmTools()
{
    HideAllPalettes();
    if (m_nTool == 36 || m_bToolArmed) {
        m_bToolArmed = 0;
        if (m_nTool == 35) {
            m_bWireStarted = 0;
            m_bWireIdle = 1;
        }
    }
    m_nTool = -1;
    ClearSelection();
}

void CQuillPCView::OnSimulationStep()
{
    m_sim.m_bOnline = m_bOnline;
    m_sim.m_bKeepCounts = m_deviceSettings[3] == 1 ? 1 : 0;
    m_sim.Step();
    m_panel.RefreshHMIScreen();
    if (m_pTogglePanelDlg)
        m_pTogglePanelDlg->Refresh();
    if (m_pIOSimDlg)
        m_pIOSimDlg->UpdateStates(*this);
    InvalidateView();
}

void CQuillPCView::OnTimingTick()
{
    m_sim.OnTimingTick();
    InvalidateView();
}

void CQuillPCView::OnFixedTimeTick()
{
    m_sim.OnFixedTimeTick();
    InvalidateView();
}
