// Activation of a project window: the main frame's bars and status panes are shared by every
// project, so the view that becomes active adapts them to itself, and the frame's view commands
// are routed to it from then on.
#include "view/QuillPCView.h"

#include "app/AppResources.h"
#include "app/MainFrame.h"
#include "app/QuillPCDoc.h"
#include "res/resource.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QShowEvent>
#include <QToolBar>

#include <vector>

namespace {

QPointer<CQuillPCView> g_activeView;

// Every command the view runs for the frame: the block tools, the editing commands and printing.
std::vector<int> ViewCommandIds()
{
    std::vector<int> ids = {
        ID_TOOL_POINTER,  ID_TOOL_TEXT,       ID_TOOL_WIRE,        ID_TOOL_SPLIT,       ID_TOOL_HSINPUT,
        ID_PALETTE_IO,    ID_PALETTE_LOGIC,   ID_PALETTE_FUNCTION, ID_EDIT_DELETE,      ID_EDIT_DELETE2,
        ID_EDIT_SELECT_ALL, ID_EDIT_ERASE_TEXTS, ID_LAYOUT_AUTO,   ID_ALIGN_TOP,        ID_ALIGN_BOTTOM,
        ID_ALIGN_LEFT,    ID_ALIGN_RIGHT,     ID_ZOOM_IN,          ID_ZOOM_OUT,         ID_ZOOM_RESET,
        ID_EDIT_UNDO,     ID_EDIT_REDO,       ID_EDIT_COPY,        ID_EDIT_CUT,         ID_EDIT_PASTE,
        ID_EDIT_PASTE_HERE, ID_SELECT_MODEL, ID_FILE_PRINT,     ID_FILE_PRINT_PREVIEW,
        ID_SIMULATION,    ID_RUN,             ID_STOP,             ID_SET_CLOCK,
        ID_VIEW_PANEL,    ID_VIEW_DIAGRAM,
    };
    for (int id = ID_TOOL_POINTER; id <= ID_TOOL_POINTER + 200; ++id) {
        if (CQuillPCView::ToolOfCommand(id) >= 0)
            ids.push_back(id);
    }
    return ids;
}

// Commands of other subsystems that the view only enables: not while online or simulating.
constexpr int kOfflineCommands[] = {ID_DEVICE_SETUP, ID_PROJECT_INFO, ID_FILE_CLOSE_ALL};

QToolBar *PaletteBar(CMainFrame &frame, CQuillPCView::Palette palette)
{
    switch (palette) {
    case CQuillPCView::Palette::Io: return frame.m_wndIoPalette;
    case CQuillPCView::Palette::Logic: return frame.m_wndLogicPalette;
    case CQuillPCView::Palette::Function: return frame.m_wndFunctionPalette;
    }
    return nullptr;
}

int &PaletteFlag(CMainFrame &frame, CQuillPCView::Palette palette)
{
    switch (palette) {
    case CQuillPCView::Palette::Io: return frame.m_bIoPaletteVisible;
    case CQuillPCView::Palette::Logic: return frame.m_bLogicPaletteVisible;
    case CQuillPCView::Palette::Function: break;
    }
    return frame.m_bFunctionPaletteVisible;
}

void RouteCommands(CMainFrame &frame)
{
    platform::CCommandRegistry &commands = frame.Commands();
    for (const int id : ViewCommandIds()) {
        commands.OnCommand(id, [id] {
            if (CQuillPCView *view = CQuillPCView::ActiveDiagramView()) {
                view->OnCommand(id);
                view->UpdateFrameCommands();
            }
        });
        commands.OnUpdate(id, [id](QAction &action) {
            const CQuillPCView *view = CQuillPCView::ActiveDiagramView();
            const auto state = view ? view->CommandStateOf(id) : std::nullopt;
            action.setEnabled(state && state->enabled);
            if (CQuillPCView::ToolOfCommand(id) >= 0 || (view && view->ToolCommandState(id)) || id == ID_SIMULATION ||
                id == ID_VIEW_PANEL || id == ID_VIEW_DIAGRAM) {
                action.setCheckable(true);
                action.setChecked(state && state->checked);
            }
        });
    }
    for (const int id : kOfflineCommands) {
        commands.OnUpdate(id, [id, &commands](QAction &action) {
            const CQuillPCView *view = CQuillPCView::ActiveDiagramView();
            const auto state = view ? view->CommandStateOf(id) : std::nullopt;
            action.setEnabled(commands.HasHandler(id) && (!state || state->enabled));
        });
    }
}

} // namespace

