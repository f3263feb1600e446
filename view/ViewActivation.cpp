// Activation of a project window: the main frame's bars and status panes are shared by every
// project, so the view that becomes active adapts them to itself, and the frame's view commands
// are routed to it from then on.
#include "view/QuillPCView.h"

#include "app/AppResources.h"
#include "app/MainFrame.h"
#include "app/QuillPCDoc.h"
#include "comm/Controller.h"
#include "res/resource.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QShowEvent>
#include <QToolBar>

namespace {

QPointer<CQuillPCView> g_activeView;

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
    // The frame's commands without a handler of their own are the active view's: each row of its
    // command table gives the state the menus show and the action that runs, so a command the
    // view learns is reachable from the menus and bars without a list to keep here.
    frame.Commands().SetRoute(
        [](int id) -> std::optional<platform::CCommandRegistry::RouteState> {
            const CQuillPCView *view = CQuillPCView::ActiveDiagramView();
            const auto state = view ? view->CommandStateOf(id) : std::nullopt;
            if (!state)
                return std::nullopt;
            return platform::CCommandRegistry::RouteState{state->enabled, state->checked, state->checkable,
                                                          state->shown};
        },
        [](int id) {
            CQuillPCView *view = CQuillPCView::ActiveDiagramView();
            if (!view || !view->OnCommand(id))
                return false;
            CQuillPCView::UpdateFrameCommands();
            return true;
        });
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

CQuillPCView::LinkPanes CQuillPCView::LinkStatusTexts() const
{
    LinkPanes panes;
    panes.firmware = m_bPortOpen ? app::ToDisplayText(m_strDeviceVersion) : QStringLiteral("*.*");
    // A simulation runs; otherwise the controller's mode as far as its link has told it.
    int nMode = IDS_MODE_STOPPED;
    if (m_bSimulate)
        nMode = IDS_MODE_RUNNING;
    else if (m_pController && m_pController->KnownRunMode() == CController::RunMode::Running)
        nMode = IDS_MODE_RUNNING;
    else if (m_pController && m_pController->KnownRunMode() == CController::RunMode::Unknown)
        nMode = IDS_MODE_UNKNOWN;
    panes.mode = app::LoadString(nMode);
    panes.link = app::LoadString(m_bPortOpen ? IDS_CONNECTED : IDS_NOT_CONNECTED);
    return panes;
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
    // The file's name, as opening and saving show it.
    frame->SetPaneText(0, pDoc && !pDoc->GetPathName().isEmpty() ? QFileInfo(pDoc->GetPathName()).fileName() : QString());
    const LinkPanes panes = pActivateView->LinkStatusTexts();
    frame->SetStatusText(1, panes.firmware);
    frame->SetStatusText(2, panes.mode);
    frame->SetStatusText(4, pDoc && pDoc->m_pModel ? app::ToDisplayText(pDoc->m_pModel->m_strName) : QString());
    frame->SetStatusText(3, panes.link);
    // The page pane is the project's too: a new project shows its first page, not the page in
    // view in another project's window.
    frame->SetStatusText(5, QString::number(pActivateView->m_nStatusPage));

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
