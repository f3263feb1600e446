#pragma once
// The frame of one project window inside the main frame: always maximised, hands the tool bars
// back to the no-project state when it goes, keeps the view's floating panels in step with
// minimising and with the focus moving between projects, and asks before closing a project that
// simulates or is online.
#include <QMdiSubWindow>

#include <array>

class CQuillPCView;

class CChildFrame : public QMdiSubWindow
{
    Q_OBJECT
public:
    explicit CChildFrame(QWidget *parent = nullptr);
    ~CChildFrame() override;

    // Whatever show state is asked for, the frame is activated maximised.
    void ActivateFrame();
    CQuillPCView *GetActiveView() const;

    enum class SysCommand
    {
        Minimize,
        Restore,
        Maximize,
        Other,
    };
    // A system command of the window: refreshes the model pane and shows or hides the panels.
    void OnSysCommand(SysCommand command);
    // A close request: the simulation or online question, then the save question and the close.
    // Returns whether the project was closed (the frame is then being destroyed).
    bool OnClose();
    // The frame got the focus: other projects' panels hide, this one's come back.
    void OnSetFocus();

    // The view's floating panels this frame shows and hides (null when a panel has no window).
    enum Panel
    {
        ValueDlg,
        TogglePanel,
        IOSim,
        HSInputSet,
        AnalogSim,
        AnalogInput,
        PanelCount
    };
    // Defined with the panels (sim/PanelCommands.cpp).
    static std::array<QWidget *, PanelCount> Panels(CQuillPCView *pView);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool m_bClosing = false;
};