CQuillPCView *CQuillPCView::ActiveDiagramView()
{
    return g_activeView.data();
}

void CQuillPCView::UpdateFrameCommands()
{
    if (CMainFrame *frame = AfxGetMainWnd())
        frame->Commands().UpdateAll();
}

void CQuillPCView::OnActivateView(bool bActivate, CQuillPCView *pActivateView, CQuillPCView * /*pDeactiveView*/)
{
    if (!pActivateView)
        return;
    if (bActivate)
        g_activeView = pActivateView;
    CMainFrame *frame = AfxGetMainWnd();
    if (!frame)
        return;

    if (pActivateView->m_bPanelMode) {
        frame->m_bDiagramBarVisible = 0;
        frame->m_bIoPaletteVisible = 0;
        frame->m_bLogicPaletteVisible = 0;
        frame->m_bFunctionPaletteVisible = 0;
        for (QToolBar *bar : {frame->m_wndDiagramBar, frame->m_wndIoPalette, frame->m_wndLogicPalette,
                              frame->m_wndFunctionPalette}) {
            if (bar)
                bar->hide();
        }
    } else if (!m_bOnline) {
        frame->m_bDiagramBarVisible = 1;
        if (frame->m_wndDiagramBar)
            frame->m_wndDiagramBar->show();
    }

    const CQuillPCDoc *pDoc = pActivateView->GetDocument();
    frame->SetPaneText(0, pDoc ? pDoc->GetPathName() : QString());
    frame->SetStatusText(1, m_bPortOpen ? app::ToDisplayText(m_strDeviceVersion) : QStringLiteral("*.*"));
    frame->SetStatusText(2, app::LoadString(pActivateView->m_bOnline || pActivateView->m_bSimulate ? IDS_MODE_RUNNING
                                                                                                     : IDS_MODE_STOPPED));
    frame->SetStatusText(4, pDoc && pDoc->m_pModel ? app::ToDisplayText(pDoc->m_pModel->m_strName) : QString());
    frame->SetStatusText(3, app::LoadString(m_bPortOpen ? IDS_CONNECTED : IDS_NOT_CONNECTED));

    if (bActivate) {
        // The palettes and the status pane of the page are the frame's from now on.
        m_paletteVisible = [frame = QPointer<CMainFrame>(frame)](Palette palette) {
            return frame && PaletteFlag(*frame, palette) != 0;
        };
        m_showPalette = [frame = QPointer<CMainFrame>(frame)](Palette palette, bool bVisible) {
            if (!frame)
                return;
            PaletteFlag(*frame, palette) = bVisible ? 1 : 0;
            if (QToolBar *bar = PaletteBar(*frame, palette))
                bar->setVisible(bVisible);
        };
        m_statusText = [frame = QPointer<CMainFrame>(frame)](int nCode, const std::string &text) {
            if (frame)
                frame->SetStatusText(nCode, app::ToDisplayText(text));
        };
        RouteCommands(*frame);
    }
    frame->OnPaint();
    frame->Commands().UpdateAll();
}

void CQuillPCView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    if (m_bActivationLinked)
        return;
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    QMdiArea *area = sub ? sub->mdiArea() : nullptr;
    if (!area)
        return;
    m_bActivationLinked = true;
    // The project window shows for the first time once its document is loaded or created: that
    // diagram is the base of the undo history, not the empty one the view started with.
    OnInitialUpdate();
    connect(area, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow *window) {
        if (window == sub)
            OnActivateView(true, this, nullptr);
    });
    if (area->activeSubWindow() == sub)
        OnActivateView(true, this, nullptr);
}
