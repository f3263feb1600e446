#include "app/ChildFrame.h"

#include "app/AppGlobals.h"
#include "app/AppResources.h"
#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "app/MessageDlg.h"
#include "app/ProjectClose.h"
#include "app/QuillPCDoc.h"
#include "res/resource.h"
#include "view/QuillPCView.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMdiArea>
#include <QPointer>
#include <QToolBar>

CChildFrame::CChildFrame(QWidget *parent) : QMdiSubWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
}

CChildFrame::~CChildFrame()
{
    CMainFrame *frame = AfxGetMainWnd();
    if (!frame)
        return;
    frame->ShowNoProjectBars();
    // A project window that goes behind another one (a close that waited ends while the user
    // works in another project) changes no active window, which would show the bars again: the
    // frame shows them by the window in front once this one has gone.
    QMetaObject::invokeMethod(
        frame,
        [pFrame = QPointer<CMainFrame>(frame)] {
            if (pFrame)
                pFrame->OnPaint();
        },
        Qt::QueuedConnection);
}

void CChildFrame::ActivateFrame()
{
    showMaximized();
    if (mdiArea())
        mdiArea()->setActiveSubWindow(this);
    OnSetFocus();
}

CQuillPCView *CChildFrame::GetActiveView() const
{
    return qobject_cast<CQuillPCView *>(widget());
}

void CChildFrame::OnSysCommand(SysCommand command)
{
    CQuillPCView *view = GetActiveView();
    if (!view)
        return;
    if (CMainFrame *frame = AfxGetMainWnd(); frame && view->GetDocument() && view->GetDocument()->m_pModel)
        frame->SetStatusText(4, app::ToDisplayText(view->GetDocument()->m_pModel->m_strName));
    const auto panels = Panels(view);
    const auto setVisible = [&](std::initializer_list<Panel> which, bool bShow) {
        for (Panel p : which)
            if (QWidget *w = panels[p])
                w->setVisible(bShow);
    };
    if (view->m_bPanelMode)
        setVisible({ValueDlg, TogglePanel, IOSim}, false);
    else if (command == SysCommand::Minimize)
        setVisible({ValueDlg, TogglePanel, IOSim, HSInputSet, AnalogSim}, false);
    else
        setVisible({ValueDlg, TogglePanel, IOSim, HSInputSet, AnalogSim}, true);
}

bool CChildFrame::OnClose()
{
    CQuillPCView *view = GetActiveView();
    if (!view || !view->GetDocument())
        return false;
    app::CloseRequest request({view->GetDocument()}, app::CloseKind::Project);
    request.bPauseSimulation = true;
    request.pView = view;
    return app::CloseProjects(std::move(request)) == app::CloseOutcome::Closed;
}

void CChildFrame::OnSetFocus()
{
    CQuillPCView *mine = GetActiveView();
    if (!g_pDocTemplate || !mine)
        return;
    for (CQuillPCDoc *doc : g_pDocTemplate->GetDocuments()) {
        CQuillPCView *other = doc->GetFirstView();
        if (!other || other == mine)
            continue;
        const auto panels = Panels(other);
        const auto hide = [](QWidget *w, int &flag) {
            if (w && w->isVisible()) {
                w->hide();
                flag = 1;
            }
        };
        hide(panels[AnalogInput], other->m_bAnalogInputDlgHidden);
        hide(panels[TogglePanel], other->m_bTogglePanelDlgHidden);
        hide(panels[HSInputSet], other->m_bHSInputSetDlgHidden);
        hide(panels[IOSim], other->m_bIOSimDlgHidden);
    }
    const auto panels = Panels(mine);
    const auto restore = [](QWidget *w, int &flag) {
        if (flag && w && !w->isVisible()) {
            w->show();
            flag = 0;
        }
    };
    restore(panels[AnalogInput], mine->m_bAnalogInputDlgHidden);
    restore(panels[IOSim], mine->m_bIOSimDlgHidden);
    restore(panels[TogglePanel], mine->m_bTogglePanelDlgHidden);
    restore(panels[HSInputSet], mine->m_bHSInputSetDlgHidden);
}

void CChildFrame::closeEvent(QCloseEvent *event)
{
    // The frame is destroyed by its document's close, never by the window system; the questions
    // run after this event so that the close may delete the frame.
    event->ignore();
    // One close at a time; none while another close asks or waits for a controller, which the
    // user is told.
    if (m_bClosing)
        return;
    if (app::IsCloseRunning()) {
        app::SayCloseUnderWay();
        return;
    }
    m_bClosing = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            QPointer<CChildFrame> self(this);
            OnClose(); // may delete this frame
            if (self)
                m_bClosing = false;
        },
        Qt::QueuedConnection);
}

void CChildFrame::changeEvent(QEvent *event)
{
    QMdiSubWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (windowState() & Qt::WindowMinimized)
        OnSysCommand(SysCommand::Minimize);
    else if (windowState() & Qt::WindowMaximized)
        OnSysCommand(SysCommand::Maximize);
    else
        OnSysCommand(SysCommand::Restore);
}
