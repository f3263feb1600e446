#pragma once
#include "platform/CommandRegistry.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QTextBrowser;
namespace app {
class CSessionEnd;
enum class CloseOutcome;
}
class QMdiArea;
class QToolBar;

// The application's main window: the menu bar of the language library, the MDI area with one
// child frame per open project, seven tool bars (three are the block palettes) and a status bar
// of seven panes. It shows the bars by the state of the active project window and, on closing,
// stops a running simulation or online mode of every project after asking.
class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    explicit CMainFrame(QWidget *parent = nullptr);
    ~CMainFrame() override;

    // Builds the frame from the menu resource nIDResource of the current language library, with
    // its tool bars and status bar. Returns false when a resource is missing.
    bool LoadFrame(int nIDResource);
    // The menu of the project windows (or of no project) from the language library.
    void LoadMenu(int nIDResource);

    QMdiArea *MdiArea() const { return m_pMdiArea; }
    platform::CCommandRegistry &Commands() { return m_commands; }

    // --- status bar ---
    static constexpr int kPanes = 7;
    // Pane 1 firmware, 2 mode, 3 connection, 4 model, 5 page: the label of the pane's string and
    // the text; any call empties pane 6 and other numbers write nothing else.
    void SetStatusText(int nPane, QString strText);
    // Writes a pane directly (pane 0, the file name).
    void SetPaneText(int nPane, const QString &text);
    QString PaneText(int nPane) const;
    // Text of a string up to and including its last colon (empty without a colon).
    static QString Label(const QString &text);

    // --- bar flags ---
    int m_bDiagramBarVisible = 1;
    int m_bIoPaletteVisible = 0;
    int m_bLogicPaletteVisible = 0;
    int m_bFunctionPaletteVisible = 0;
    int m_bPrintPreview = 0;

    // Shows and hides the bars by the active project window and the flags, and sets the pane
    // widths (done on every repaint of the frame's state).
    void OnPaint();
    // The bars of the no-project state: only the start bar.
    void ShowNoProjectBars();

    // Close request: stop questions for every project, then the save questions. Returns whether
    // the frame may close.
    bool OnClose();
    // The desktop session is about to end: the same close as the main window's, asked within the
    // session manager's request. Returns whether the session may end; otherwise it is cancelled.
    // The main window stays: the session ends the program.
    bool OnQueryEndSession(app::CSessionEnd &session);
    // The user guide in the help window (made on first use); 62104 when it cannot be read.
    void OnHelpFile();
    QTextBrowser *HelpWindow() const;
    void OnAppExit();

    QToolBar *m_wndToolBar = nullptr;         // 131
    QToolBar *m_wndToolBar2 = nullptr;        // 634
    QToolBar *m_wndDiagramBar = nullptr;      // 133
    QToolBar *m_wndIoPalette = nullptr;       // 135
    QToolBar *m_wndStartBar = nullptr;        // 128
    QToolBar *m_wndLogicPalette = nullptr;    // 137
    QToolBar *m_wndFunctionPalette = nullptr; // 139
    QStatusBar *m_wndStatusBar = nullptr;

    // No tool-bar menu: the bars and palettes are shown and hidden by the program's own commands,
    // which keep the frame's visibility flags and the palette check marks in step.
    QMenu *createPopupMenu() override { return nullptr; }

Q_SIGNALS:
    // Local .kfb files dropped on the window.
    void FilesDropped(const QStringList &paths);

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QToolBar *CreateBar(int nID, Qt::ToolBarArea area, bool bMovable);
    // The close of every open project as the main window closes; done as CloseRequest's.
    static app::CloseOutcome CloseEveryProject(std::function<void(bool bClosed)> done);
    bool CloseForSessionEnd();

    QMdiArea *m_pMdiArea;
    platform::CCommandRegistry m_commands;
    std::array<QLabel *, kPanes> m_panes{};
    // Pane 0 while a menu or tool-bar command's prompt stands in it, to give back afterwards.
    std::optional<QString> m_strPromptCovers;
    QPointer<QTextBrowser> m_pHelp;
};

// The application's main window (null before start-up and in tests that build none).
CMainFrame *AfxGetMainWnd();
void SetMainWnd(CMainFrame *pFrame);
