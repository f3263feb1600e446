#include "app/MainFrame.h"

#include "app/AppGlobals.h"
#include "app/AppResources.h"
#include "app/ChildFrame.h"
#include "app/DocTemplate.h"
#include "app/MessageDlg.h"
#include "app/ProjectClose.h"
#include "app/QuillPCDoc.h"
#include "app/SessionEnd.h"
#include "platform/CodePage.h"
#include "platform/NestedLoops.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"
#include "view/QuillPCView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <memory>

namespace {

CMainFrame *g_pMainWnd = nullptr;

// Indicator strings of the seven panes, in pane order.
constexpr std::array<int, CMainFrame::kPanes> kIndicators{
    ID_INDICATOR_FILE, ID_INDICATOR_VERSION, ID_INDICATOR_MODE,   ID_INDICATOR_CONNECTION,
    ID_INDICATOR_MODEL, ID_INDICATOR_PAGE,   ID_INDICATOR_VERSION};

} // namespace

CMainFrame *AfxGetMainWnd()
{
    return g_pMainWnd;
}

void SetMainWnd(CMainFrame *pFrame)
{
    g_pMainWnd = pFrame;
}

CMainFrame::CMainFrame(QWidget *parent)
    : QMainWindow(parent), m_pMdiArea(new QMdiArea(this)), m_commands(*this)
{
    setCentralWidget(m_pMdiArea);
    setAcceptDrops(true);
    m_commands.OnCommand(ID_APP_EXIT, [this] { OnAppExit(); });
    m_commands.OnCommand(ID_HELP_FILE, [this] { OnHelpFile(); });
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *w) {
        if (auto *frame = qobject_cast<CChildFrame *>(w))
            frame->OnSetFocus();
        OnPaint();
    });
}

CMainFrame::~CMainFrame()
{
    if (g_pMainWnd == this)
        g_pMainWnd = nullptr;
}

QToolBar *CMainFrame::CreateBar(int nID, Qt::ToolBarArea area, bool bMovable)
{
    const std::optional<platform::CToolBar> bar = platform::CurrentLibrary().LoadToolBar(nID);
    if (!bar)
        return nullptr;
    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar%1").arg(nID));
    toolBar->setMovable(bMovable);
    toolBar->setFloatable(bMovable);
    for (const platform::CToolBarButton &button : bar->buttons) {
        if (button.IsSeparator()) {
            toolBar->addSeparator();
            continue;
        }
        QAction &action = m_commands.Action(button.id);
        if (!button.image.isNull() && action.icon().isNull())
            action.setIcon(QIcon(QPixmap::fromImage(button.image)));
        // The prompt string of a command holds "status text\ntool tip".
        const QString prompt = platform::LoadResString(button.id);
        if (!prompt.isEmpty()) {
            action.setStatusTip(prompt.section(QLatin1Char('\n'), 0, 0));
            action.setToolTip(prompt.section(QLatin1Char('\n'), 1, 1));
        }
        toolBar->addAction(&action);
    }
    addToolBar(area, toolBar);
    return toolBar;
}

