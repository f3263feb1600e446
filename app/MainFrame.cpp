#include "app/MainFrame.h"

#include "platform/ResourceLibrary.h"
#include "res/resource.h"

#include <QMdiArea>
#include <QMenuBar>

CMainFrame::CMainFrame(QWidget *parent)
    : QMainWindow(parent), m_pMdiArea(new QMdiArea(this)), m_commands(*this)
{
    setCentralWidget(m_pMdiArea);
    m_commands.OnCommand(ID_APP_EXIT, [this] { OnAppExit(); });
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::LoadFrame(int nIDResource)
{
    const std::optional<platform::CMenu> menu = platform::CurrentLibrary().LoadMenu(nIDResource);
    if (!menu)
        return false;
    menuBar()->clear();
    m_commands.BuildMenuBar(*menuBar(), *menu);
    const QString title = platform::LoadResString(nIDResource);
    // The frame title string may carry further fields after a line break; the first is the title.
    setWindowTitle(title.section(QLatin1Char('\n'), 0, 0));
    return true;
}

void CMainFrame::OnAppExit()
{
    close();
}
