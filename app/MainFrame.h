#pragma once
#include "platform/CommandRegistry.h"

#include <QMainWindow>

class QMdiArea;

// The application's main window: the menu bar of the language library and the MDI area that
// holds one child frame per open project.
class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    explicit CMainFrame(QWidget *parent = nullptr);
    ~CMainFrame() override;

    // Builds the frame from the menu resource nIDResource of the current language library.
    // Returns false when the library has no such menu.
    bool LoadFrame(int nIDResource);

    QMdiArea *MdiArea() const { return m_pMdiArea; }
    platform::CCommandRegistry &Commands() { return m_commands; }

    void OnAppExit();

private:
    QMdiArea *m_pMdiArea;
    platform::CCommandRegistry m_commands;
};