bool CMainFrame::LoadFrame(int nIDResource)
{
    if (!platform::CurrentLibrary().HasMenu(nIDResource))
        return false;
    LoadMenu(nIDResource);
    const QString title = platform::LoadResString(nIDResource);
    // The frame title string may carry further fields after a line break; the first is the title.
    setWindowTitle(title.section(QLatin1Char('\n'), 0, 0));

    if (!m_wndStartBar) {
        m_wndStartBar = CreateBar(IDR_MAINFRAME, Qt::TopToolBarArea, true);
        m_wndToolBar2 = CreateBar(IDR_TOOLBAR_SECOND, Qt::TopToolBarArea, false);
        m_wndToolBar = CreateBar(IDR_TOOLBAR_MAIN, Qt::TopToolBarArea, false);
        m_wndDiagramBar = CreateBar(IDR_TOOLBAR_DIAGRAM, Qt::BottomToolBarArea, false);
        m_wndIoPalette = CreateBar(IDR_PALETTE_IO, Qt::BottomToolBarArea, false);
        m_wndLogicPalette = CreateBar(IDR_PALETTE_LOGIC, Qt::BottomToolBarArea, false);
        m_wndFunctionPalette = CreateBar(IDR_PALETTE_FUNCTION, Qt::BottomToolBarArea, false);
        if (!m_wndStartBar || !m_wndToolBar2 || !m_wndToolBar || !m_wndDiagramBar || !m_wndIoPalette ||
            !m_wndLogicPalette || !m_wndFunctionPalette)
            return false;
        m_wndStartBar->setAllowedAreas(Qt::AllToolBarAreas);
        m_wndIoPalette->hide();
        m_wndLogicPalette->hide();
        m_wndFunctionPalette->hide();

        m_wndStatusBar = statusBar();
        for (int i = 0; i < kPanes; ++i) {
            const QString text = platform::LoadResString(kIndicators[static_cast<std::size_t>(i)]);
            if (text.isEmpty() && !platform::CurrentLibrary().HasString(kIndicators[static_cast<std::size_t>(i)]))
                return false;
            auto *label = new QLabel(text, m_wndStatusBar);
            label->setObjectName(QStringLiteral("Pane%1").arg(i));
            label->setFrameShape(QFrame::Panel);
            label->setFrameShadow(QFrame::Sunken);
            // The message pane takes the width the fixed panes leave, so prompts and long paths fit.
            m_wndStatusBar->addWidget(label, i == 0 ? 1 : 0);
            m_panes[static_cast<std::size_t>(i)] = label;
        }
    }
    OnPaint();
    return true;
}

void CMainFrame::LoadMenu(int nIDResource)
{
    const std::optional<platform::CMenu> menu = platform::CurrentLibrary().LoadMenu(nIDResource);
    if (!menu)
        return;
    // QMenuBar::clear drops the bar's actions but not the menus it made for them, which stay
    // behind as hidden children of the bar. Deleted later: the rebuild may run from a command of
    // one of these menus, which is still on the stack.
    for (QAction *action : menuBar()->actions())
        if (QMenu *popup = action->menu())
            popup->deleteLater();
    menuBar()->clear();
    m_commands.BuildMenuBar(*menuBar(), *menu);
}

// Status bar ------------------------------------------------------------------------------------

QString CMainFrame::Label(const QString &text)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : text.left(colon + 1);
}

void CMainFrame::SetStatusText(int nPane, QString strText)
{
    QString text;
    bool bWrite = true;
    switch (nPane) {
    case 1:
        text = QLatin1Char(' ') + Label(platform::LoadResString(IDS_FIRMWARE_VERSION)) + strText;
        break;
    case 2:
        text = QLatin1Char(' ') + Label(platform::LoadResString(ID_INDICATOR_MODE)) + strText;
        break;
    case 3:
        text = QLatin1Char(' ') + strText;
        break;
    case 4:
        text = QLatin1Char(' ') + Label(platform::LoadResString(ID_INDICATOR_MODEL)) + strText;
        break;
    case 5: {
        // The number stands where the pane's first text has it ("Page: 1"): after the label and
        // the blanks that follow it.
        const QString indicator = platform::LoadResString(ID_INDICATOR_PAGE);
        qsizetype end = Label(indicator).size();
        while (end < indicator.size() && indicator.at(end) == QLatin1Char(' '))
            ++end;
        text = indicator.left(end) + strText;
        break;
    }
    default:
        bWrite = false;
        break;
    }
    if (bWrite)
        SetPaneText(nPane, text);
    SetPaneText(6, QString());
}

bool CMainFrame::event(QEvent *event)
{
    // A command's prompt shows in the message pane, as the other panes keep their state, and the
    // pane's own text comes back when the pointer leaves the command.
    if (event->type() == QEvent::StatusTip && m_panes[0]) {
        const QString tip = static_cast<QStatusTipEvent *>(event)->tip();
        if (!tip.isEmpty()) {
            if (!m_strPromptCovers)
                m_strPromptCovers = m_panes[0]->text();
            m_panes[0]->setText(tip);
        } else if (m_strPromptCovers) {
            m_panes[0]->setText(*m_strPromptCovers);
            m_strPromptCovers.reset();
        }
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::SetPaneText(int nPane, const QString &text)
{
    if (nPane < 0 || nPane >= kPanes || !m_panes[static_cast<std::size_t>(nPane)])
        return;
    if (nPane == 0)
        m_strPromptCovers.reset();
    m_panes[static_cast<std::size_t>(nPane)]->setText(text);
    m_panes[static_cast<std::size_t>(nPane)]->repaint();
}

QString CMainFrame::PaneText(int nPane) const
{
    if (nPane < 0 || nPane >= kPanes || !m_panes[static_cast<std::size_t>(nPane)])
        return {};
    return m_panes[static_cast<std::size_t>(nPane)]->text();
}

// Bars ------------------------------------------------------------------------------------------

void CMainFrame::OnPaint()
{
    if (!m_wndStartBar)
        return;
    const bool bProject = qobject_cast<CChildFrame *>(m_pMdiArea->activeSubWindow()) != nullptr ||
                          (g_pDocTemplate && g_pDocTemplate->ActiveFrame());
    if (!bProject) {
        m_wndToolBar->hide();
        m_wndToolBar2->hide();
        m_wndDiagramBar->hide();
        m_wndStatusBar->hide();
        m_wndStartBar->show();
    } else if (!m_bPrintPreview) {
        m_wndStartBar->hide();
        m_wndToolBar->show();
        m_wndToolBar2->show();
        m_wndStatusBar->show();
        m_wndDiagramBar->setVisible(m_bDiagramBarVisible != 0);
        m_wndIoPalette->setVisible(m_bIoPaletteVisible != 0);
        m_wndLogicPalette->setVisible(m_bLogicPaletteVisible != 0);
        m_wndFunctionPalette->setVisible(m_bFunctionPaletteVisible != 0);

        const QScreen *screen = QGuiApplication::primaryScreen();
        const int w = screen ? screen->geometry().width() : width();
        // Pane widths: a sixth of the screen for the file name, 10 pixels per stored byte of the
        // indicator strings for panes 1 to 5, the rest for pane 6.
        const std::array<int, 5> widthIds{ID_INDICATOR_VERSION, ID_INDICATOR_MODE, ID_INDICATOR_CONNECTION,
                                          ID_INDICATOR_MODEL, ID_INDICATOR_PAGE};
        int used = w / 6;
        m_panes[0]->setFixedWidth(used);
        for (std::size_t i = 0; i < widthIds.size(); ++i) {
            const int bytes = static_cast<int>(platform::FromUnicode(platform::LoadResString(widthIds[i])).size());
            m_panes[i + 1]->setFixedWidth(10 * bytes);
            used += 10 * bytes;
        }
        m_panes[6]->setMinimumWidth(std::max(0, w - used));
    }
}

void CMainFrame::ShowNoProjectBars()
{
    if (!m_wndStartBar)
        return;
    m_wndToolBar->hide();
    m_wndToolBar2->hide();
    m_wndDiagramBar->hide();
    m_wndIoPalette->hide();
    m_wndFunctionPalette->hide();
    m_wndLogicPalette->hide();
    m_wndStatusBar->hide();
    m_wndStartBar->show();
}

// Closing and help ------------------------------------------------------------------------------

app::CloseOutcome CMainFrame::CloseEveryProject(std::function<void(bool bClosed)> done)
{
    app::CloseRequest request(g_pDocTemplate->GetDocuments(), app::CloseKind::Application);
    request.done = std::move(done);
    return app::CloseProjects(std::move(request));
}

bool CMainFrame::OnClose()
{
    // While the preview shows, a close request only ends the preview.
    if (m_bPrintPreview)
        return false;
    if (!g_pDocTemplate || g_pDocTemplate->GetCount() == 0)
        return true;
    // A close that waits for a controller closes the window once every project has gone.
    QPointer<CMainFrame> self(this);
    return CloseEveryProject([self](bool bClosed) {
               if (self && bClosed)
                   self->close();
           }) == app::CloseOutcome::Closed;
}

bool CMainFrame::OnQueryEndSession(app::CSessionEnd &session)
{
    if (!g_pDocTemplate || g_pDocTemplate->GetCount() == 0)
        return true;
    // Without the session manager's leave nothing may be asked, and no project closes without
    // its questions: the projects stay as they are.
    if (!session.AllowsInteraction())
        return true;
    bool bEnds = false;
    if (platform::NestedLoopOpen() || QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        // The request came through the loop of a dialog or menu that is open, whose caller goes
        // on only once this returns: no project may close under it.
        ShowMessage(IDS_SESSION_WINDOW_OPEN);
    } else {
        bEnds = CloseForSessionEnd();
    }
    if (!bEnds)
        session.Cancel();
    session.Release();
    return bEnds;
}

bool CMainFrame::CloseForSessionEnd()
{
    // The session manager wants its answer now, and the window never waits on the controller: a
    // close that has to wait (for a stop's answer, a transfer or a search) keeps the session from
    // ending, says what it waits for, and goes on as the main window's close, ending the program
    // once it is done. A close already under way is left to end first.
    if (app::IsCloseRunning()) {
        app::SayCloseUnderWay();
        return false;
    }
    if (g_pDocTemplate->GetCount() == 0)
        return true;
    QPointer<CMainFrame> self(this);
    const app::CloseOutcome outcome = CloseEveryProject([self](bool bClosed) {
        if (self && bClosed)
            self->close();
    });
    if (outcome != app::CloseOutcome::Waiting)
        return outcome == app::CloseOutcome::Closed;
    app::SayCloseUnderWay();
    return false;
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    // Another close asks or waits for a controller meanwhile; this one would close its project
    // under that wait. The user is told what it waits for.
    if (app::IsCloseRunning()) {
        event->ignore();
        app::SayCloseUnderWay();
        return;
    }
    if (OnClose())
        event->accept();
    else
        event->ignore();
}

void CMainFrame::OnHelpFile()
{
    // The user guide ships as HTML and shows in a window of the program's own, so it needs no
    // browser or desktop launcher.
    // The guide in the language of the library in use; the English one when it names none.
    QString name = app::LoadString(IDS_HELP_FILE);
    if (name.isEmpty())
        name = QStringLiteral("ZVRFBD.html");
    const QString path = InstallFilePath(name);
    QFile guide(path);
    if (!QFileInfo(path).isFile() || !guide.open(QIODevice::ReadOnly)) {
        ShowMessage(IDS_CANNOT_OPEN_FILE);
        return;
    }
    guide.close();
    if (!m_pHelp) {
        // A window of its own that closes with the frame and never keeps the program running.
        auto *browser = new QTextBrowser(this);
        browser->setWindowFlag(Qt::Window);
        browser->setObjectName(QStringLiteral("HelpWindow"));
        browser->setOpenExternalLinks(true);
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            browser->resize(screen->availableGeometry().size() * 2 / 3);
        m_pHelp = browser;
    }
    m_pHelp->setWindowTitle(app::LoadString(IDS_HELP_CAPTION));
    m_pHelp->setSource(QUrl::fromLocalFile(path));
    m_pHelp->show();
    m_pHelp->raise();
    m_pHelp->activateWindow();
}

QTextBrowser *CMainFrame::HelpWindow() const
{
    return m_pHelp.data();
}

void CMainFrame::OnAppExit()
{
    close();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    Q_EMIT FilesDropped(paths);
}
